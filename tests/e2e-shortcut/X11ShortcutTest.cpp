#include "TargetWindow.h"
#include "XvfbServer.h"
#include "support/QtPrinters.h"

#include "Parlo/platform/keyboard/KeyboardLayout.h"
#include "Parlo/platform/keyboard/evdev/EvdevKeyMap.h"
#include "Parlo/platform/keyboard/evdev/EvdevKeyboardTap.h"
#include "Parlo/platform/keyboard/x11/X11KeyboardTap.h"
#include "Parlo/platform/x11/X11KeyMap.h"
#include "Parlo/shortcut/QtKeyTranslation.h"
#include "ParloCore/dictation/SystemClock.h"
#include "ParloCore/shortcut/ComboString.h"
#include "ParloCore/shortcut/ShortcutMonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <linux/input-event-codes.h>
// Xlib's macro hides Qt's event type; this file only makes Qt's.
#undef KeyPress

namespace ParloTesting {
namespace {

namespace KeyModel = ParloCore::KeyModel;

// The key event Qt gives Parlo's window for Ctrl (and Shift) with the key at `keycode`: Qt's key
// is what the key types with those modifiers, upper-cased; the scan code is the keycode.
QKeyEvent qtKeyEvent(Display* display, unsigned keycode, bool shift) {
    // Level 1 is the key with Shift: on a us layout the 1 key gives exclam there and 1 at level 0.
    const KeySym keysym = XkbKeycodeToKeysym(display, KeyCode(keycode), 0, shift ? 1 : 0);
    int key = Qt::Key_unknown;
    // Function keys run in sequence in both X and Qt, so F5 is four past F1 on either side. Other
    // keys go by their character, and one without a character stays Key_unknown. Upper-casing can
    // yield two letters, as ß gives SS, of which only the first fits in key.
    if (keysym >= XK_F1 && keysym <= XK_F35)
        key = Qt::Key_F1 + int(keysym - XK_F1);
    else if (const std::optional<QString> typed = Parlo::KeyboardLayout::charactersOfKeysym(keysym))
        key = typed->toUpper().at(0).unicode();
    Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
    if (shift)
        modifiers |= Qt::ShiftModifier;
    // The last arguments are the native scan code, virtual key and modifiers; the scan code lets
    // the translation look the physical key up in a layout.
    return QKeyEvent(QEvent::KeyPress, key, modifiers, quint32(keycode), quint32(keysym), 0);
}

// The real X11 tap and monitor on a private X server, with xdotool playing the user.
class X11Shortcut : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XvfbServer; }
    static void TearDownTestSuite() {
        delete server_;
        // Cleared so that no dangling pointer is left when the suite is set up again in the same
        // run.
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server_->running()) << "Xvfb did not start";
        // A new window for each test takes the focus, without which xdotool's keys would not reach
        // it.
        target_ = std::make_unique<TargetWindow>(server_->displayName());
        ASSERT_TRUE(target_->ready());
    }

    void startMonitor(const QString& combo) {
        combo_ = combo;
        auto tap = std::make_unique<Parlo::X11KeyboardTap>(server_->displayName());
        // The tap moves into the monitor below; this plain pointer keeps it reachable for the
        // tests and is valid as long as monitor_ holds it.
        tap_ = tap.get();
        // The combination is asked for through a function, so the monitor reads combo_ as it is at
        // that moment.
        monitor_ = std::make_unique<ParloCore::ShortcutMonitor>(
            [this] { return combo_; }, [this] { calls_.append(QStringLiteral("press")); },
            [this] { calls_.append(QStringLiteral("release")); },
            [this] {
                calls_.append(QStringLiteral("escape"));
                // True says that the application used the key, so a cancellable Escape is kept
                // from the window; false has it replayed there.
                return escapeAccepted_;
            },
            std::move(tap), std::make_shared<ParloCore::SystemClock>());
        monitor_->start();
        // Gives the tap time to settle before a test sends its first key.
        pump(50);
    }

    // Runs xdotool on the private display, then lets the tap answer.
    void xdotool(const QString& arguments) { run(QStringLiteral("xdotool"), arguments); }

    // One key by its keysym through XTest. (xdotool presses Control_R together with the first
    // key of the control modifier, which looks like Left Ctrl held.)
    void fakeKey(const char* keysym, bool press) {
        fakeKeysAtOnce({QLatin1String(press ? "+" : "-") + QLatin1String(keysym)}, 60);
    }

    // Keys by keysym through XTest in one burst, without a gap: "+Alt_L" goes down, "-e" up.
    void fakeKeysAtOnce(const QStringList& keys, int settleMilliseconds = 150) {
        Display* display = XOpenDisplay(server_->displayName());
        ASSERT_NE(display, nullptr);
        for (const QString& key : keys) {
            const QByteArray keysym = key.mid(1).toLatin1();
            const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(keysym.constData()));
            ASSERT_NE(keycode, 0) << keysym.constData();
            XTestFakeKeyEvent(display, keycode, key.startsWith(u'+') ? True : False, CurrentTime);
        }
        XSync(display, False);
        XCloseDisplay(display);
        pump(settleMilliseconds);
    }

    // The failed ASSERTs in here leave only this helper: the test itself goes on and is reported
    // as failed.
    void run(const QString& program, const QString& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set for the child alone; the display of the test process is untouched.
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server_->displayName()));
        process.setProcessEnvironment(environment);
        // Split at each blank, so an argument cannot hold one: "keydown ctrl+alt+k" becomes two
        // arguments.
        process.start(program, arguments.split(u' '));
        ASSERT_TRUE(process.waitForFinished(5000));
        ASSERT_EQ(process.exitCode(), 0) << arguments.toStdString();
        pump(60);
    }

    // Runs for at least the given time. processEvents() returns as soon as nothing is pending,
    // hence the loop, and the short sleep keeps it from spinning.
    static void pump(int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
    }

    // Leaves the list empty, so the next expectation covers only the steps after this one.
    QStringList takeCalls() { return std::exchange(calls_, {}); }

    static inline XvfbServer* server_ = nullptr;
    std::unique_ptr<TargetWindow> target_;
    QString combo_;
    bool escapeAccepted_ = false;
    QStringList calls_;
    // Not owned: it points into monitor_.
    Parlo::X11KeyboardTap* tap_ = nullptr;
    // Declared last and therefore destroyed first, while the members its callbacks use still
    // exist.
    std::unique_ptr<ParloCore::ShortcutMonitor> monitor_;
};

