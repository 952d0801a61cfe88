/*
 * Reduces a captured buffer to one meter value.
 */
#include "AudioLevel.h"

#include <algorithm>
#include <cmath>

namespace Parlo {

float audioLevel(const float* interleaved, std::size_t frames, int channels) {
    if (frames == 0 || channels <= 0)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        const float x = interleaved[i * static_cast<std::size_t>(channels)];
        sum += x * x;
    }
    // An RMS of 0.05 gives 0.8; from 0.0625 upwards the result stays at 1.
    return std::min(1.0f, 16.0f * std::sqrt(sum / static_cast<float>(frames)));
}

} // namespace Parlo
