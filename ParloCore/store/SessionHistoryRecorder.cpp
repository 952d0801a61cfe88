/*
 * Stores a delivered dictation as a session with its draft and remembers that session so that a
 * following undo can mark it.
 */
#include "SessionHistoryRecorder.h"

#include "ModelContext.h"
#include "ParloCore/dictation/Clock.h"
#include "ParloCore/dictation/ServiceError.h"

namespace ParloCore {

SessionHistoryRecorder::SessionHistoryRecorder(ModelContext& context,
                                               DictationSessionRecord::Platform platform,
                                               std::function<bool()> enabled, const Clock* clock)
    : context_(context)
    , platform_(platform)
    , enabled_(std::move(enabled))
    , clock_(clock) {}

void SessionHistoryRecorder::record(const Delivery& delivery) {
    // Cleared before the history check, so an undo after an unrecorded delivery cannot mark an
    // older session.
    lastRecord_ = nullptr;
    if (!enabled_())
        return;
    const QDateTime now = clock_ ? clock_->now() : QDateTime::currentDateTimeUtc();
    auto session = std::make_unique<DictationSessionRecord>(
        delivery.outcome, platform_, delivery.rewritePresetKey, retentionDays, now);
    // Attached before insertion so that the draft can enter the context together with its session.
    session->setDraft(new TranscriptDraftRecord(delivery.literal, delivery.rewritten));
    DictationSessionRecord* inserted = context_.insert(std::move(session));
    saveDroppingFailure();
    lastRecord_ = inserted;
}

void SessionHistoryRecorder::markLastUndone() {
    if (lastRecord_)
        lastRecord_->setWasUndone(true);
    saveDroppingFailure();
    lastRecord_ = nullptr;
}

// Only ServiceError is swallowed; an exception of another type still reaches the caller.
void SessionHistoryRecorder::saveDroppingFailure() {
    try {
        context_.save();
    } catch (const ServiceError&) {
    }
}

} // namespace ParloCore
