/*
 * Supplies UTC wall time, a steady reading for measuring intervals, and waits that suspend a
 * coroutine on a Qt timer, which needs a running event loop on the calling thread.
 */
#include "SystemClock.h"

#include <QCoroTimer>
#include <QTimer>

namespace ParloCore {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTimeUtc();
}

std::chrono::nanoseconds SystemClock::monotonic() const {
    // The epoch is arbitrary, so only differences between two readings mean anything.
    return std::chrono::steady_clock::now().time_since_epoch();
}

QCoro::Task<> SystemClock::sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<> SystemClock::settleAfter(std::chrono::milliseconds duration, Deferred<> alarm) {
    if (alarm.isSettled())
        co_return;
    // The timer lives in the coroutine frame: once the alarm is settled by other means, finishing
    // the coroutine destroys the timer before it can fire.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [alarm]() mutable { alarm.resolve(); });
    timer.start(duration);
    co_await alarm.settled();
}

} // namespace ParloCore
