#pragma once

#include <QByteArray>
#include <cstdint>
#include <span>

namespace Parlo::WavEncoding {

constexpr int sampleRate = 16000;

// A whole RIFF/WAVE file in memory: 16 kHz, one channel, 16-bit little-endian PCM.
QByteArray encode(std::span<const std::int16_t> samples);

} // namespace Parlo::WavEncoding
