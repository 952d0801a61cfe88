// Types a 1,000-character mixed-script text through the virtual keyboard into a native GTK
// window on headless sway and prints the rate and whether the text arrived intact; then makes
// whole dictations of about 3 s with the real parlo, held through the sway bindings its Setup
// shows, and prints the time from the release of the shortcut to the first character in a
// native GTK window and in foot, a native terminal that exposes nothing to accessibility.

#include "SwayDesktop.h"
#include "SwayDictation.h"
#include "WaylandTyping.h"

#include "Parlo/platform/typer/wayland/VirtualKeyboardTyper.h"
#include "ParloCore/dictation/SystemClock.h"
#include "bench/BenchError.h"
#include "bench/SpeechSamples.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The typing samples in turn, cut to `codePoints` code points.
QString sampleText(int codePoints) {
    QList<uint> points;
    for (std::size_t i = 0; points.size() < codePoints; ++i) {
        const auto& samples = ParloTesting::WaylandTyping::samples();
        points += samples[i % samples.size()].text.toUcs4();
    }
    points.resize(codePoints);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (const QString reason = ParloTesting::SwayDesktop::unavailableReason(); !reason.isEmpty()) {
        std::fprintf(stderr, "bench_wayland: skipped: %s\n", qPrintable(reason));
        return 0;
    }
    try {
        ParloTesting::SwayDesktop desktop;
        desktop.applyToThisProcess();
        ParloCore::SystemClock clock;
        Parlo::VirtualKeyboardTyper typer(clock);
        const auto target = desktop.startTextTarget(false);
        const int characters = 1000;
        const QString text = sampleText(characters);

        QElapsedTimer timer;
        timer.start();
        ParloTesting::WaylandTyping::type(typer, text);
        const QString arrived = desktop.waitForText(target, text, 120000);
        const qint64 elapsed = timer.elapsed();
        std::printf("wayland_typing_cps: %.0f chars/s\n",
                    characters * 1000.0 / double(std::max<qint64>(elapsed, 1)));
        std::printf("wayland_typing_intact: %d bool\n", arrived == text ? 1 : 0);

        const auto speech = ParloBench::SpeechSamples::synthesize(
            QStringLiteral("please send me the report before the meeting"),
            desktop.folder() + QStringLiteral("/speech.wav"));
        ParloTesting::SwayDictation dictation(desktop);
        const auto dictated = desktop.startTextTarget(false, true);
        const auto result = dictation.run(dictated, speech.wavPath);
        std::printf("wayland_first_char_ms: %.0f ms\n", result.firstCharacterMs);
        const auto terminal = desktop.startTerminalTarget();
        const auto typed = dictation.run(terminal, speech.wavPath);
        std::printf("wayland_terminal_first_char_ms: %.0f ms\n", typed.firstCharacterMs);
    } catch (const ParloBench::BenchError& error) {
        std::fprintf(stderr, "bench_wayland: %s\n", error.what());
        return 1;
    }
    return 0;
}
