/*
 * Implements the clock interface with real time and real timers, and adds no state of its own to
 * the base class.
 */
#pragma once

#include "Clock.h"
#include "Deferred.h"

namespace ParloCore {

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::nanoseconds monotonic() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
    QCoro::Task<> settleAfter(std::chrono::milliseconds duration, Deferred<> alarm) override;
};

} // namespace ParloCore
