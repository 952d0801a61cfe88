/*
 * Sends push-to-talk commands through an inbox to a CommandKeyboardTap and compares the calls a
 * RecordingMonitor collects with the expected sequence. The fixture keeps one inbox and one status
 * per test, and a new tap and monitor are built on them for each combination or mode tried. The
 * same status then yields the key binding lines and the undo hint shown to the user. Separate
 * tests check the two ingredients of such lines: how the executable is named and how a combination
 * is spelled for the desktop.
 */
#include "RecordingMonitor.h"

#include "Parlo/instance/ParloInvocation.h"
#include "Parlo/platform/keyboard/KeyboardAdvice.h"
#include "Parlo/platform/keyboard/SignalledShortcut.h"
#include "Parlo/platform/keyboard/command/CommandKeyboardTap.h"
#include "ParloCore/shortcut/ComboString.h"
#include "ParloCore/shortcut/RecordingFlag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
    // Replaces the monitor of an earlier call, so a reference returned before is dead afterwards,
    // and `calls` starts empty for each combination. The default hold of three minutes is far
    // longer than the tests run, so the watchdog matters only where a case passes a shorter limit.
    RecordingMonitor& monitor(CommandKeyboardTap::Mode mode, const QString& combo,
                              std::chrono::milliseconds maximumHold = std::chrono::minutes(3)) {
        auto tap = std::make_unique<CommandKeyboardTap>(mode, inbox_, status_, maximumHold);
        tap_ = tap.get();
        monitor_ = std::make_unique<RecordingMonitor>(std::move(tap), combo);
        return *monitor_;
    }
    // Needs monitor() to have run in this test: `monitor_` is null until then.
    void send(PushToTalkCommand command) {
        monitor_->nextGesture();
        inbox_.deliver(command);
    }

    // Declared before `monitor_`, so it is destroyed after it: members go in reverse order, and
    // the inbox and status outlast the monitor built on them.
    Parlo::PushToTalkInbox inbox_;
    std::shared_ptr<Parlo::KeyboardTapStatus> status_ =
        std::make_shared<Parlo::KeyboardTapStatus>();
    CommandKeyboardTap* tap_ = nullptr;
    std::unique_ptr<RecordingMonitor> monitor_;
};

TEST_F(CommandTap, TurnsBindingCallsIntoPressAndReleaseForEveryKindOfCombination) {
    for (const QString& combo : {QStringLiteral("Fn"), controlOptionK,
                                 QStringLiteral("⌃ ⇧ ⌘ Space"), QStringLiteral("⌥ Return")}) {
        RecordingMonitor& m = monitor(CommandKeyboardTap::Mode::holdToTalk, combo);
        send(PushToTalkCommand::press);
        send(PushToTalkCommand::release);
        send(PushToTalkCommand::press);
        send(PushToTalkCommand::release);
        // A release with no hold open adds nothing: five commands give four calls.
        send(PushToTalkCommand::release);
        EXPECT_EQ(m.calls, (Calls{"press", "release", "press", "release"})) << qPrintable(combo);
    }
}

// A hold whose release was lost is cancelled, never transcribed and typed: at the next press
// (which starts nothing), or at the watchdog. Escape goes first, so the capture is over before
// the hold ends; the inbox tells the panel.
TEST_F(CommandTap, CancelsAHoldWhoseReleaseNeverComes) {
    // Each case leaves one way for the hold to end. With three minutes allowed, only the second
    // press can end it; with 200 ms and no second press, only the watchdog can.
    const struct {
        const char* name;
        std::chrono::milliseconds maximumHold;
        bool pressAgain;
    } cases[] = {
        {"the next press", std::chrono::minutes(3), true},
        {"the watchdog", std::chrono::milliseconds(200), false},
    };
    for (const auto& c : cases) {
        RecordingMonitor& m =
            monitor(CommandKeyboardTap::Mode::holdToTalk, controlOptionK, c.maximumHold);
        int abandoned = 0;
        const auto connection =
            QObject::connect(&inbox_, &Parlo::PushToTalkInbox::holdAbandoned, [&] { ++abandoned; });
        send(PushToTalkCommand::press);
        if (c.pressAgain)
            send(PushToTalkCommand::press);
        // The watchdog needs a running event loop, which qWaitFor provides. Three calls are
        // expected in both cases: the second press ends the old hold with "escape" and "release"
        // but adds no "press" of its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m.calls.size() == 3; }, 5000)) << c.name;
        EXPECT_EQ(m.calls, (Calls{"press", "escape", "release"})) << c.name;
        EXPECT_EQ(abandoned, 1) << c.name;
        EXPECT_FALSE(m.monitor().held()) << c.name;
        send(PushToTalkCommand::release); // the late release, if any, changes nothing
        // A fresh press must start a hold again, which shows that the abandoned one left no state
        // behind.
        send(PushToTalkCommand::press);
        send(PushToTalkCommand::release);
        // Longer than the 200 ms limit, so a watchdog still armed after the release would have
        // fired by now and changed `calls` or `abandoned`.
        QTest::qWait(300); // the watchdog of a completed hold stays quiet
        EXPECT_EQ(m.calls, (Calls{"press", "escape", "release", "press", "release"})) << c.name;
        EXPECT_EQ(abandoned, 1) << c.name;
        // The inbox lives on into the next case, while the lambda refers to this iteration's
        // `abandoned`. Left connected, it would write to a variable that no longer exists.
        QObject::disconnect(connection);
    }
}

