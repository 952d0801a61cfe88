#pragma once

#include "Clock.h"

namespace ParloCore {

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    std::chrono::nanoseconds monotonic() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
};

} // namespace ParloCore
