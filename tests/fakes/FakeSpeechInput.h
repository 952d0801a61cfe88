#pragma once

#include "ParloCore/dictation/Deferred.h"
#include "ParloCore/dictation/SpeechInput.h"

#include <QStringList>
#include <deque>
#include <optional>

namespace ParloTesting {

// A speech input that answers at once with `transcript`, or fails with `startError` /
// `stopError`. With `holdStarts` or `holdStops`, each call waits on a Deferred queued in
// `pendingStarts` / `pendingStops` until the test settles it.
class FakeSpeechInput final : public ParloCore::SpeechInput {
public:
    QCoro::Task<> startListening(QStringList terms, LevelCallback onLevel) override;
    QCoro::Task<QString> stopListening() override;
    QCoro::Task<> cancelListening() override;
    bool lastTranscriptUsedInstantText() const override { return usedInstantText; }

    QString transcript = QStringLiteral("hello world");
    std::optional<QString> startError;
    std::optional<QString> stopError;
    bool usedInstantText = false; // what every transcript reports
    bool holdStarts = false;
    bool holdStops = false;
    std::deque<ParloCore::Deferred<>> pendingStarts;
    std::deque<ParloCore::Deferred<QString>> pendingStops;

    QStringList calls; // "start", "stop", "cancel" in call order
    QStringList lastTerms;
    LevelCallback lastLevelCallback;
};

} // namespace ParloTesting