// sway sends no release once Escape went down during the hold: cancel ends the hold too.
TEST_F(CommandTap, CancelEndsTheHold) {
    for (const auto mode :
         {CommandKeyboardTap::Mode::holdToTalk, CommandKeyboardTap::Mode::toggle}) {
        RecordingMonitor& m = monitor(mode, QStringLiteral("Fn"));
        const auto start = mode == CommandKeyboardTap::Mode::toggle ? PushToTalkCommand::toggle
                                                                    : PushToTalkCommand::press;
        send(start);
        send(PushToTalkCommand::cancel);
        // Starting again proves that cancel cleared the hold. In toggle mode a hold still open
        // would be ended by this command, and no second "press" would appear.
        send(start);
        // The second cancel runs with the monitor not cancellable and must still give "escape" and
        // "release", so the hold cannot stay open.
        m.setCancellable(false);
        send(PushToTalkCommand::cancel);
        EXPECT_EQ(m.calls, (Calls{"press", "escape", "release", "press", "escape", "release"}));
        EXPECT_FALSE(m.monitor().held());
    }
}

// Setup may start recording a shortcut in the middle of a hold: its release still ends it.
TEST_F(CommandTap, AReleaseWhileAShortcutIsRecordedEndsTheHold) {
    for (const QString& combo : {QStringLiteral("Fn"), controlOptionK}) {
        RecordingMonitor& m = monitor(CommandKeyboardTap::Mode::holdToTalk, combo);
        send(PushToTalkCommand::press);
        // Set after the press, so only the release arrives during recording. The flag is global to
        // the process and must be cleared before the next press, or it would carry over into later
        // combinations and tests.
        ParloCore::isRecordingShortcut = true;
        send(PushToTalkCommand::release);
        ParloCore::isRecordingShortcut = false;
        EXPECT_FALSE(m.monitor().held()) << qPrintable(combo);
        send(PushToTalkCommand::press);
        send(PushToTalkCommand::release);
        EXPECT_EQ(m.calls, (Calls{"press", "release", "press", "release"})) << qPrintable(combo);
    }
}

TEST_F(CommandTap, NoCombinationNoPress) {
    RecordingMonitor& m = monitor(CommandKeyboardTap::Mode::holdToTalk, QString());
    send(PushToTalkCommand::press);
    EXPECT_TRUE(m.calls.empty());
}

TEST_F(CommandTap, SetupShowsTheLinesForTheStoredCombination) {
    const struct {
        QString combo;
        std::vector<const char*> lines;
    } cases[] = {
        {controlOptionK,
         {
             "bindsym --no-repeat Ctrl+Mod1+k exec parlo --ptt press\n",
             "bindsym --release Ctrl+Mod1+k exec parlo --ptt release\n",
             "bindsym Ctrl+Mod1+k+Escape exec parlo --ptt cancel\n",
             "bindsym Mod4+z exec parlo --ptt undo\n",
             "riverctl map normal Control+Alt k spawn \"parlo --ptt press\"\n",
             "riverctl map -release normal Control+Alt k spawn \"parlo --ptt release\"\n",
             "riverctl map normal Control+Alt Escape spawn \"parlo --ptt cancel\"\n",
             "bind = CTRL ALT, k, exec, parlo --ptt press\n",
             "bindr = CTRL ALT, k, exec, parlo --ptt release\n",
             "bind = CTRL ALT, Escape, exec, parlo --ptt cancel\n",
             "bind = SUPER, z, exec, parlo --ptt undo\n",
         }},
        // Right Ctrl is a modifier of its own: sway sees Ctrl and Escape.
        {QStringLiteral("Fn"),
         {
             "bindsym --no-repeat Control_R exec parlo --ptt press\n",
             "bindsym --release Control_R exec parlo --ptt release\n",
             "bindsym Ctrl+Escape exec parlo --ptt cancel\n",
             "riverctl map normal None Control_R spawn \"parlo --ptt press\"\n",
             "riverctl map normal Control Escape spawn \"parlo --ptt cancel\"\n",
             "bind = CTRL, Escape, exec, parlo --ptt cancel\n",
         }},
    };
    for (const auto& c : cases) {
        // The returned monitor is not needed: building it is what brings the combination into the
        // shared status, whose advice is read next.
        monitor(CommandKeyboardTap::Mode::holdToTalk, c.combo);
        const QString advice = status_->advice();
        // Looks for each line anywhere in the advice, so the order of lines and any text between
        // them are free. The newline at the end of each expected line makes sure nothing follows
        // the command.
        for (const char* line : c.lines)
            EXPECT_TRUE(advice.contains(QString::fromUtf8(line))) << line << "\n"
                                                                  << qPrintable(advice);
    }

    // The undo offer names the undo key the lines bind.
    EXPECT_TRUE(status_->undoHint().contains(QStringLiteral("Super+Z")));

    // In toggle mode a single command both starts and ends a hold, so the advice has to name
    // `toggle`, while the undo binding stays.
    monitor(CommandKeyboardTap::Mode::toggle, QStringLiteral("Fn"));
    EXPECT_FALSE(status_->undoHint().isEmpty());
    EXPECT_TRUE(status_->advice().contains(QStringLiteral("parlo --ptt toggle")));
    EXPECT_TRUE(status_->advice().contains(QStringLiteral("parlo --ptt undo")));
    EXPECT_TRUE(status_->advice().contains(QStringLiteral("“input” group")));
}