TEST_F(X11Shortcut, HoldingTheCombinationIsSwallowed) {
    startMonitor(QStringLiteral("⌃ ⌥ K"));
    ASSERT_TRUE(monitor_->tapStarted());
    // Drops what the window received before the combination is played.
    target_->takeEvents();

    xdotool(QStringLiteral("keydown ctrl+alt+k"));
    // Keeps the combination down for a while: the hold must still count as one press.
    pump(300);
    xdotool(QStringLiteral("keyup k"));
    xdotool(QStringLiteral("keyup alt+ctrl"));

    EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
    // Only the letter has to stay away from the window; what arrives for Ctrl and Alt is not
    // checked.
    EXPECT_FALSE(target_->takeEvents().contains(QStringLiteral("press k")));
}

TEST_F(X11Shortcut, ModifiersReleasedFirstStillEndTheHold) {
    startMonitor(QStringLiteral("⌃ ⌥ K"));
    target_->takeEvents();

    xdotool(QStringLiteral("keydown ctrl+alt+k"));
    xdotool(QStringLiteral("keyup alt+ctrl"));
    // A repeat of the held key after its modifiers came up.
    xdotool(QStringLiteral("keydown k"));
    xdotool(QStringLiteral("keyup k"));

    // Losing the modifiers ends the hold. The k that follows neither starts another one nor
    // reaches the window, although it no longer matches the combination.
    EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
    EXPECT_FALSE(target_->takeEvents().contains(QStringLiteral("press k")));
}

