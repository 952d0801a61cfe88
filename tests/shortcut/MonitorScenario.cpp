/*
 * Turns lines of text into calls on a fake keyboard tap and compares what the monitor did with
 * what each line promised. run() hands the lines to perform(), which either changes the
 * surroundings (clock, stored combination, handlers' answers) or passes an event to playEvent().
 * The monitor's callbacks append words to calls_, which playEvent() empties before each event and
 * then joins behind the tap's verdict. Settings last from step to step, so the order of lines in a
 * script matters.
 */
#include "MonitorScenario.h"

#include "ParloCore/shortcut/RecordingFlag.h"

#include <QRegularExpression>

namespace ParloTesting {

namespace KeyModel = ParloCore::KeyModel;

namespace {

// One word of the script language with the key event data it stands for.
struct ScriptKey {
    const char* name;
    KeyModel::KeyCode code;
    // The key's own modifier flag; 0 for ordinary keys.
    KeyModel::Flags modifierFlag;
};

// A non-zero modifierFlag also decides the event type: those keys arrive as flagsChanged, the rest
// as keyDown or keyUp. "bad" borrows the key code of x and differs only in the native code that
// playEvent() gives it.
constexpr ScriptKey scriptKeys[] = {
    {"fn", KeyModel::Key::function, KeyModel::secondaryFnFlag},
    {"ctrl", KeyModel::Key::control, KeyModel::controlFlag},
    {"opt", KeyModel::Key::option, KeyModel::optionFlag},
    {"shift", KeyModel::Key::shift, KeyModel::shiftFlag},
    {"cmd", KeyModel::Key::command, KeyModel::commandFlag},
    {"esc", KeyModel::Key::escape, 0},
    {"ret", KeyModel::Key::returnKey, 0},
    {"k", KeyModel::Key::k, 0},
    {"a", KeyModel::Key::a, 0},
    {"space", KeyModel::Key::space, 0},
    {"bad", KeyModel::Key::x, 0},
};

const ScriptKey* findKey(const QString& name) {
    for (const ScriptKey& key : scriptKeys)
        if (name == QLatin1StringView(key.name))
            return &key;
    // Null means the word is no key: playEvent() rejects it as an event's key but skips it among
    // the held modifiers.
    return nullptr;
}

} // namespace

MonitorScenario::MonitorScenario() {
    auto tap = std::make_unique<FakeKeyboardTap>();
    // The raw pointer is taken before ownership moves to the monitor, because the scenario still
    // has to deliver events through the tap.
    tap_ = tap.get();
    monitor_ = std::make_unique<ParloCore::ShortcutMonitor>(
        [this] { return storedCombo_; }, [this] { calls_.append(QStringLiteral("press")); },
        [this] { calls_.append(QStringLiteral("release")); },
        [this] {
            calls_.append(QStringLiteral("escape"));
            return escapeAccepts_;
        },
        std::move(tap), clock_);
    QObject::connect(monitor_.get(), &ParloCore::ShortcutMonitor::takenCombinationPressed,
                     [this] { calls_.append(QStringLiteral("taken")); });
    QObject::connect(monitor_.get(), &ParloCore::ShortcutMonitor::keyPassed, [this] {
        // Typing is logged on request only, so that other scripts can let ordinary keys pass
        // without listing "typed".
        if (typingWatched_)
            calls_.append(QStringLiteral("typed"));
    });
    monitor_->setChordHandler([this] { calls_.append(QStringLiteral("chord")); });
    monitor_->start();
    // Attached after start(), so the combination the tap is told on starting does not reach
    // calls_.
    tap_->log = &calls_;
}

QStringList MonitorScenario::run(const QString& script) {
    QStringList mismatches;
    int lineNumber = 0;
    for (const QString& rawLine : script.split(u'\n')) {
        ++lineNumber;
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QString problem = perform(line);
        if (!problem.isEmpty())
            mismatches.append(QStringLiteral("line %1: %2: %3").arg(lineNumber).arg(line, problem));
    }
    // The flag is process-wide, and a script may end with recording still on, which would make the
    // next scenario's monitor ignore its keys.
    ParloCore::isRecordingShortcut = false;
    return mismatches;
}

// Returns an empty string when the step did what it says, otherwise the problem. Settings are
// tried first, and whatever matches none of them must be an event line with an arrow.
QString MonitorScenario::perform(const QString& step) {
    static const QRegularExpression advance(QStringLiteral("^\\+(\\d+)ms$"));
    if (const QRegularExpressionMatch match = advance.match(step); match.hasMatch()) {
        clock_->advance(std::chrono::milliseconds(match.captured(1).toInt()));
        return {};
    }
    if (step.startsWith(QStringLiteral("combo "))) {
        // Nothing is pushed to the monitor here: it asks for the combination through its callback,
        // which is why scripts usually advance the clock by a second afterwards.
        storedCombo_ = step.mid(6);
        return {};
    }
    if (step == QStringLiteral("escape accepts") || step == QStringLiteral("escape refuses")) {
        escapeAccepts_ = step.endsWith(QStringLiteral("accepts"));
        return {};
    }
    if (step == QStringLiteral("return accepts") || step == QStringLiteral("return refuses")) {
        const bool accepts = step.endsWith(QStringLiteral("accepts"));
        // The answer is captured by value because the handler outlives this step; a later "return"
        // step replaces the whole handler.
        monitor_->setReturnHandler([this, accepts] {
            calls_.append(QStringLiteral("return"));
            return accepts;
        });
        return {};
    }
    if (step.startsWith(QStringLiteral("actions "))) {
        // "actions accept ⌥ K, ⌥ A", "actions refuse ⌥ K", "actions none"
        const QString rest = step.mid(8);
        const bool accepts = rest.startsWith(QStringLiteral("accept "));
        QStringList combos;
        // For "accept ⌥ K, ⌥ A", section() drops the first word, and splitting at the comma and
        // trimming gives "⌥ K" and "⌥ A". "none" leaves the list empty.
        if (rest != QStringLiteral("none"))
            for (const QString& combo : rest.section(u' ', 1).split(u','))
                combos.append(combo.trimmed());
        monitor_->setActionHandler([this, accepts](const QString& combo) {
            // Only the last word is logged, so "⌥ K" becomes "action:K"; playEvent() cuts every
            // entry at its first space.
            calls_.append(QStringLiteral("action:") + combo.split(u' ').constLast());
            return accepts;
        });
        monitor_->setActionCombinations(combos);
        // This setting can fail by itself: the tap must hold the same list as soon as the monitor
        // has been given it.
        return tap_->actionCombinations == combos ? QString()
                                                  : QStringLiteral("the tap was not told");
    }
    if (step == QStringLiteral("typing watched")) {
        typingWatched_ = true;
        return {};
    }
    if (step == QStringLiteral("taken on") || step == QStringLiteral("taken off")) {
        tap_->setTaken(step.endsWith(QStringLiteral("on")));
        return {};
    }
    if (step == QStringLiteral("recording on") || step == QStringLiteral("recording off")) {
        ParloCore::isRecordingShortcut = step.endsWith(QStringLiteral("on"));
        return {};
    }
    const qsizetype arrow = step.indexOf(QStringLiteral("->"));
    if (arrow < 0)
        return QStringLiteral("unreadable step");
    const QString expected = step.mid(arrow + 2).simplified();
    // Both sides are reduced to single spaces, because playEvent() splits at each space and the
    // outcome is compared as plain text.
    const QString actual = playEvent(step.left(arrow).simplified());
    return actual == expected ? QString() : QStringLiteral("got \"%1\"").arg(actual);
}

// Returns the verdict and the calls as one line. An unreadable event yields "unknown event", which
// perform() then reports as a mismatch.
QString MonitorScenario::playEvent(const QString& event) {
    calls_.clear();
    bool swallowed = false;
    if (event == QStringLiteral("disabled")) {
        swallowed = tap_->deliver(KeyModel::tapDisabledByTimeout, {});
    } else {
        QStringList words = event.split(u' ');
        std::optional<std::chrono::nanoseconds> time;
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (!words[i].startsWith(u'@'))
                continue;
            // "@1200ms" loses its first character and its last two, leaving 1200. The word is
            // removed so that it cannot shift the key and direction from positions 0 and 1;
            // without one, the event carries no time.
            time = std::chrono::milliseconds(words.takeAt(i).mid(1).chopped(2).toInt());
            break;
        }
        const bool delivered = words.removeAll(QStringLiteral("delivered")) > 0;
        const ScriptKey* key = findKey(words.value(0));
        if (!key || words.size() < 2)
            return QStringLiteral("unknown event");
        KeyModel::Flags flags = 0;
        for (const QString& modifier : words.mid(2))
            if (const ScriptKey* held = findKey(modifier))
                flags |= held->modifierFlag;
        // "repeat" counts as down, so an auto-repeat is simply another keyDown with no keyUp
        // before it.
        const bool down = words[1] != QStringLiteral("up");
        KeyModel::EventType type = down ? KeyModel::keyDown : KeyModel::keyUp;
        if (key->modifierFlag) {
            type = KeyModel::flagsChanged;
            // The flags describe the state after the change: "fn down" carries the fn flag, while
            // "fn up ctrl" carries just the control flag.
            if (down)
                flags |= key->modifierFlag;
        }
        // A native code of 0 marks the event that cannot be converted, although its key code is
        // still that of x.
        const std::uint32_t nativeCode = key->name == std::string_view("bad") ? 0 : key->code + 8u;
        swallowed = tap_->deliver(type, {key->code, flags, nativeCode, time, delivered});
    }
    QStringList outcome{swallowed ? QStringLiteral("swallow") : QStringLiteral("pass")};
    // Just the first word of a call is kept, so a "watch" entry followed by its combination
    // appears as "watch".
    for (const QString& call : std::as_const(calls_))
        outcome.append(call.section(u' ', 0, 0));
    return outcome.join(u' ');
}

} // namespace ParloTesting
