/*
 * Answers the model's language questions from the catalog and the packs found on disk, and passes
 * downloads to the pack installer. The two list methods await nothing, so they finish as soon as
 * they are called.
 */
#include "SpeechLanguageInventory.h"

#include "Parlo/speech/InstalledLanguages.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QCoreApplication>

namespace Parlo {

SpeechLanguageInventory::SpeechLanguageInventory()
    : installer_(InstalledLanguages::userDirectory()) {}

QCoro::Task<QStringList> SpeechLanguageInventory::supportedLanguages() {
    QStringList languages;
    for (const LanguageCatalog::Entry& entry : LanguageCatalog::supported())
        languages.append(entry.language);
    co_return languages;
}

QCoro::Task<QStringList> SpeechLanguageInventory::installedLanguages() {
    co_return InstalledLanguages::list();
}

QCoro::Task<> SpeechLanguageInventory::download(QString identifier, Progress progress) {
    // An installed language counts as success, without any progress report.
    if (InstalledLanguages::find(identifier))
        co_return;
    const std::optional<LanguageCatalog::Entry> entry = LanguageCatalog::find(identifier);
    // A catalog entry can lack a source; it is refused like an unknown language, with an error
    // text meant for the user.
    if (!entry || entry->source.isEmpty())
        throw ParloCore::ServiceError(
            QCoreApplication::translate("SpeechLanguageInventory",
                                        "Parlo has no download for the language %1.")
                .arg(identifier));
    co_await installer_.install(*entry, std::move(progress));
}

} // namespace Parlo
