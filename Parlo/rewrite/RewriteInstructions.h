#pragma once

#include <QString>
#include <QStringList>

namespace Parlo {

// The system text of one rewrite: the fixed rules, the style's own instruction and, when the
// user has dictionary terms, a line asking for their exact spelling. Nothing is escaped or
// trimmed.
class RewriteInstructions {
public:
    static const QString base;
    static const QString dictionaryLeadIn;
    static const QString termSeparator;
    static const QString dictionaryTerminator;

    static QString build(const QString& styleInstruction, const QStringList& terms);
};

} // namespace Parlo
