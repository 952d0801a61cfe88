#pragma once

#include <QByteArray>
#include <QVector>
#include <memory>

namespace ParloBench {

class BenchProcess;
class DesktopBench;

// Records the bench's default source (the virtual microphone) with parecord as 16 kHz mono
// 16-bit samples, from construction until stop(). The constructor returns once audio flows.
class MicrophoneRecording {
public:
    static constexpr int sampleRate = 16000;

    // Throws BenchError when parecord fails or no audio arrives within a few seconds.
    explicit MicrophoneRecording(DesktopBench& bench);
    ~MicrophoneRecording();
    MicrophoneRecording(const MicrophoneRecording&) = delete;
    MicrophoneRecording& operator=(const MicrophoneRecording&) = delete;

    // Waits (event loop running) until `count` samples have arrived since the start.
    void waitForSamples(int count, int timeoutMs = 10000);
    // Ends the recording and returns every sample received.
    QVector<qint16> stop();

private:
    void collect();

    DesktopBench& bench_;
    BenchProcess* parecord_ = nullptr;
    QByteArray data_;
};

} // namespace ParloBench
