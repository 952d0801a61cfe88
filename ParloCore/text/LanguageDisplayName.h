#pragma once

#include <QString>
#include <QStringList>

namespace ParloCore {

// The name of the language with BCP 47 identifier `identifier` in the user's language (ICU's
// default locale), or the identifier itself when there is no such name.
QString languageDisplayName(const QString& identifier);

// `identifiers` sorted by their display names compared as plain strings (Unicode scalar
// values, case-sensitive), not by the user's collation rules.
QStringList sortedByDisplayName(QStringList identifiers);

} // namespace ParloCore
