#pragma once

#include "Parlo/setup/LanguageInventory.h"
#include "Parlo/speech/LanguagePackInstaller.h"

namespace Parlo {

// The speech languages Parlo ships in its catalog, those installed, and their download.
class SpeechLanguageInventory final : public LanguageInventory {
public:
    SpeechLanguageInventory();

    QCoro::Task<QStringList> supportedLanguages() override;
    QCoro::Task<QStringList> installedLanguages() override;
    QCoro::Task<> download(QString identifier, Progress progress) override;

private:
    LanguagePackInstaller installer_;
};

} // namespace Parlo
