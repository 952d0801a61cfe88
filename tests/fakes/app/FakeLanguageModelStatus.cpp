/*
 * Plays a model download through signals: pulling goes on, progress reaches 0.5, the pull may wait
 * at the gate, and pulling goes off before the outcome is told.
 */
#include "FakeLanguageModelStatus.h"

#include "ParloCore/dictation/ServiceError.h"

namespace ParloTesting {

QCoro::Task<> FakeLanguageModelStatus::pullModel() {
    ++pulls;
    pulling_ = true;
    emit pullingChanged();
    emit pullProgress(0.5);
    if (holdPulls)
        co_await ParloCore::Deferred<>(gate_);
    // Cleared before the throw, so that a failed pull does not leave `isPulling` true.
    pulling_ = false;
    emit pullingChanged();
    if (pullError)
        throw ParloCore::ServiceError(*pullError);
    emit pullProgress(1.0);
    setAvailability(Parlo::ModelAvailability::Kind::available);
}

void FakeLanguageModelStatus::setAvailability(Parlo::ModelAvailability::Kind kind) {
    if (kind == availability_)
        return;
    availability_ = kind;
    emit availabilityChanged();
}

void FakeLanguageModelStatus::finishPull() {
    // Held pulls resume through this copy, while `gate_` is already a fresh one for later holds.
    ParloCore::Deferred<> open = gate_;
    gate_ = {};
    holdPulls = false;
    open.resolve();
}

} // namespace ParloTesting
