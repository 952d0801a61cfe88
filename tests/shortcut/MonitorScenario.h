#pragma once

#include "fakes/FakeKeyboardTap.h"
#include "fakes/ManualClock.h"

#include "ParloCore/shortcut/ShortcutMonitor.h"

#include <QStringList>
#include <memory>

namespace ParloTesting {

// Plays a scenario script against a started ShortcutMonitor on a manual clock.
//
// One step a line; `#` starts a comment line.
//   +300ms                 advance the clock
//   combo ⌥ ⌘ K            the stored combination from now on
//   escape accepts|refuses what onEscape answers from now on
//   return accepts|refuses what the Return handler answers from now on (none before)
//   typing watched         keys let through are reported from now on (call: typed)
//   actions accept ⌥ K, ⌥ A   combinations Parlo acts on now, and what their handler answers
//                          (call: action:K); "actions none" ends them
//   recording on|off       the recorder's process-wide flag
//   taken on|off           another application holds the combination
//   disabled -> pass release enable
//   k down opt cmd -> swallow press
//   fn down @1200ms -> pass press   the event stamped with its time on the tap's clock
// An event line names the key (fn, ctrl, opt, shift, cmd, esc, ret, k, a, space, bad: a key the
// platform cannot convert), its direction (down, repeat, up) and the modifiers held, then
// after `->` the verdict and the calls it must cause in order: press, release, escape,
// return, typed, enable, watch (the tap was told a new combination), taken (the taken combination
// was pressed), chord (the hold became a chord and its dictation is abandoned).
class MonitorScenario {
public:
    MonitorScenario();

    // Returns one line per step whose outcome differs from the script.
    QStringList run(const QString& script);

    ManualClock& clock() { return *clock_; }
    ParloCore::ShortcutMonitor& monitor() { return *monitor_; }

private:
    QString perform(const QString& step);
    QString playEvent(const QString& event);

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    FakeKeyboardTap* tap_ = nullptr;
    QString storedCombo_ = QStringLiteral("Fn");
    bool escapeAccepts_ = false;
    bool typingWatched_ = false;
    QStringList calls_;
    std::unique_ptr<ParloCore::ShortcutMonitor> monitor_;
};

} // namespace ParloTesting
