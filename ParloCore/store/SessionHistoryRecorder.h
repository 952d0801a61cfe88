#pragma once

#include "DictationSessionRecord.h"
#include "ParloCore/dictation/Delivery.h"

#include <QPointer>
#include <functional>

namespace ParloCore {

class Clock;
class ModelContext;

// Turns each delivered dictation into a session record with its draft while history is on,
// and marks the last one when its insertion is undone. Never fails: save failures are
// dropped and the records are written by the context's automatic saving later.
class SessionHistoryRecorder {
public:
    static constexpr int retentionDays = 30;

    // `clock` gives the instant of recording; the system clock when null.
    SessionHistoryRecorder(ModelContext& context, DictationSessionRecord::Platform platform,
                           std::function<bool()> enabled, const Clock* clock = nullptr);

    void record(const Delivery& delivery);
    void markLastUndone();

    DictationSessionRecord* lastRecord() const { return lastRecord_; }

private:
    void saveDroppingFailure();

    ModelContext& context_;
    DictationSessionRecord::Platform platform_;
    std::function<bool()> enabled_;
    const Clock* clock_;
    QPointer<DictationSessionRecord> lastRecord_;
};

} // namespace ParloCore
