/*
 * Reads the monotonic clock as fractional milliseconds: 2 s and 500000 ns give 2000.5.
 */
#include "BenchClock.h"

#include <time.h>

namespace ParloBench {

double monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

} // namespace ParloBench
