#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <chrono>

namespace ParloCore {

template <typename T> class Deferred;

// Time for the state machines: wall-clock instants, a monotonic reading and a monotonic
// sleep. The app passes SystemClock; tests pass a manual clock they advance by hand.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    virtual std::chrono::nanoseconds monotonic() const = 0;
    // Resumes on the main thread once `duration` has passed on the monotonic clock.
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;
    // Resolves `alarm` once `duration` has passed on the monotonic clock, unless it was settled
    // before; resumes on the main thread as soon as it is settled either way, so settling it
    // early ends the wait and leaves nothing behind.
    virtual QCoro::Task<> settleAfter(std::chrono::milliseconds duration, Deferred<void> alarm) = 0;
};

} // namespace ParloCore
