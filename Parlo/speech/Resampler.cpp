/*
 * Mixes each buffer down to mono, appends it to `pending_` and emits every output sample whose
 * input window is complete. What later windows need stays behind, with `position_` shifted to
 * match.
 */
#include "Resampler.h"

#include <algorithm>
#include <cmath>

namespace Parlo {

namespace {

std::int16_t toInt16(float sample) {
    // Clamping first keeps the rounded value within 16 bits; full scale maps to ±32767.
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

Resampler::Resampler(int inputRate, int channels, int outputRate)
    : step_(static_cast<double>(inputRate) / outputRate)
    , channels_(std::max(1, channels)) {}

std::vector<std::int16_t> Resampler::process(const float* interleaved, std::size_t frames) {
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (int channel = 0; channel < channels_; ++channel)
            sum += interleaved[frame * channels_ + channel];
        pending_.push_back(sum / static_cast<float>(channels_));
    }
    std::vector<std::int16_t> output;
    output.reserve(static_cast<std::size_t>(frames / step_) + 2);
    const double half = std::max(step_, 1.0) / 2.0;
    const auto size = static_cast<double>(pending_.size());
    // Waits until the whole window, plus one sample, is there. From 48000 to 16000 Hz the step is
    // 3 and `half` 1.5: the output at position 3 averages samples 2 to 4. When upsampling, the
    // margin guarantees that `below + 1` exists.
    while (position_ + half + 1.0 < size) {
        float value;
        if (step_ > 1.0) {
            const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(position_ - half)));
            const auto last = static_cast<std::size_t>(std::floor(position_ + half));
            float sum = 0.0f;
            for (std::size_t i = first; i <= last; ++i)
                sum += pending_[i];
            value = sum / static_cast<float>(last - first + 1);
        } else {
            const auto below = static_cast<std::size_t>(position_);
            const auto fraction = static_cast<float>(position_ - static_cast<double>(below));
            value = pending_[below] * (1.0f - fraction) + pending_[below + 1] * fraction;
        }
        output.push_back(toInt16(value));
        position_ += step_;
    }
    // Drops input that no later window reaches, less one sample of margin: at position 6 with
    // `half` 1.5, three samples go and the position becomes 3.
    const auto used = static_cast<std::size_t>(std::max(0.0, std::floor(position_ - half) - 1.0));
    const auto drop = std::min(used, pending_.size());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop));
    position_ -= static_cast<double>(drop);
    return output;
}

} // namespace Parlo
