/*
 * Runs the desktop bench end to end and checks each facility against a second source: typed text
 * against the target's own report and against AT-SPI, screenshots against their PNG headers, a
 * played tone against the microphone recording. The first test goes from typing to screenshots to
 * audio on one running bench, then stops it and looks for leftover processes and folders. The
 * second keeps two benches running together to show they share neither display, folder nor bus.
 * Process ids and paths are read before stop(), since the checks afterwards need them.
 */
#include "bench/AtspiFocusReader.h"
#include "bench/BenchClock.h"
#include "bench/BenchKeyboard.h"
#include "bench/BenchMicrophone.h"
#include "bench/BenchTarget.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"
#include "bench/MicrophoneRecording.h"
#include "bench/ProcessTable.h"
#include "bench/XTestKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

using namespace ParloBench;

namespace {

constexpr int frameSamples = MicrophoneRecording::sampleRate / 50; // 20 ms

// Milliseconds of `samples` whose 20 ms frames are clearly louder than silence.
int loudMilliseconds(const QVector<qint16>& samples) {
    // Frames don't overlap and a trailing partial frame is dropped, so the result is a multiple of
    // 20. The level is the frame's root mean square: a half-scale sine gives about 11585, far
    // above the 1000 limit, while a frame of zeros gives 0.
    int loudFrames = 0;
    for (qsizetype start = 0; start + frameSamples <= samples.size(); start += frameSamples) {
        double sum = 0;
        for (qsizetype i = start; i < start + frameSamples; ++i)
            sum += double(samples[i]) * samples[i];
        if (std::sqrt(sum / frameSamples) > 1000)
            ++loudFrames;
    }
    return loudFrames * 20;
}

// Width and height from a PNG file's header; an empty size when it is no PNG.
QSize pngSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(24);
    // The 24 bytes are the 8-byte signature, a 4-byte chunk length, the type IHDR at offset 12,
    // then width at 16 and height at 20, both big-endian. A shorter file fails here, before those
    // offsets are read.
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return {};
    return QSize(qFromBigEndian<qint32>(head.constData() + 16),
                 qFromBigEndian<qint32>(head.constData() + 20));
}

} // namespace

