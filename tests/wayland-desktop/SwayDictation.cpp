/*
 * Brings up a complete dictation setup in a sway session and drives it through a virtual keyboard.
 * The constructor works in a fixed order: sound server, accessibility switch and settings store,
 * then parlo, which finds these three in place when it starts, and last the shortcut bindings read
 * from its Setup window. After that, run presses the shortcut, plays a recording, releases and
 * leaves it to waitForTyping to watch the target until its text settles. hold plays in the same
 * way but does not wait for text.
 */
#include "SwayDictation.h"

#include "ParloCore/store/ModelContext.h"
#include "ParloCore/store/Settings.h"
#include "ParloCore/store/SettingsOperations.h"
#include "ParloCore/store/Store.h"
#include "bench/BenchClock.h"
#include "bench/BenchError.h"
#include "bench/BenchWait.h"
#include "bench/DesktopBench.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

namespace ParloTesting {

namespace {

using ParloBench::BenchError;
using ParloBench::BenchProcess;

// Applies to each wait separately, so the constructor as a whole may take several times as long.
constexpr int dictationStartTimeoutMs = 20000;

} // namespace

SwayDictation::SwayDictation(SwayDesktop& desktop)
    : SwayDictation(desktop, Options{}) {}

SwayDictation::SwayDictation(SwayDesktop& desktop, Options options)
    : desktop_(desktop) {
    const QString pulseDir = desktop_.makeUserFolder(QStringLiteral("pulse"));
    // Kept in the NAME=value form of an environment entry, because parlo, pactl and paplay must
    // all be given the same server.
    soundServer_ = QStringLiteral("PULSE_SERVER=unix:") + pulseDir + QStringLiteral("/native");
    BenchProcess& pulse = desktop_.startInSession(
        QStringLiteral("pulseaudio"), ParloBench::DesktopBench::soundServerCommand(pulseDir));
    ParloBench::waitUntil(
        [&] {
            // Ends the wait at once with the server's own log, where a plain timeout would take
            // the full limit and hide the cause.
            if (pulse.hasExited())
                throw BenchError(QStringLiteral("pulseaudio ended at start:\n") + pulse.logTail());
            BenchProcess::Options options;
            options.name = QStringLiteral("pactl");
            options.arguments = {QStringLiteral("pactl"), QStringLiteral("info")};
            options.environment = {soundServer_, QStringLiteral("PATH=/usr/bin:/bin")};
            return BenchProcess::run(options, 5000).exitCode == 0;
        },
        dictationStartTimeoutMs, QStringLiteral("pulseaudio to answer pactl info"));

    // Assistive technologies are on, as on a desktop whose user granted Parlo the accessibility
    // it asks for; the target and parlo, started afterwards, join the accessibility bus. Off,
    // as sway has it by default, Parlo still puts its own windows there, for the scenarios.
    const auto enabled = desktop_.runInSession(
        {QStringLiteral("dbus-send"), QStringLiteral("--session"), QStringLiteral("--print-reply"),
         QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
         QStringLiteral("org.freedesktop.DBus.Properties.Set"),
         QStringLiteral("string:org.a11y.Status"), QStringLiteral("string:IsEnabled"),
         QStringLiteral("variant:boolean:") +
             (options.accessibility ? QStringLiteral("true") : QStringLiteral("false"))});
    if (enabled.exitCode != 0)
        throw BenchError(QStringLiteral("could not set accessibility: ") +
                         QString::fromLocal8Bit(enabled.standardError));

    // The store Parlo opens, under the session's HOME, with the style to rewrite in.
    const QString storeFolder = desktop_.makeUserFolder(QStringLiteral(".local/share/parlo"));
    {
        // This handle is dropped at the end of the block, before the folder changes owner and
        // parlo opens the same store.
        auto store = ParloCore::Store::open(storeFolder);
        ParloCore::fetchOrCreateSettings(store->mainContext())
            ->setPreferredRewritePresetKey(options.style);
        store->mainContext().save();
    }
    // The files were just written by this process, while parlo runs as the session's user, who
    // needs access to them.
    desktop_.giveToUser(storeFolder);
    QStringList environment{soundServer_, QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};
    if (!options.modelRuntime.isEmpty())
        environment << QStringLiteral("OLLAMA_HOST=") + options.modelRuntime;

    // The desktop owns the process and this is only a pointer to it, so the desktop must outlive
    // this object.
    parlo_ = &desktop_.startInSession(
        QStringLiteral("parlo"),
        {QStringLiteral(PARLO_EXECUTABLE_PATH), QStringLiteral("--autostart")}, environment);
    ParloBench::waitUntil(
        [&] {
            if (parlo_->hasExited())
                throw BenchError(QStringLiteral("parlo ended at start:\n") + parlo_->logTail());
            // Each poll starts a second parlo process that passes the command on; its exit code 0
            // is the sign that the first one is listening.
            return sendCommand(QStringLiteral("cancel")) == 0;
        },
        dictationStartTimeoutMs, QStringLiteral("parlo to answer on the session bus"));
    bindAsSetupSays();
}

QStringList SwayDictation::parloShows(const QString& fragment) const {
    const auto result = desktop_.runInSession({QStringLiteral("/usr/bin/python3"),
                                               QStringLiteral(PARLO_ACCESSIBLE_TEXTS),
                                               QStringLiteral("Parlo"), fragment});
    if (result.exitCode != 0)
        throw BenchError(QStringLiteral("accessible_texts.py failed: ") +
                         QString::fromLocal8Bit(result.standardError));
    QStringList texts;
    for (const QByteArray& line : result.standardOutput.split('\n')) {
        // Each output line is one JSON value, wrapped in brackets to make it an array document:
        // "abc" in quotes becomes ["abc"], whose first element is the text. The empty piece after
        // the last line feed would become the valid array [], which is why empty lines are
        // skipped.
        const QJsonDocument value = QJsonDocument::fromJson("[" + line + "]");
        if (!line.isEmpty() && value.isArray())
            texts.append(value.array().first().toString());
    }
    return texts;
}

void SwayDictation::bindAsSetupSays() {
    // A second launch opens Setup in the running Parlo.
    desktop_.runInSession({QStringLiteral(PARLO_EXECUTABLE_PATH)}, dictationStartTimeoutMs);
    const QString bindsym = QStringLiteral("bindsym ");
    // Filled by the wait below, which accepts only a list with something in it; the call to
    // first() afterwards relies on that.
    QStringList shown;
    ParloBench::waitUntil(
        [&] {
            shown = parloShows(bindsym);
            return !shown.isEmpty();
        },
        dictationStartTimeoutMs, QStringLiteral("Setup's lines for sway"));
    // A text field's lines may be paragraphs.
    for (const QString& line :
         QString(shown.first()).replace(QChar::ParagraphSeparator, u'\n').split(u'\n'))
        if (line.startsWith(bindsym))
            bindings_.append(line);
    // Escape closes Setup, which has the keyboard.
    keyboard_.press(SwayKeyboard::escape);
    keyboard_.release(SwayKeyboard::escape);
    ParloBench::waitUntil([&] { return parloShows(bindsym).isEmpty(); }, dictationStartTimeoutMs,
                          QStringLiteral("Setup to close"));
    // swaymsg runs a bindsym line as a command in the running compositor, so the shortcut works
    // from here on without a reload.
    for (const QString& line : std::as_const(bindings_))
        desktop_.swaymsg({line});
}

// Returns the exit code and does not throw on a failed command, which lets the constructor poll
// with it while parlo is still starting.
int SwayDictation::sendCommand(const QString& command) const {
    return desktop_
        .runInSession({QStringLiteral(PARLO_EXECUTABLE_PATH), QStringLiteral("--ptt"), command})
        .exitCode;
}

// Blocks until paplay has ended, so callers can time the release of the shortcut from its return.
// A recording has to fit within the 60 seconds.
void SwayDictation::play(const QString& wavPath) const {
    BenchProcess::Options options;
    options.name = QStringLiteral("paplay");
    options.arguments = {QStringLiteral("paplay"), QStringLiteral("--device=mic_sink"), wavPath};
    options.environment = {soundServer_, QStringLiteral("PATH=/usr/bin:/bin")};
    if (BenchProcess::run(options, 60000).exitCode != 0)
        throw BenchError(QStringLiteral("paplay could not play ") + wavPath);
}

void SwayDictation::hold(const QString& wavPath,
                         const std::function<void(SwayKeyboard&)>& duringHold) {
    keyboard_.press(SwayKeyboard::rightControl);
    // The key is down for 150 ms before the sound and 250 ms after it, so the first and last words
    // fall inside the hold: a recording of 1000 ms gives a hold of at least 1400 ms.
    ParloBench::pause(leadMs);
    play(wavPath);
    ParloBench::pause(tailMs);
    duringHold(keyboard_);
    keyboard_.release(SwayKeyboard::rightControl);
}

SwayDictation::Result SwayDictation::run(const SwayDesktop::Target& target,
                                         const QString& wavPath) {
    // Read before the press, so that text arriving while the key is still down also counts as new.
    const QString before = desktop_.textOf(target);
    keyboard_.press(SwayKeyboard::rightControl);
    ParloBench::pause(leadMs);
    play(wavPath);
    ParloBench::pause(tailMs);
    const double released = keyboard_.release(SwayKeyboard::rightControl);
    return waitForTyping(target, before, released);
}

// Polls the target and times its changes. With since at 1000, a first change seen at 1400 and the
// last at 1900, the wait ends at the first poll after 3400, and firstCharacterMs is 400.
SwayDictation::Result SwayDictation::waitForTyping(const SwayDesktop::Target& target,
                                                   const QString& before, double since,
                                                   int patience) {
    std::optional<double> first;
    double lastChange = since;
    QString text = before;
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
            // Without the test of first, a transcript that takes longer than quietMs to arrive
            // would end the wait with no text. Each later change restarts the quiet period, so a
            // pause of up to 1500 ms in the typing does not cut the text short.
            return first && at - lastChange > quietMs;
        },
        patience, QStringLiteral("the dictated text in ") + target.title);
    // With "ab" before and "abcd" now, the result is "cd". If the old text is no longer the
    // beginning, as when typing went in ahead of it, the whole text is returned.
    return {*first - since, text.startsWith(before) ? text.mid(before.size()) : text};
}

} // namespace ParloTesting
