#include "LanguageCatalog.h"

namespace Parlo {

namespace {

LanguageCatalog::Entry downloadable(const char* language) {
    const QString name = QString::fromLatin1(language);
    return {
        name, QUrl(QStringLiteral("https://packs.parlo.app/speech/") + name + ".tar.gz"), {}, {}};
}

} // namespace

const std::vector<LanguageCatalog::Entry>& LanguageCatalog::supported() {
    // en-US comes with the system's pocketsphinx-en-us package.
    static const std::vector<Entry> entries = {
        downloadable("de-DE"), {QStringLiteral("en-US"), {}, {}, {}},
        downloadable("es-ES"), downloadable("fr-FR"),
        downloadable("it-IT"),
    };
    return entries;
}

std::optional<LanguageCatalog::Entry> LanguageCatalog::find(const QString& language) {
    for (const auto& entry : supported())
        if (entry.language == language)
            return entry;
    return std::nullopt;
}

} // namespace Parlo
