/*
 * Delivers push-to-talk commands to an inbox and checks which calls come out of a shortcut monitor
 * that has a CommandKeyboardTap beneath it. The fixture builds tap and monitor anew for each mode
 * and combination, and send() stands in for a compositor binding that fires. Further tests read
 * the setup advice the tap leaves in the shared status object, and check the key and modifier
 * names that such advice needs.
 */
#include "RecordingMonitor.h"

#include "Parlo/platform/keyboard/KeyboardAdvice.h"
#include "Parlo/platform/keyboard/SignalledShortcut.h"
#include "Parlo/platform/keyboard/command/CommandKeyboardTap.h"
#include "ParloCore/shortcut/ComboString.h"

#include <QTest>
#include <gtest/gtest.h>

namespace ParloTesting {
namespace {

using Parlo::CommandKeyboardTap;
using Parlo::PushToTalkCommand;
using Calls = std::vector<std::string>;

const QString controlOptionK = QStringLiteral("⌃ ⌥ K");

class CommandTap : public testing::Test {
protected:
    // Must be called before send(), which uses monitor_ unchecked. The monitor takes ownership of
    // the tap and tap_ only points to it. A second call builds the new monitor before the old one
    // is destroyed, and references returned earlier then dangle.
    RecordingMonitor& monitor(CommandKeyboardTap::Mode mode, const QString& combo,
                              std::chrono::milliseconds maximumHold = std::chrono::minutes(3)) {
        auto tap = std::make_unique<CommandKeyboardTap>(mode, inbox_, status_, maximumHold);
        tap_ = tap.get();
        monitor_ = std::make_unique<RecordingMonitor>(std::move(tap), combo);
        return *monitor_;
    }
    // Starts a new gesture first, so each command counts as a separate user action.
    void send(PushToTalkCommand command) {
        monitor_->nextGesture();
        inbox_.deliver(command);
    }

