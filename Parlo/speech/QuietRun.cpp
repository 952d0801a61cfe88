/*
 * Sums squared samples into fixed frames, carrying a partial frame over to the next call, and
 * counts the successive quiet ones.
 */
#include "QuietRun.h"

#include <algorithm>

namespace Parlo {

void QuietRun::add(std::span<const std::int16_t> samples) {
    for (const std::int16_t sample : samples) {
        framePower_ += static_cast<double>(sample) * sample;
        if (++frameFill_ < frameSamples)
            continue;
        const double power = framePower_ / frameSamples;
        peakPower_ = std::max(peakPower_, power);
        // The relative limit exceeds the floor of 10000 only for peaks above 10000000: a peak of
        // 40000000 makes frames below 40000 quiet.
        const bool quiet = power < std::max(floorPower, peakPower_ * quietBelowPeak);
        quietFrames_ = quiet ? quietFrames_ + 1 : 0;
        framePower_ = 0.0;
        frameFill_ = 0;
    }
}

void QuietRun::reset() {
    *this = QuietRun();
}

} // namespace Parlo
