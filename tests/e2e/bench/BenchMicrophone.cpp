/*
 * Plays WAV files by launching paplay on mic_sink; play() is startPlaying() plus a wait for the
 * exit.
 */
#include "BenchMicrophone.h"

#include "BenchError.h"
#include "DesktopBench.h"

#include <QFileInfo>

namespace ParloBench {

BenchMicrophone::BenchMicrophone(DesktopBench& bench)
    : bench_(bench) {}

BenchProcess& BenchMicrophone::startPlaying(const QString& wavPath) const {
    // Checked first, so a wrong path is named in the error before a process is started.
    if (!QFileInfo(wavPath).isReadable())
        throw BenchError(QStringLiteral("cannot play %1: no such readable file").arg(wavPath));
    return bench_.launch(QStringLiteral("paplay"),
                         {QStringLiteral("paplay"), QStringLiteral("--device=mic_sink"), wavPath});
}

void BenchMicrophone::play(const QString& wavPath) const {
    BenchProcess& paplay = startPlaying(wavPath);
    // A timeout and a non-zero exit code share one error; after a timeout the code shown is
    // normally -1.
    if (!paplay.waitForExit(120000) || paplay.exitCode() != 0)
        throw BenchError(QStringLiteral("paplay of %1 failed (exit code %2): %3")
                             .arg(wavPath)
                             .arg(paplay.exitCode())
                             .arg(paplay.logTail()));
}

} // namespace ParloBench
