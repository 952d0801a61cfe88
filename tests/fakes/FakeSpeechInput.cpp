/*
 * Logs each call by name before it can wait or fail, so `calls` also shows attempts that came to
 * nothing. Holding is checked before errors: a held start or stop ends as the test settles its
 * Deferred, and `startError` or `stopError` is not read.
 */
#include "FakeSpeechInput.h"

#include "ParloCore/dictation/ServiceError.h"

namespace ParloTesting {

using ParloCore::ServiceError;

QCoro::Task<> FakeSpeechInput::startListening(QStringList terms, LevelCallback onLevel) {
    calls.append(QStringLiteral("start"));
    lastTerms = std::move(terms);
    // Kept before the wait, so a test can report levels while the start is still held.
    lastLevelCallback = std::move(onLevel);
    if (holdStarts) {
        ParloCore::Deferred<> started;
        pendingStarts.push_back(started);
        co_await started;
        co_return;
    }
    if (startError)
        throw ServiceError(*startError);
}

QCoro::Task<QString> FakeSpeechInput::stopListening() {
    calls.append(QStringLiteral("stop"));
    if (holdStops) {
        ParloCore::Deferred<QString> stopped;
        pendingStops.push_back(stopped);
        co_return co_await stopped;
    }
    if (stopError)
        throw ServiceError(*stopError);
    co_return QString(transcript); // QCoro moves from a non-const lvalue given to co_return
}

QCoro::Task<> FakeSpeechInput::cancelListening() {
    calls.append(QStringLiteral("cancel"));
    co_return;
}

} // namespace ParloTesting