TEST(DesktopBenchTest, TypesRecordsAndShootsThenLeavesNoProcessBehind) {
    DesktopBench bench;
    bench.start();
    std::cout << "bench start: " << bench.startMilliseconds() << " ms" << std::endl;

    {
        // The block ends the target's lifetime before the audio part starts.
        BenchTarget target(bench);
        target.focus(QStringLiteral("line"));
        // The accents and the tick need more than plain ASCII keys. All 13 characters fit one
        // UTF-16 unit each, so text.size() equals the code point count that AT-SPI gives further
        // down.
        const QString text = QStringLiteral("héllo wörld ✓");
        BenchKeyboard(bench).type(text);

        const TargetReport report = target.report();
        EXPECT_EQ(report.focus, QStringLiteral("line"));
        EXPECT_EQ(report.line.text, text);
        EXPECT_EQ(report.line.caret, text.size());
        EXPECT_TRUE(report.area.text.isEmpty());
        EXPECT_TRUE(report.password.text.isEmpty());
        // One change per character shows that the text arrived key by key and not as a single
        // paste.
        EXPECT_EQ(report.line.changes, text.size());
        // The time stamps are optional, so the test stops here rather than dereference an empty
        // one.
        ASSERT_TRUE(report.line.firstChangeMs && report.line.lastChangeMs);
        EXPECT_LT(*report.line.firstChangeMs, *report.line.lastChangeMs);
        EXPECT_EQ(report.area.changes, 0);
        EXPECT_FALSE(report.area.firstChangeMs);

        // The key sender and the AT-SPI reader below work from inside the test process, so it
        // takes on the bench's settings before either is made.
        bench.applyToThisProcess();
        {
            // Clearing the field also resets its change count, so the wait below can only end on
            // the new key.
            target.setText(QStringLiteral("line"), {});
            EXPECT_EQ(target.field(QStringLiteral("line")).changes, 0) << "setText starts afresh";
            XTestKeys keys(bench);
            constexpr int letterA = 38;
            // The target may handle the key before press() has read the clock once more.
            const double beforeSending = monotonicMilliseconds();
            keys.press(letterA);
            keys.release(letterA);
            // Declared outside the lambda so that the checks use the same snapshot that ended the
            // wait.
            TargetField line;
            waitUntil(
                [&] {
                    line = target.field(QStringLiteral("line"));
                    return line.changes > 0;
                },
                5000, QStringLiteral("the key sent through XTest"));
            EXPECT_EQ(line.text, QStringLiteral("a"));
            ASSERT_TRUE(line.firstChangeMs);
            EXPECT_GT(*line.firstChangeMs, beforeSending);
            EXPECT_LT(*line.firstChangeMs, monotonicMilliseconds());
            // Puts the full text back, because the AT-SPI search below accepts only a field
            // holding exactly that text; with "a" left in place it would never match.
            target.setText(QStringLiteral("line"), text);
        }
        AtspiFocusReader atspi;
        const AccessibleField field =
            atspi.waitForFocusedField(QStringLiteral("parlo_bench_target"),
                                      [&](const AccessibleField& f) { return f.text == text; });
        EXPECT_EQ(field.text, report.line.text);
        EXPECT_EQ(field.caret, 13); // code points
        EXPECT_TRUE(field.editable);
        EXPECT_EQ(field.name, QStringLiteral("Line"));

        const QString shot = bench.filePath(QStringLiteral("screen.png"));
        bench.screenshot(shot);
        EXPECT_EQ(pngSize(shot), QSize(1280, 800));
        // A header alone would satisfy the size check, so this also asks for a file with real
        // image data behind it.
        EXPECT_GT(QFileInfo(shot).size(), 2000);
        const QString windowShot = bench.filePath(QStringLiteral("target.png"));
        bench.screenshot(windowShot, target.windowId());
        EXPECT_EQ(pngSize(windowShot), QSize(480, 320));
    }

    {
        const QString tone = bench.filePath(QStringLiteral("tone.wav"));
        // The tone is 600 ms long, which is 30 frames of 20 ms, and at half volume it stays clear
        // of both clipping and the loudness limit.
        bench.runChecked({QStringLiteral("sox"), QStringLiteral("-n"), QStringLiteral("-r"),
                          QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                          QStringLiteral("-b"), QStringLiteral("16"), tone, QStringLiteral("synth"),
                          QStringLiteral("0.6"), QStringLiteral("sine"), QStringLiteral("440"),
                          QStringLiteral("vol"), QStringLiteral("0.5")});
        // Recording starts before playback so that the beginning of the tone isn't lost.
        MicrophoneRecording recording(bench);
        BenchProcess& playback = BenchMicrophone(bench).startPlaying(tone);
        // One second of samples leaves 400 ms to spare around the tone, and first() below needs at
        // least that many to be present.
        recording.waitForSamples(MicrophoneRecording::sampleRate);
        const QVector<qint16> samples = recording.stop().first(MicrophoneRecording::sampleRate);
        EXPECT_TRUE(playback.waitForExit(5000));
        EXPECT_EQ(playback.exitCode(), 0);
        const int loud = loudMilliseconds(samples);
        // The range allows 25 to 32 loud frames. A tone that doesn't line up with the frames can
        // touch 31 of them, giving 620, while a dropout of more than about 100 ms fails.
        EXPECT_GE(loud, 500) << "the recording should hold the 600 ms tone";
        EXPECT_LE(loud, 640);
    }

    // Taken while the bench still runs, as is the root folder, so that there is something to look
    // for after stop().
    const QList<pid_t> pids = bench.processIds();
    EXPECT_GE(pids.size(), 8); // Xvfb, dbus x2, a11y launcher and registry, openbox, trayer, pulse
    const QString root = bench.rootDir();
    bench.stop();
    std::cout << "bench stop: " << bench.stopMilliseconds() << " ms" << std::endl;
    for (pid_t pid : pids)
        EXPECT_FALSE(ProcessTable::isRunning(pid))
            << "process " << pid << " of the bench still runs";
    EXPECT_TRUE(bench.runningProcessIds().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST(DesktopBenchTest, TwoBenchesGetTheirOwnDisplaysAndFolders) {
    DesktopBench first;
    DesktopBench second;
    first.start();
    // Both run at the same time; stopping the first before this point would let the second reuse
    // its display and still pass.
    second.start();
    EXPECT_NE(first.display(), second.display());
    EXPECT_NE(first.rootDir(), second.rootDir());
    EXPECT_NE(first.variables().value(QStringLiteral("PULSE_SERVER")),
              second.variables().value(QStringLiteral("PULSE_SERVER")));
    EXPECT_NE(first.variables().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
              second.variables().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")));
    const QList<pid_t> pids = first.processIds() + second.processIds();
    first.stop();
    second.stop();
    for (pid_t pid : pids)
        EXPECT_FALSE(ProcessTable::isRunning(pid)) << "process " << pid << " still runs";
}
