#pragma once

#include "LanguagePack.h"

#include <QStringList>
#include <optional>

namespace Parlo {

// Where language packs live: `$XDG_DATA_HOME/parlo/speech/<language>/` for the user, the same
// under each of the system's data folders, and the system's pocketsphinx-en-us as "en-US".
class InstalledLanguages {
public:
    static QString userDirectory();
    static std::optional<LanguagePack> find(const QString& language);
    // BCP 47 identifiers of every complete pack, sorted, without duplicates.
    static QStringList list();
};

} // namespace Parlo
