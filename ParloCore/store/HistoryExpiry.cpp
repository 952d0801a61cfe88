/*
 * Deletes expired history and then arms a single-shot timer for the next sweep, so each sweep
 * schedules its successor. Nothing runs until the first call to start.
 */
#include "HistoryExpiry.h"

#include "DictationSessionRecord.h"
#include "HistoryOperations.h"
#include "ModelContext.h"

#include <QDateTime>
#include <algorithm>

namespace ParloCore {

HistoryExpiry::HistoryExpiry(ModelContext& context, std::chrono::milliseconds longestWait,
                             QObject* parent)
    : QObject(parent)
    , context_(context)
    , longestWait_(longestWait) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &HistoryExpiry::sweep);
}

void HistoryExpiry::start() {
    sweep();
}

void HistoryExpiry::sweep() {
    std::chrono::milliseconds wait = longestWait_;
    try {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        sweepExpiredHistory(context_, now);
        const QList<DictationSessionRecord*> soonest = context_.fetch<DictationSessionRecord>(
            {{}, {SortDescriptor::plain(QStringLiteral("expiresAt"))}, 1});
        if (!soonest.isEmpty()) {
            // A record is expired once its time is past: look just after it.
            const auto untilExpiry =
                std::chrono::milliseconds(now.msecsTo(soonest.first()->expiresAt()) + 1);
            // An overdue expiry waits 1 ms; one further off than longestWait is approached in
            // several sweeps. The bounds require longestWait to be at least 1 ms.
            wait = std::clamp(untilExpiry, std::chrono::milliseconds(1), longestWait_);
        }
    } catch (...) {
    }
    // Outside the try block, so a failed sweep still arms the timer, with longestWait.
    timer_.start(wait);
}

} // namespace ParloCore