// A hold released within a millisecond, in any order: its keys are swallowed, and no key of it
// stays down for the window or for the tap (which would then take the next K for the shortcut).
TEST_F(X11Shortcut, CombinationReleasedAtOnceLeavesNoKeyDown) {
    startMonitor(QStringLiteral("⌃ ⌥ K"));
    target_->takeEvents();
    const QStringList bursts[] = {
        {"+Control_L", "+Alt_L", "+k", "-k", "-Alt_L", "-Control_L"},
        {"+Control_L", "+Alt_L", "+k", "-Alt_L", "-Control_L", "-k"},
        // A repeat of the held key after its modifiers came up.
        {"+Control_L", "+Alt_L", "+k", "-Alt_L", "-Control_L", "+k", "-k"},
    };
    for (const QStringList& burst : bursts) {
        SCOPED_TRACE(burst.join(u' ').toStdString());
        pump(600); // a second tap sooner would latch
        fakeKeysAtOnce(burst);
        EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
        const QStringList events = target_->takeEvents();
        for (const char* key : {"Control_L", "Alt_L"})
            EXPECT_TRUE(events.contains(QStringLiteral("release ") + QLatin1String(key)))
                << events.join(", ").toStdString();
        EXPECT_FALSE(events.contains(QStringLiteral("press k")));
        fakeKeysAtOnce({"+k", "-k"});
        EXPECT_TRUE(takeCalls().isEmpty());
        EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press k")));
    }
}

TEST_F(X11Shortcut, OtherCombinationsReachTheWindow) {
    startMonitor(QStringLiteral("⌃ ⌥ K"));
    target_->takeEvents();

    xdotool(QStringLiteral("key ctrl+k"));
    xdotool(QStringLiteral("key k"));
    xdotool(QStringLiteral("key ctrl+alt+j"));

    EXPECT_TRUE(takeCalls().isEmpty());
    const QStringList events = target_->takeEvents();
    // Two presses, one from Ctrl+K and one from plain K: the window names keys without their
    // modifiers, so both read "press k".
    EXPECT_EQ(events.count(QStringLiteral("press k")), 2) << events.join(", ").toStdString();
    EXPECT_TRUE(events.contains(QStringLiteral("press j")));
}

// The callback hears of a plain Escape in each of the first three rounds. The window misses it in
// just one, where Escape is cancellable and the application also accepts it.
TEST_F(X11Shortcut, EscapeReachesTheWindowUnlessCancellable) {
    startMonitor(QStringLiteral("Fn"));
    target_->takeEvents();

    xdotool(QStringLiteral("key Escape"));
    EXPECT_EQ(takeCalls(), QStringList{"escape"});
    EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press Escape")));

    tap_->setEscapeCancellable(true);
    escapeAccepted_ = true;
    // Lets the tap act on the new setting before the key comes.
    pump(30);
    xdotool(QStringLiteral("key Escape"));
    EXPECT_EQ(takeCalls(), QStringList{"escape"});
    EXPECT_FALSE(target_->takeEvents().contains(QStringLiteral("press Escape")));

    // Cancellable, but the application did nothing with it: replayed to the window.
    escapeAccepted_ = false;
    xdotool(QStringLiteral("key Escape"));
    EXPECT_EQ(takeCalls(), QStringList{"escape"});
    EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press Escape")));

    // With a modifier it is never asked about.
    xdotool(QStringLiteral("key shift+Escape"));
    EXPECT_TRUE(takeCalls().isEmpty());
    EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press Escape")));
}

TEST_F(X11Shortcut, RightControlIsTheFnKey) {
    startMonitor(QStringLiteral("Fn"));
    target_->takeEvents();

    xdotool(QStringLiteral("keydown Control_R"));
    // A whole second is well past the half second within which a second tap latches, so this is a
    // plain hold.
    pump(1000);
    xdotool(QStringLiteral("keyup Control_R"));

    EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
    // xdotool may add Control_L along with it.
    const QStringList events = target_->takeEvents();
    // Unlike the letter of a combination, the key that acts as Fn still reaches the window.
    EXPECT_TRUE(events.contains(QStringLiteral("press Control_R")));
    EXPECT_TRUE(events.contains(QStringLiteral("release Control_R")));

    // Left Control is no Fn.
    xdotool(QStringLiteral("key Control_L"));
    EXPECT_TRUE(takeCalls().isEmpty());
}

