/*
 * Declares a test clock whose date and monotonic time both come from one elapsed counter, so they
 * move together. A test starts code that sleeps, can check with `sleeperCount` that it is waiting,
 * then calls `advance` to let it go on.
 */
#pragma once

#include "ParloCore/dictation/Clock.h"
#include "ParloCore/dictation/Deferred.h"

#include <vector>

namespace ParloTesting {

// A clock that moves only when told to. Sleepers wake, in deadline order, during `advance`.
class ManualClock final : public ParloCore::Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));

    QDateTime now() const override;
    std::chrono::nanoseconds monotonic() const override { return elapsed_; }
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    QCoro::Task<> settleAfter(std::chrono::milliseconds duration,
                              ParloCore::Deferred<> alarm) override;

    void advance(std::chrono::milliseconds duration);
    std::size_t sleeperCount() const { return sleepers_.size(); }

private:
    struct Sleeper {
        // A point on the `elapsed_` scale, not a span: a 50 ms sleep begun at 200 ms is stored as
        // 250 ms.
        std::chrono::nanoseconds deadline;
        ParloCore::Deferred<> wake;
    };

    QDateTime start_;
    std::chrono::nanoseconds elapsed_{0};
    std::vector<Sleeper> sleepers_;
};

} // namespace ParloTesting
