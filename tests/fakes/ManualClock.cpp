/*
 * Keeps time as a start date plus an elapsed span that `advance` alone moves. Waiting coroutines
 * leave a deadline and a Deferred in `sleepers_`; `advance` moves the clock to each due deadline
 * before resolving it, so woken code reads the time it waited for.
 */
#include "ManualClock.h"

#include <algorithm>

namespace ParloTesting {

ManualClock::ManualClock(QDateTime start)
    : start_(std::move(start)) {}

QDateTime ManualClock::now() const {
    return start_.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed_).count());
}

QCoro::Task<> ManualClock::sleep(std::chrono::milliseconds duration) {
    ParloCore::Deferred<> wake;
    sleepers_.push_back({elapsed_ + duration, wake});
    co_await wake;
}

QCoro::Task<> ManualClock::settleAfter(std::chrono::milliseconds duration,
                                       ParloCore::Deferred<> alarm) {
    if (alarm.isSettled())
        co_return;
    sleepers_.push_back({elapsed_ + duration, alarm});
    co_await alarm.settled();
    // Settled early, the alarm no longer waits for its deadline.
    std::erase_if(sleepers_, [](const Sleeper& sleeper) { return sleeper.wake.isSettled(); });
}

void ManualClock::advance(std::chrono::milliseconds duration) {
    const std::chrono::nanoseconds target = elapsed_ + duration;
    for (;;) {
        // Searched afresh each round, since woken code may add sleepers. From 0, `advance` by 100
        // ms wakes a sleeper at 30; if that one then sleeps 20 more, it is due at 50 and wakes in
        // the same call.
        auto due = std::min_element(
            sleepers_.begin(), sleepers_.end(),
            [](const Sleeper& a, const Sleeper& b) { return a.deadline < b.deadline; });
        if (due == sleepers_.end() || due->deadline > target)
            break;
        elapsed_ = std::max(elapsed_, due->deadline);
        ParloCore::Deferred<> wake = due->wake;
        // Erased before resolving, because resumed code can change the vector and invalidate
        // `due`.
        sleepers_.erase(due);
        wake.resolve();
    }
    elapsed_ = target;
}

} // namespace ParloTesting