    // The inbox and the status are declared before monitor_ and so outlive it; the tap is
    // constructed with both.
    Parlo::PushToTalkInbox inbox_;
    std::shared_ptr<Parlo::KeyboardTapStatus> status_ =
        std::make_shared<Parlo::KeyboardTapStatus>();
    CommandKeyboardTap* tap_ = nullptr;
    std::unique_ptr<RecordingMonitor> monitor_;
};

// Six commands give four calls: the first press starts a hold, the second ends it, and the release
// that follows finds nothing held. The next press and release form a normal pair, and the extra
// release at the end is ignored.
TEST_F(CommandTap, TurnsBindingCallsIntoPressAndReleaseForEveryKindOfCombination) {
    for (const QString& combo : {QStringLiteral("Fn"), controlOptionK,
                                 QStringLiteral("⌃ ⇧ ⌘ Space"), QStringLiteral("⌥ Return")}) {
        RecordingMonitor& m = monitor(CommandKeyboardTap::Mode::holdToTalk, combo);
        send(PushToTalkCommand::press);
        send(PushToTalkCommand::press); // sway without --no-repeat: ends the hold
        send(PushToTalkCommand::release);
        send(PushToTalkCommand::press);
        send(PushToTalkCommand::release);
        send(PushToTalkCommand::release);
        EXPECT_EQ(m.calls, (Calls{"press", "release", "press", "release"})) << qPrintable(combo);
    }
}

TEST_F(CommandTap, EndsAHoldWhoseReleaseNeverComes) {
    // A hold limit of 200 ms in place of the fixture's three minutes lets the test see the limit
    // expire.
    RecordingMonitor& m = monitor(CommandKeyboardTap::Mode::holdToTalk, controlOptionK,
                                  std::chrono::milliseconds(200));
    send(PushToTalkCommand::press);
    // Runs the event loop while it waits, so the timeout can fire; it returns as soon as the
    // second call is there, and 5 seconds is only the upper bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m.calls.size() == 2; }, 5000));
    EXPECT_EQ(m.calls, (Calls{"press", "release"}));
    EXPECT_FALSE(m.monitor().held());
    send(PushToTalkCommand::release); // the late release, if any, changes nothing
    send(PushToTalkCommand::press);
    send(PushToTalkCommand::release);
    // 300 ms is longer than the 200 ms limit, so a timer left over from the finished hold would
    // have added a call by now.
    QTest::qWait(300); // the watchdog of a completed hold stays quiet
    EXPECT_EQ(m.calls, (Calls{"press", "release", "press", "release"}));
}

// Cancel reports an escape but leaves the toggle state alone: the second toggle still gives a
// release, not a new press. The last cancel shows that an escape is passed on even when the
// monitor is set as not cancellable.
TEST_F(CommandTap, TogglesAndCancels) {
    RecordingMonitor& m = monitor(CommandKeyboardTap::Mode::toggle, QStringLiteral("Fn"));
    send(PushToTalkCommand::toggle);
    send(PushToTalkCommand::cancel);
    send(PushToTalkCommand::toggle);
    m.setCancellable(false);
    send(PushToTalkCommand::cancel);
    EXPECT_EQ(m.calls, (Calls{"press", "escape", "release", "escape"}));
}

// With an empty combination there is nothing to hold, so even a delivered press must not reach the
// monitor.
TEST_F(CommandTap, NoCombinationNoPress) {
    RecordingMonitor& m = monitor(CommandKeyboardTap::Mode::holdToTalk, QString());
    send(PushToTalkCommand::press);
    EXPECT_TRUE(m.calls.empty());
}

TEST_F(CommandTap, SetupShowsTheLinesForTheStoredCombination) {
    monitor(CommandKeyboardTap::Mode::holdToTalk, controlOptionK);
    const QString advice = status_->advice();
    // One combination, three spellings: Ctrl+Mod1+k, Control+Alt k and CTRL ALT, k. Each
    // compositor needs a pair of lines, one for press and one for release. The newline at the end
    // of a line makes sure that nothing follows the command.
    for (const char* line : {
             "bindsym --no-repeat Ctrl+Mod1+k exec parlo --ptt press\n",
             "bindsym --release Ctrl+Mod1+k exec parlo --ptt release\n",
             "riverctl map normal Control+Alt k spawn 'parlo --ptt press'\n",
             "riverctl map -release normal Control+Alt k spawn 'parlo --ptt release'\n",
             "bind = CTRL ALT, k, exec, parlo --ptt press\n",
             "bindr = CTRL ALT, k, exec, parlo --ptt release\n",
             "Escape can't cancel here",
         })
        EXPECT_TRUE(advice.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(advice);

    monitor(CommandKeyboardTap::Mode::toggle, QStringLiteral("Fn"));
    EXPECT_TRUE(status_->advice().contains(QStringLiteral("parlo --ptt toggle")));
    EXPECT_TRUE(status_->advice().contains(QStringLiteral("“input” group")));
}

// The caller supplies the modifier names in the order ⌃ ⌥ ⇧ ⌘, and the shortcut picks those it
// uses: "⌥ ⇧ ⌘ Space" gives Mod1+Shift+Mod4. Fn becomes the Control_R key with no modifiers, which
// is why its expected list is empty.
TEST(SignalledShortcut, NamesKeysForTheDesktop) {
    const struct {
        const char* combo;
        const char* keysym;
        const char* swayModifiers;
    } cases[] = {
        {"Fn", "Control_R", ""},
        {"⌃ ⌥ K", "k", "Ctrl+Mod1"},
        {"⌥ ⇧ ⌘ Space", "space", "Mod1+Shift+Mod4"},
        {"⌃ Delete", "BackSpace", "Ctrl"},
        {"⌘ /", "slash", "Mod4"},
        {"⌃ Ä", "adiaeresis", "Ctrl"},
    };
    for (const auto& c : cases) {
        const Parlo::SignalledShortcut shortcut(QString::fromUtf8(c.combo));
        ASSERT_TRUE(shortcut.valid()) << c.combo;
        EXPECT_EQ(shortcut.keysymName(), QString::fromUtf8(c.keysym)) << c.combo;
        EXPECT_EQ(shortcut.modifierNames({"Ctrl", "Mod1", "Shift", "Mod4"}).join(u'+'),
                  QString::fromUtf8(c.swayModifiers))
            << c.combo;
    }
    // A lone letter, or a letter with only Shift, is ordinary typing and can't be a shortcut; an
    // empty string and an unknown symbol are refused too.
    for (const char* invalid : {"", "K", "⇧ K", "? K"})
        EXPECT_FALSE(Parlo::SignalledShortcut(QString::fromUtf8(invalid)).valid()) << invalid;
}

} // namespace
} // namespace ParloTesting
