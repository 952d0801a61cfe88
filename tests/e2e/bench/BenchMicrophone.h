#pragma once

#include <QString>

namespace ParloBench {

class BenchProcess;
class DesktopBench;

// Feeds WAV files into the bench's virtual microphone: paplay into the sink "mic_sink", whose
// monitor is the default source. Silence is heard while nothing plays.
class BenchMicrophone {
public:
    explicit BenchMicrophone(DesktopBench& bench);

    // Plays `wavPath` and waits (event loop running) until it has been played; throws BenchError.
    void play(const QString& wavPath) const;
    // Starts playing and returns at once; wait with BenchProcess::waitForExit() or end it with
    // DesktopBench::terminate().
    BenchProcess& startPlaying(const QString& wavPath) const;

private:
    DesktopBench& bench_;
};

} // namespace ParloBench
