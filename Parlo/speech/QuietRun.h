#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Parlo {

// Measures how long the audio has stayed quiet: 10 ms frames whose power is far below the
// loudest frame heard since the last reset (or below a floor) count as quiet; the run is the
// quiet audio since the last loud frame. A pause between words or sentences shows as a run of a
// few hundred milliseconds, long before a voice detector with a hangover declares silence.
class QuietRun {
public:
    static constexpr std::size_t frameSamples = 160;       // 10 ms at 16 kHz
    static constexpr double quietBelowPeak = 1.0 / 1000.0; // 30 dB under the loudest frame
    static constexpr double floorPower = 100.0 * 100.0;    // mean square of faint background

    void add(std::span<const std::int16_t> samples);
    // Quiet samples since the last loud frame, counted in whole frames.
    std::size_t samples() const { return quietFrames_ * frameSamples; }
    void reset();

private:
    double framePower_ = 0.0; // sum of squares of the frame being filled
    std::size_t frameFill_ = 0;
    double peakPower_ = 0.0;
    std::size_t quietFrames_ = 0;
};

} // namespace Parlo
