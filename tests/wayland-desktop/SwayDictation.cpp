/*
 * Drives a dictation from key press to typed text inside a SwayDesktop. The constructor brings up
 * the sound server, turns on accessibility and starts parlo, each step needed by what follows.
 * run() then holds the shortcut on a virtual keyboard while a recording plays, and watches the
 * target's text file until it settles. The desktop owns the started processes, so it must outlive
 * this object.
 */
#include "SwayDictation.h"

#include "bench/BenchClock.h"
#include "bench/BenchError.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"

#include <optional>

namespace ParloTesting {

namespace {

using ParloBench::BenchError;
using ParloBench::BenchProcess;

constexpr int dictationStartTimeoutMs = 20000;

} // namespace

// --no-repeat keeps a held key from sending `press` again and again, and --release fires when the
// key goes up. Both %1 are filled by the one arg() call.
QString SwayDictation::bindings() {
    const QString parlo = QStringLiteral(PARLO_EXECUTABLE_PATH);
    return QStringLiteral("bindsym --no-repeat Control_R exec %1 --ptt press\n"
                          "bindsym --release Control_R exec %1 --ptt release\n")
        .arg(parlo);
}

// `keyboard_` connects before this body runs and finds the compositor through the process
// environment, so applyToThisProcess() must have been called by then.
SwayDictation::SwayDictation(SwayDesktop& desktop)
    : desktop_(desktop) {
    // The folder belongs to the session's user because the server, running as that user, creates
    // its socket `native` in it.
    const QString pulseDir = desktop_.makeUserFolder(QStringLiteral("pulse"));
    soundServer_ = QStringLiteral("PULSE_SERVER=unix:") + pulseDir + QStringLiteral("/native");
    BenchProcess& pulse = desktop_.startInSession(
        QStringLiteral("pulseaudio"), ParloBench::DesktopBench::soundServerCommand(pulseDir));
    ParloBench::waitUntil(
        [&] {
            if (pulse.hasExited())
                throw BenchError(QStringLiteral("pulseaudio ended at start:\n") + pulse.logTail());
            // Asks the server itself rather than looking for the socket file, so the wait ends
            // only when it really answers.
            BenchProcess::Options options;
            options.name = QStringLiteral("pactl");
            options.arguments = {QStringLiteral("pactl"), QStringLiteral("info")};
            options.environment = {soundServer_, QStringLiteral("PATH=/usr/bin:/bin")};
            return BenchProcess::run(options, 5000).exitCode == 0;
        },
        dictationStartTimeoutMs, QStringLiteral("pulseaudio to answer pactl info"));

    // Assistive technologies are on, as on a desktop whose user granted Parlo the accessibility
    // it asks for; the target and parlo, started afterwards, join the accessibility bus.
    const auto enabled = desktop_.runInSession(
        {QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--print-reply"),
         QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
         QStringLiteral("org.freedesktop.DBus.Properties.Set"),
         QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled"),
         QStringLiteral("variant:boolean:true")});
    if (enabled.exitCode != 0)
        throw BenchError(QStringLiteral("could not turn on accessibility: ") +
                         QString::fromLocal8Bit(enabled.standardError));

    // `parlo_` only borrows the process; the desktop keeps it and ends it.
    parlo_ = &desktop_.startInSession(
        QStringLiteral("parlo"),
        {QStringLiteral(PARLO_EXECUTABLE_PATH), QStringLiteral("--autostart")},
        {soundServer_, QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")});
    ParloBench::waitUntil(
        [&] {
            if (parlo_->hasExited())
                throw BenchError(QStringLiteral("parlo ended at start:\n") + parlo_->logTail());
            // `cancel` serves as a probe here, sent before any dictation has begun; exit code 0
            // ends the wait.
            return sendCommand(QStringLiteral("cancel")) == 0;
        },
        dictationStartTimeoutMs, QStringLiteral("parlo to answer on the session bus"));
}

int SwayDictation::sendCommand(const QString& command) const {
    return desktop_
        .runInSession({QStringLiteral(PARLO_EXECUTABLE_PATH), QStringLiteral("--ptt"), command})
        .exitCode;
}

// Returns only when paplay has finished, which run() relies on to keep the key down for the whole
// recording. One that takes longer than 60 s fails.
void SwayDictation::play(const QString& wavPath) const {
    BenchProcess::Options options;
    options.name = QStringLiteral("paplay");
    options.arguments = {QStringLiteral("paplay"), QStringLiteral("--device=mic_sink"), wavPath};
    options.environment = {soundServer_, QStringLiteral("PATH=/usr/bin:/bin")};
    if (BenchProcess::run(options, 60000).exitCode != 0)
        throw BenchError(QStringLiteral("paplay could not play ") + wavPath);
}

SwayDictation::Result SwayDictation::run(const SwayDesktop::Target& target,
                                         const QString& wavPath) {
    // The window may already hold text from earlier, so this is kept to tell the new part from the
    // old.
    const QString before = desktop_.textOf(target);
    keyboard_.press(SwayKeyboard::rightControl);
    // The key goes down 150 ms before the sound starts and stays down 250 ms after it ends, so
    // neither end of the speech falls outside the hold.
    ParloBench::pause(leadMs);
    play(wavPath);
    ParloBench::pause(tailMs);
    const double released = keyboard_.release(SwayKeyboard::rightControl);

    std::optional<double> first;
    double lastChange = released;
    QString text = before;
    // Ends when some text has come and then stayed unchanged for more than 1500 ms. With changes
    // seen 800 and 1200 ms after the release, it ends just after 2700 ms and the first-character
    // time is 800 ms. The 30 s limit covers both the wait for text and the quiet time.
    ParloBench::waitUntil(
        [&] {
            const QString now = desktop_.textOf(target);
            const double at = ParloBench::monotonicMilliseconds();
            if (now != text) {
                text = now;
                lastChange = at;
                if (!first)
                    first = at;
            }
            return first && at - lastChange > quietMs;
        },
        patienceMs, QStringLiteral("the dictated text in ") + target.title);
    // The wait ends normally only with `first` set. Cutting by length takes new text to be added
    // at the end: "ab" before and "ab cd" now gives " cd".
    return {*first - released, text.mid(before.size())};
}

} // namespace ParloTesting