TEST_F(X11Shortcut, ActionCombinationsAreWithheldOnlyWhileSet) {
    startMonitor(QStringLiteral("Fn"));
    monitor_->setActionHandler([this](const QString& combo) {
        calls_.append(QStringLiteral("action ") + combo);
        return true;
    });
    target_->takeEvents();

    const auto withAlt = [this](const char* key) {
        fakeKey("Alt_L", true);
        fakeKey(key, true);
        fakeKey(key, false);
        fakeKey("Alt_L", false);
    };
    monitor_->setActionCombinations({QStringLiteral("⌥ E"), QStringLiteral("⌥ 2")});
    pump(30);
    withAlt("e");
    withAlt("2");
    fakeKey("e", true);
    fakeKey("e", false);
    EXPECT_EQ(takeCalls(), (QStringList{"action ⌥ E", "action ⌥ 2"}));
    QStringList events = target_->takeEvents();
    EXPECT_EQ(events.count(QStringLiteral("press e")), 1) << events.join(", ").toStdString();
    EXPECT_FALSE(events.contains(QStringLiteral("press 2")));

    // Keys released within a millisecond queue up while the keyboard waits for the verdict:
    // none of them may stay down for the window or for the tap, which would then see Alt+E in
    // the next plain E.
    const struct {
        QStringList keys;
        QStringList calls;
    } bursts[] = {
        {{"+Alt_L", "+e", "-e", "-Alt_L"}, {"action ⌥ E"}},
        {{"+Alt_L", "+e", "-Alt_L", "-e"}, {"action ⌥ E"}},
        {{"+Alt_L", "+2", "-Alt_L", "-2", "+Alt_L", "+e", "-e", "-Alt_L"},
         {"action ⌥ 2", "action ⌥ E"}},
    };
    for (const auto& burst : bursts) {
        SCOPED_TRACE(burst.keys.join(u' ').toStdString());
        fakeKeysAtOnce(burst.keys);
        EXPECT_EQ(takeCalls(), burst.calls);
        events = target_->takeEvents();
        EXPECT_EQ(events.count(QStringLiteral("release Alt_L")), burst.calls.size())
            << events.join(", ").toStdString();
        EXPECT_FALSE(events.contains(QStringLiteral("press e")));
        fakeKeysAtOnce({"+e", "-e"});
        EXPECT_TRUE(takeCalls().isEmpty());
        EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press e")));
    }

    monitor_->setActionCombinations({});
    pump(30);
    withAlt("e");
    EXPECT_TRUE(takeCalls().isEmpty());
    events = target_->takeEvents();
    EXPECT_TRUE(events.contains(QStringLiteral("press e"))) << events.join(", ").toStdString();
}

// Right Ctrl+C is the user's Copy: the key reaches the window and the hold is no dictation.
TEST_F(X11Shortcut, AKeyDuringTheFnHoldMakesItAChord) {
    startMonitor(QStringLiteral("Fn"));
    monitor_->setChordHandler([this] { calls_.append(QStringLiteral("chord")); });
    target_->takeEvents();

    fakeKey("Control_R", true);
    fakeKey("c", true);
    fakeKey("c", false);
    fakeKey("Control_R", false);
    EXPECT_EQ(takeCalls(), (QStringList{"press", "chord"}));
    EXPECT_TRUE(target_->takeEvents().contains(QStringLiteral("press c")));
}

TEST_F(X11Shortcut, SecondTapWithinHalfASecondLatches) {
    startMonitor(QStringLiteral("Fn"));

    // The helper pumps only 60 ms after each command, so the second tap falls within half a second
    // of the first as long as xdotool itself starts quickly.
    xdotool(QStringLiteral("key Control_R"));
    xdotool(QStringLiteral("keydown Control_R"));
    xdotool(QStringLiteral("keyup Control_R"));
    // The first tap gives press and release. The second gives a press alone: it latches, so
    // letting go of the key ends nothing.
    EXPECT_EQ(takeCalls(), (QStringList{"press", "release", "press"}));
    EXPECT_TRUE(monitor_->latched());

    // Moves past the half second, so the next tap stands by itself. It ends the latched dictation
    // and starts no new one, hence a lone release.
    pump(600);
    xdotool(QStringLiteral("key Control_R"));
    EXPECT_EQ(takeCalls(), QStringList{"release"});
    EXPECT_FALSE(monitor_->latched());
}

