/*
 * Answers from the public lists, with held calls waiting on one shared gate. A download is
 * recorded, may wait, returns early if the language is installed, then reports progress and fails
 * or installs.
 */
#include "FakeLanguageInventory.h"

#include "ParloCore/dictation/ServiceError.h"

namespace ParloTesting {

QCoro::Task<QStringList> FakeLanguageInventory::supportedLanguages() {
    if (holdLists)
        co_await ParloCore::Deferred<>(gate_);
    co_return QStringList(supported);
}

QCoro::Task<QStringList> FakeLanguageInventory::installedLanguages() {
    if (holdLists)
        co_await ParloCore::Deferred<>(gate_);
    co_return QStringList(installed);
}

QCoro::Task<> FakeLanguageInventory::download(QString identifier, Progress progress) {
    downloads.append(identifier);
    if (holdDownloads)
        co_await ParloCore::Deferred<>(gate_);
    // Checked after the wait: of two held downloads of one language, the second finds it installed
    // and reports no progress.
    if (installed.contains(identifier))
        co_return;
    for (const double step : progressSteps)
        progress(step);
    if (downloadError)
        throw ParloCore::ServiceError(*downloadError);
    installed.append(identifier);
}

void FakeLanguageInventory::release() {
    // The gate is replaced and the flags cleared before the old gate opens, so calls made by
    // resumed code are not held again.
    ParloCore::Deferred<> open = gate_;
    gate_ = {};
    holdLists = false;
    holdDownloads = false;
    open.resolve();
}

} // namespace ParloTesting
