#pragma once

namespace ParloBench {

// Milliseconds of CLOCK_MONOTONIC, the clock that every process on the machine shares: times
// taken here compare with those the bench's target reports.
double monotonicMilliseconds();

} // namespace ParloBench