// Another client holds the combination: the tap runs without it and says so; Escape works.
TEST_F(X11Shortcut, CombinationHeldByAnotherClientIsReported) {
    // The window's connection plays the other client; to the X server it is unrelated to the
    // tap's.
    Display* other = target_->display();
    const KeyCode k = XKeysymToKeycode(other, XStringToKeysym("k"));
    // Control and Mod1 are the ⌃ and ⌥ of the combination. A key grab belongs to one client, so
    // the tap's own attempt is refused while this one stands.
    XGrabKey(other, k, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    // The grab has to be in force before the tap tries for the same keys.
    XSync(other, False);

    startMonitor(QStringLiteral("⌃ ⌥ K"));
    ASSERT_TRUE(monitor_->tapStarted());
    EXPECT_TRUE(monitor_->combinationTaken());
    QObject::connect(monitor_.get(), &ParloCore::ShortcutMonitor::takenCombinationPressed,
                     [this] { calls_.append(QStringLiteral("taken")); });
    // Counts from here on, so the initial finding that the combination is taken is not included;
    // giving it back later makes exactly one change.
    int changes = 0;
    QObject::connect(monitor_.get(), &ParloCore::ShortcutMonitor::combinationTakenChanged,
                     [&changes] { ++changes; });

    xdotool(QStringLiteral("key ctrl+alt+k"));
    // No press or release is reported: a combination held elsewhere must not start a dictation.
    EXPECT_EQ(takeCalls(), QStringList{"taken"});
    // Escape is taken separately from the combination, so it has to be kept from the window even
    // now.
    escapeAccepted_ = true;
    tap_->setEscapeCancellable(true);
    pump(50);
    target_->takeEvents();
    xdotool(QStringLiteral("key Escape"));
    EXPECT_EQ(takeCalls(), QStringList{"escape"});
    EXPECT_FALSE(target_->takeEvents().contains(QStringLiteral("press Escape")));

    // Given back: the tap takes it at its next attempt.
    XUngrabKey(other, k, ControlMask | Mod1Mask, DefaultRootWindow(other));
    XSync(other, False);
    // One full interval guarantees that an attempt falls due, and the extra 300 ms leave it time
    // to finish.
    pump(int(Parlo::X11KeyboardTap::regrabInterval.count()) + 300);
    EXPECT_FALSE(monitor_->combinationTaken());
    EXPECT_EQ(changes, 1);
    xdotool(QStringLiteral("keydown ctrl+alt+k"));
    xdotool(QStringLiteral("keyup k"));
    xdotool(QStringLiteral("keyup alt+ctrl"));
    EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
}

// A combination changed to one another client holds is noticed too.
TEST_F(X11Shortcut, CombinationTakenLaterIsReported) {
    Display* other = target_->display();
    const KeyCode j = XKeysymToKeycode(other, XStringToKeysym("j"));
    XGrabKey(other, j, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    startMonitor(QStringLiteral("⌃ ⌥ K"));
    // K is free, so the tap starts without a conflict and the change to J below is what brings
    // one.
    EXPECT_FALSE(monitor_->combinationTaken());
    tap_->setCombination(QStringLiteral("⌃ ⌥ J"));
    // Read without pumping: setCombination() must have tried the grab by the time it returns.
    EXPECT_TRUE(monitor_->combinationTaken());
    XUngrabKey(other, j, ControlMask | Mod1Mask, DefaultRootWindow(other));
    XSync(other, False);
}

// Recorded in Parlo's window and seen by either tap, a key has the same name on every layout.
TEST_F(X11Shortcut, RecorderAndTapsNameKeysAlikeOnEveryLayout) {
    // Positions on the keyboard as evdev codes, not characters: KEY_Y types z on a German layout.
    const unsigned codes[] = {KEY_1,     KEY_2,   KEY_0,     KEY_MINUS,     KEY_EQUAL,
                              KEY_COMMA, KEY_DOT, KEY_SLASH, KEY_SEMICOLON, KEY_LEFTBRACE,
                              KEY_GRAVE, KEY_A,   KEY_Q,     KEY_Y,         KEY_Z,
                              KEY_M,     KEY_F1,  KEY_F5,    KEY_SPACE};
    const struct {
        const char* layout;
        // Some names to expect, by evdev code.
        std::vector<std::pair<unsigned, const char*>> names;
    } layouts[] = {
        {"us", {{KEY_1, "⌃ 1"}, {KEY_Y, "⌃ Y"}, {KEY_SLASH, "⌃ /"}, {KEY_F5, "⌃ F5"}}},
        {"de", {{KEY_Y, "⌃ Z"}, {KEY_MINUS, "⌃ SS"}, {KEY_EQUAL, "⌃ ´"}, {KEY_SPACE, "⌃ Space"}}},
        {"fr", {{KEY_1, "⌃ &"}, {KEY_Q, "⌃ A"}, {KEY_M, "⌃ ,"}, {KEY_2, "⌃ É"}}},
    };
    // While the layouts change, code that opens the default display has to find the private
    // server; the old value is put back at the end.
    const QByteArray previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", server_->displayName());
    Display* display = target_->display();
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.layout);
        run(QStringLiteral("setxkbmap"), QString::fromLatin1(layout.layout));
        // One layout is what the server really uses, the other what the name stands for; they
        // differ when the server ignores setxkbmap.
        const Parlo::KeyboardLayout onServer = Parlo::KeyboardLayout::fromDisplay(display);
        const std::optional<Parlo::KeyboardLayout> byName =
            Parlo::KeyboardLayout::fromNames({.layout = layout.layout});
        ASSERT_TRUE(byName);
        // Some Xvfb builds keep their keymap whatever setxkbmap asks; the taps must agree with
        // the recorder on whatever layout the server has, and the named layout is checked
        // through xkbcommon, which is what the evdev tap reads without an X server.
        const bool switched = onServer.characters(KEY_Y + 8) == byName->characters(KEY_Y + 8);
        if (!switched)
            std::cerr << "the X server kept its layout instead of " << layout.layout << "\n";
        for (const auto& [code, name] : layout.names) {
            const unsigned keycode = code + Parlo::EvdevKeyMap::xkbKeycodeOffset;
            // The key and keysym come from the server, which may have kept another layout, while
            // the expected name belongs to byName. The name therefore has to follow from the scan
            // code and the layout passed in.
            const std::optional<ParloCore::KeyEvent> named =
                Parlo::keyEventFromQt(qtKeyEvent(display, keycode, false), &*byName);
            ASSERT_TRUE(named);
            EXPECT_EQ(ParloCore::comboString(*named), QString::fromUtf8(name)) << code;
        }
        // Read again for each layout, since the keymap has just changed.
        Parlo::X11KeyMap keyMap;
        keyMap.load(display);
        Parlo::X11KeyboardTap x11Tap(server_->displayName());
        // No keys are played to this tap. The handler is a placeholder, and keyEvent() is called
        // directly below.
        ASSERT_TRUE(x11Tap.start([](auto, const auto&) { return false; }));
        // Not started, so the test needs no access to a keyboard device; just its naming of keys
        // is used.
        Parlo::EvdevKeyboardTap evdevTap;
        for (const unsigned code : codes) {
            const unsigned keycode = code + Parlo::EvdevKeyMap::xkbKeycodeOffset;
            // With a kept layout the two would rightly differ, so they are compared only after a
            // real switch.
            if (switched) {
                EXPECT_EQ(byName->characters(keycode), onServer.characters(keycode)) << code;
            }
            for (const bool shift : {false, true}) {
                SCOPED_TRACE(testing::Message() << "code " << code << (shift ? " shifted" : ""));
                const KeyModel::Flags flags =
                    KeyModel::controlFlag | (shift ? KeyModel::shiftFlag : 0);
                const QKeyEvent typed = qtKeyEvent(display, keycode, shift);
                // Named with the server's own layout, as the event was built from it; this name is
                // the reference for both taps.
                const std::optional<ParloCore::KeyEvent> recordedEvent =
                    Parlo::keyEventFromQt(typed, &onServer);
                ASSERT_TRUE(recordedEvent);
                const std::optional<QString> recorded = ParloCore::comboString(*recordedEvent);
                ASSERT_TRUE(recorded);
                // Shift+/ types ? on a us layout, but the name has to go by the key and not by
                // what Shift makes of it.
                EXPECT_FALSE(recorded->endsWith(u'?')) << recorded->toStdString();

                // The way back from the name to a key: it must lead to the same keycode and
                // modifiers, or the tap would grab another key than the one recorded.
                const std::optional<Parlo::X11KeyMap::Combination> grabbed =
                    keyMap.combination(*recorded);
                ASSERT_TRUE(grabbed) << recorded->toStdString();
                EXPECT_EQ(grabbed->keycode, keycode) << recorded->toStdString();
                EXPECT_EQ(grabbed->modifiers, ControlMask | (shift ? ShiftMask : 0u));
                // The X11 tap gets the X keycode and the evdev tap the raw code, for KEY_1 that is
                // 10 and 2. Both must arrive at the recorded name, so a shortcut recorded in the
                // window works with either.
                const auto x11Event =
                    x11Tap.keyEvent(KeyModel::keyDown, {keyMap.keyCode(keycode), flags, keycode});
                ASSERT_TRUE(x11Event);
                EXPECT_EQ(ParloCore::comboString(*x11Event), recorded);
                const auto evdevEvent = evdevTap.keyEvent(
                    KeyModel::keyDown, {Parlo::EvdevKeyMap::keyCode(code), flags, code});
                ASSERT_TRUE(evdevEvent);
                EXPECT_EQ(ParloCore::comboString(*evdevEvent), recorded);
            }
        }
    }
    // The tests after this one use the same server and expect its us layout, for example for the
    // digit 1.
    run(QStringLiteral("setxkbmap"), QStringLiteral("us"));
    qputenv("DISPLAY", previousDisplay);
}

