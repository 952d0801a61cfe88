#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Parlo {

// Streaming conversion of interleaved float audio at any rate and channel count to mono 16-bit
// samples at the output rate. Channels are averaged; downsampling averages the input over each
// output period (a box filter against aliasing), upsampling interpolates linearly. Keeps a few
// samples between buffers, so consecutive buffers join without clicks. Not thread-safe.
class Resampler {
public:
    Resampler(int inputRate, int channels, int outputRate = 16000);

    std::vector<std::int16_t> process(const float* interleaved, std::size_t frames);

private:
    double step_; // input samples per output sample
    int channels_;
    std::vector<float> pending_; // mono input not yet fully used
    double position_ = 0.0;      // next output's centre, in `pending_` coordinates
};

} // namespace Parlo
