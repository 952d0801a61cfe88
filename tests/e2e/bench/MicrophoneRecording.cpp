/*
 * Raw parecord output is gathered into one byte buffer that the waits and the final result share.
 * The constructor polls until bytes arrive, then empties the buffer, so sample counts begin at
 * that point. After stop() the process pointer is null, so neither waitForSamples() nor stop() may
 * be called again.
 */
#include "MicrophoneRecording.h"

#include "BenchError.h"
#include "BenchWait.h"
#include "DesktopBench.h"

#include <cstring>

namespace ParloBench {

MicrophoneRecording::MicrophoneRecording(DesktopBench& bench)
    : bench_(bench) {
    parecord_ = &bench.launch(QStringLiteral("parecord"),
                              {QStringLiteral("parecord"), QStringLiteral("--raw"),
                               QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                               QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                               QStringLiteral("--device=@DEFAULT_SOURCE@")},
                              {}, true);
    try {
        waitUntil(
            [this] {
                collect();
                if (parecord_->hasExited())
                    throw BenchError(
                        QStringLiteral("parecord exited: %1").arg(parecord_->logTail()));
                return !data_.isEmpty();
            },
            5000, QStringLiteral("audio from the virtual microphone"));
    } catch (const BenchError&) {
        // The destructor does not run when a constructor throws, so parecord has to be ended here.
        bench_.terminate(*parecord_, 200);
        throw;
    }
    // Bytes that only proved the stream is running are dropped.
    data_.clear();
}

MicrophoneRecording::~MicrophoneRecording() {
    if (parecord_ != nullptr)
        bench_.terminate(*parecord_, 500);
}

void MicrophoneRecording::collect() {
    data_.append(parecord_->takeStandardOutput());
}

void MicrophoneRecording::waitForSamples(int count, int timeoutMs) {
    waitUntil(
        [&] {
            collect();
            // Two bytes make one sample, so 32000 bytes satisfy a count of 16000, one second of
            // audio.
            return data_.size() / 2 >= count;
        },
        timeoutMs, QStringLiteral("%1 samples from the virtual microphone").arg(count));
}

QVector<qint16> MicrophoneRecording::stop() {
    collect();
    bench_.terminate(*parecord_, 500);
    // Keeps the destructor from terminating the process a second time.
    parecord_ = nullptr;
    // Integer division leaves out a trailing odd byte, so 7 bytes give 3 samples.
    QVector<qint16> samples(data_.size() / 2);
    std::memcpy(samples.data(), data_.constData(), static_cast<size_t>(samples.size()) * 2);
    return samples;
}

} // namespace ParloBench