// Ctrl+Shift+1 recorded as "⌃ ⇧ 1" starts a dictation.
TEST_F(X11Shortcut, ShiftedDigitCombinationFires) {
    // With Shift the 1 key types an exclamation mark on this layout, so the tap has to match the
    // key together with Shift and not the character.
    startMonitor(QStringLiteral("⌃ ⇧ 1"));
    EXPECT_FALSE(monitor_->combinationTaken());
    xdotool(QStringLiteral("keydown ctrl+shift+1"));
    xdotool(QStringLiteral("keyup 1"));
    xdotool(QStringLiteral("keyup shift+ctrl"));
    EXPECT_EQ(takeCalls(), (QStringList{"press", "release"}));
}

// With Right Ctrl (Fn) held, Escape is a plain Escape; with Left Ctrl it is Ctrl+Escape.
TEST_F(X11Shortcut, EscapeWhileRightControlIsHeldIsPlainEscape) {
    startMonitor(QStringLiteral("Fn"));
    escapeAccepted_ = true;
    tap_->setEscapeCancellable(true);
    pump(50);
    target_->takeEvents();
    for (const char* control : {"Control_R", "Control_L"}) {
        fakeKey(control, true);
        fakeKey("Escape", true);
        fakeKey("Escape", false);
        fakeKey(control, false);
        const QStringList calls = std::string(control) == "Control_R"
                                      ? QStringList{"press", "escape", "release"}
                                      : QStringList();
        EXPECT_EQ(takeCalls(), calls) << control;
        // At once, Control released first: swallowed or replayed, no key stays down.
        pump(600); // a second tap of Right Ctrl sooner would latch
        const QString key = QLatin1String(control);
        fakeKeysAtOnce({"+" + key, "+Escape", "-" + key, "-Escape"});
        EXPECT_EQ(takeCalls(), calls) << control;
        const QStringList events = target_->takeEvents();
        EXPECT_EQ(events.count("release " + key), 2) << events.join(", ").toStdString();
        EXPECT_EQ(events.count(QStringLiteral("release Escape")), 2);
        pump(600);
    }
}

} // namespace
} // namespace ParloTesting