// The lines run this Parlo: by its bare name only when that name on PATH is this executable.
TEST(ParloInvocation, NamesTheExecutableTheBindingsRun) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString self = dir.filePath(QStringLiteral("build/app/parlo"));
    const QString spaced = dir.filePath(QStringLiteral("my builds/it's/parlo"));
    // The files stay empty, since they are never run: they only have to exist and be executable.
    for (const QString& file : {self, spaced}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile executable(file);
        ASSERT_TRUE(executable.open(QIODevice::WriteOnly));
        executable.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
    }
    const QString linked = dir.filePath(QStringLiteral("bin"));
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(linked) && QDir().mkpath(other));
    // The link leads to the same file as `self`, while the copy below has the same name but is a
    // different file. That difference decides between the bare name and the full path.
    ASSERT_TRUE(QFile::link(self, linked + QStringLiteral("/parlo")));
    ASSERT_TRUE(QFile::copy(self, other + QStringLiteral("/parlo")));
    QFile(other + QStringLiteral("/parlo"))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    // With `other` before `linked`, a shell would run the copy, so the full path is expected
    // although the link is on PATH too. In the last case the path is wrapped in single quotes, and
    // its own quote becomes '\'' (close, escaped quote, reopen), so "it's" turns into "it'\''s".
    const struct {
        const char* name;
        QString executable;
        QString path;
        QString expected;
    } cases[] = {
        {"on PATH through a link", self, QStringLiteral("/usr/bin:") + linked,
         QStringLiteral("parlo")},
        {"not on PATH", self, QStringLiteral("/usr/bin:/bin"), self},
        {"another parlo comes first", self, other + u':' + linked, self},
        {"empty PATH", self, QString(), self},
        {"a path a shell would split", spaced, QStringLiteral("/usr/bin"),
         u'\'' + QString(spaced).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + u'\''},
    };
    // PATH is passed as an argument, so the result does not depend on the environment the tests
    // run in.
    for (const auto& c : cases)
        EXPECT_EQ(Parlo::ParloInvocation::forKeyBindings(c.executable, c.path), c.expected)
            << c.name;
}

TEST(SignalledShortcut, NamesKeysForTheDesktop) {
    // Letters give the lower-case keysym name, K as "k" and Ä as "adiaeresis". Delete is the key
    // that erases backwards, hence "BackSpace", and Fn is played by the right Ctrl key with no
    // modifiers.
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
        // The caller supplies the names in the order control, option, shift, command, and gets
        // back those the combination uses. "⌥ ⇧ ⌘ Space" takes the last three, which join to
        // "Mod1+Shift+Mod4"; other desktops can pass their own names.
        EXPECT_EQ(shortcut.modifierNames({"Ctrl", "Mod1", "Shift", "Mod4"}).join(u'+'),
                  QString::fromUtf8(c.swayModifiers))
            << c.combo;
    }
    // A letter alone or with only Shift is refused, as both occur in ordinary typing; so is a
    // combination with an unknown symbol before the key.
    for (const char* invalid : {"", "K", "⇧ K", "? K"})
        EXPECT_FALSE(Parlo::SignalledShortcut(QString::fromUtf8(invalid)).valid()) << invalid;
}

} // namespace
} // namespace ParloTesting
