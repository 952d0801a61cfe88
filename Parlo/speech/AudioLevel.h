#pragma once

#include <cstddef>

namespace Parlo {

// The input level of one captured buffer, 0 to 1: 16 × the RMS of the first channel, clamped,
// in 32-bit floats. An RMS of 1/16 or more reads as full scale. Zero for an empty buffer.
float audioLevel(const float* interleaved, std::size_t frames, int channels);

} // namespace Parlo
