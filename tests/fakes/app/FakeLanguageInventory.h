#pragma once

#include "Parlo/setup/LanguageInventory.h"
#include "ParloCore/dictation/Deferred.h"

#include <QStringList>
#include <optional>

namespace ParloTesting {

// Languages as a test sets them. A download reports `progressSteps`, then fails with
// `downloadError` when set, else installs the language. With `holdLists` or `holdDownloads`
// the calls wait until `release` is called.
class FakeLanguageInventory : public Parlo::LanguageInventory {
public:
    QCoro::Task<QStringList> supportedLanguages() override;
    QCoro::Task<QStringList> installedLanguages() override;
    QCoro::Task<> download(QString identifier, Progress progress) override;

    // Lets every held call go on.
    void release();

    QStringList supported{QStringLiteral("en-US")};
    QStringList installed{QStringLiteral("en-US")};
    std::optional<QString> downloadError;
    QList<double> progressSteps{0.5, 1.0};
    bool holdLists = false;
    bool holdDownloads = false;
    QStringList downloads;

private:
    ParloCore::Deferred<> gate_;
};

} // namespace ParloTesting
