/*
 * Builds a WAV file by appending a 44-byte header and then the samples, with each number written
 * low byte first whatever the machine's own order.
 */
#include "WavEncoding.h"

#include <QtEndian>

namespace Parlo::WavEncoding {

namespace {

void appendLittleEndian32(QByteArray& out, std::uint32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLittleEndian16(QByteArray& out, std::uint16_t value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray encode(std::span<const std::int16_t> samples) {
    constexpr std::uint16_t channels = 1;
    constexpr std::uint16_t bytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * bytesPerSample);
    QByteArray out;
    out.reserve(44 + static_cast<qsizetype>(dataBytes));
    out.append("RIFF");
    // Counts all that follows this field: 4 bytes of WAVE, 24 of the fmt chunk, 8 of the data
    // chunk's header, then the samples. One second is 16000 samples or 32000 data bytes, which
    // gives 32036 here.
    appendLittleEndian32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    appendLittleEndian32(out, 16);
    appendLittleEndian16(out, 1); // PCM
    appendLittleEndian16(out, channels);
    appendLittleEndian32(out, sampleRate);
    appendLittleEndian32(out, sampleRate * channels * bytesPerSample);
    appendLittleEndian16(out, channels * bytesPerSample);
    appendLittleEndian16(out, bytesPerSample * 8);
    out.append("data");
    appendLittleEndian32(out, dataBytes);
    // The cast keeps the bits, so -1 is written as FF FF.
    for (const std::int16_t sample : samples)
        appendLittleEndian16(out, static_cast<std::uint16_t>(sample));
    return out;
}

} // namespace Parlo::WavEncoding
