/*
 * Checks the translation of kernel key codes, then drives a keyboard with queued events from a
 * fake device and looks at two results: which shortcut callbacks ran and which keys reached the
 * twin. An event goes from the device through readEvents to the handler, where a real
 * ShortcutMonitor gives the verdict that lets the key pass or swallows it. The logs are not
 * cleared between plays, so a later expectation in a test also contains the earlier calls and
 * keys.
 */
#include "FakeEvdevDevice.h"

#include "Parlo/platform/keyboard/KeyboardLayout.h"
#include "Parlo/platform/keyboard/evdev/EvdevKeyMap.h"
#include "Parlo/platform/keyboard/evdev/EvdevKeyboard.h"
#include "Parlo/platform/keyboard/evdev/EvdevKeyboardTap.h"
#include "ParloCore/shortcut/ShortcutMonitor.h"
#include "fakes/ManualClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ParloTesting {
namespace {

namespace KeyModel = ParloCore::KeyModel;
namespace Key = KeyModel::Key;

struct CodeCase {
    unsigned code;
    KeyModel::KeyCode keyCode;
    KeyModel::Flags modifierFlag;
    // The key's name on the US layout.
    std::optional<const char*> characters;
};

// Right Ctrl maps to the same key as Fn but carries the Control flag as well, which the Escape
// tests below build on. Volume Up stands for a code without a counterpart: unknown key, no flag,
// no name.
const CodeCase codeCases[] = {
    {KEY_FN, Key::function, KeyModel::secondaryFnFlag, std::nullopt},
    {KEY_RIGHTCTRL, Key::function, KeyModel::secondaryFnFlag | KeyModel::controlFlag, std::nullopt},
    {KEY_LEFTCTRL, Key::control, KeyModel::controlFlag, std::nullopt},
    {KEY_LEFTALT, Key::option, KeyModel::optionFlag, std::nullopt},
    {KEY_RIGHTALT, Key::rightOption, KeyModel::optionFlag, std::nullopt},
    {KEY_LEFTMETA, Key::command, KeyModel::commandFlag, std::nullopt},
    {KEY_RIGHTSHIFT, Key::rightShift, KeyModel::shiftFlag, std::nullopt},
    {KEY_ESC, Key::escape, 0, std::nullopt},
    {KEY_ENTER, Key::returnKey, 0, std::nullopt},
    {KEY_TAB, Key::tab, 0, std::nullopt},
    {KEY_SPACE, Key::space, 0, " "},
    {KEY_BACKSPACE, Key::deleteKey, 0, std::nullopt},
    {KEY_K, Key::k, 0, "k"},
    {KEY_A, Key::a, 0, "a"},
    {KEY_5, Key::five, 0, "5"},
    {KEY_SLASH, Key::slash, 0, "/"},
    {KEY_F5, Key::f5, 0, "F5"},
    {KEY_VOLUMEUP, Key::unknown, 0, std::nullopt},
};

TEST(EvdevKeyMap, TranslatesCodesIntoTheKeyModel) {
    const std::optional<Parlo::KeyboardLayout> us =
        Parlo::KeyboardLayout::fromNames({.layout = "us"});
    ASSERT_TRUE(us);
    for (const CodeCase& c : codeCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Parlo::EvdevKeyMap::keyCode(c.code), c.keyCode);
        EXPECT_EQ(Parlo::EvdevKeyMap::modifierFlag(c.code), c.modifierFlag);
        const std::optional<QString> characters =
            us->characters(c.code + Parlo::EvdevKeyMap::xkbKeycodeOffset);
        EXPECT_EQ(characters.has_value(), c.characters.has_value());
        // The line above has already failed if just one side has a name; this guard keeps the
        // empty one from being dereferenced.
        if (characters && c.characters) {
            EXPECT_EQ(*characters, QString::fromLatin1(*c.characters));
        }
    }
}

// One keyboard under the evdev tap, its verdicts given by a real monitor.
class EvdevKeyboardSequence : public testing::Test {
protected:
    // The monitor is never started: that would take this machine's real keyboards.
    Parlo::EvdevKeyboard& keyboard() {
        // Built on first use, because the keyboard decides about the grab while it is constructed:
        // a test has to fill initiallyDown_ before its first play. The keyboard owns the device,
        // and device_ merely points to it.
        if (!keyboard_) {
            auto device = std::make_unique<FakeEvdevDevice>();
            device_ = device.get();
            device_->down = initiallyDown_;
            keyboard_ =
                std::make_unique<Parlo::EvdevKeyboard>(std::move(device), &handler_, &held_);
        }
        return *keyboard_;
    }

    // Values are the kernel's: 1 is a press, 0 a release, 2 an auto-repeat. The whole list is
    // queued before a single read, with no time stamps.
    void play(std::initializer_list<std::pair<unsigned, int>> keys) {
        keyboard();
        for (const auto& [code, value] : keys)
            device_->queueKey(code, value);
        keyboard_->readEvents();
    }

    // Keys stamped with their kernel time in milliseconds.
    struct TimedKey {
        unsigned code;
        int value;
        int milliseconds;
    };
    void playTimed(std::initializer_list<TimedKey> keys) {
        keyboard();
        // A timeval takes seconds and microseconds: 1600 ms becomes 1 s and 600000 µs.
        for (const TimedKey& key : keys)
            device_->queueKey(key.code, key.value,
                              {key.milliseconds / 1000, (key.milliseconds % 1000) * 1000});
        keyboard_->readEvents();
    }

    // The key events the twin received, as "code:value".
    QStringList forwardedKeys() const {
        QStringList keys;
        for (const input_event& event : device_->forwarded)
            if (event.type == EV_KEY)
                keys.append(QStringLiteral("%1:%2").arg(event.code).arg(event.value));
        return keys;
    }

    QString combo_ = QStringLiteral("Fn");
    QStringList calls_;
    std::set<unsigned> initiallyDown_;
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    // The combination is read through the first lambda, so a test sets combo_ before it plays
    // keys. Returning true from the third callback means the Escape was accepted.
    ParloCore::ShortcutMonitor monitor_{[this] { return combo_; },
                                        [this] { calls_.append(QStringLiteral("press")); },
                                        [this] { calls_.append(QStringLiteral("release")); },
                                        [this] {
                                            calls_.append(QStringLiteral("escape"));
                                            return true;
                                        },
                                        std::make_unique<Parlo::EvdevKeyboardTap>(),
                                        clock_};
    ParloCore::KeyboardTap::Handler handler_ = [this](KeyModel::EventType type,
                                                      const ParloCore::TapEvent& event) {
        return monitor_.handleEvent(type, event);
    };
    // The keyboard is given the addresses of handler_ and held_, so both are declared before
    // keyboard_ and outlive it.
    Parlo::EvdevKeyState held_;
    FakeEvdevDevice* device_ = nullptr;
    std::unique_ptr<Parlo::EvdevKeyboard> keyboard_;
};

TEST_F(EvdevKeyboardSequence, CombinationKeyIsSwallowedModifiersPass) {
    combo_ = QStringLiteral("⌥ ⌘ K");
    clock_->advance(std::chrono::seconds(1));
    play({{KEY_LEFTALT, 1}, {KEY_LEFTMETA, 1}, {KEY_K, 1}, {KEY_K, 2}, {KEY_K, 2}});
    EXPECT_EQ(calls_, QStringList{"press"});
    // K stays down while its modifiers go up: its next repeat and its release are still swallowed,
    // and the shortcut is released once. The last K press comes without modifiers and passes as an
    // ordinary key.
    play({{KEY_LEFTMETA, 0}, {KEY_LEFTALT, 0}, {KEY_K, 2}, {KEY_K, 0}, {KEY_K, 1}, {KEY_K, 0}});
    EXPECT_EQ(calls_, (QStringList{"press", "release"}));
    // 56 is Left Alt, 125 Left Meta and 37 K. The two plays hold 5 and 6 keys, each queued with
    // its own report, which makes the 11 reports counted below.
    EXPECT_EQ(forwardedKeys(), (QStringList{"56:1", "125:1", "125:0", "56:0", "37:1", "37:0"}));
    // Every report is passed on, also around swallowed keys.
    EXPECT_EQ(std::count_if(device_->forwarded.begin(), device_->forwarded.end(),
                            [](const input_event& event) { return event.type == EV_SYN; }),
              11);
}

TEST_F(EvdevKeyboardSequence, RightControlAndFnAreTheFnKeyAndPass) {
    play({{KEY_RIGHTCTRL, 1}, {KEY_RIGHTCTRL, 0}, {KEY_FN, 1}});
    EXPECT_EQ(calls_, (QStringList{"press", "release", "press"}));
    EXPECT_EQ(forwardedKeys(), (QStringList{"97:1", "97:0", "464:1"}));
}

TEST_F(EvdevKeyboardSequence, AcceptedEscapeIsSwallowedDownAndUp) {
    // The first two Escapes are plain and reach the callback. The third comes with Shift held, so
    // it is left to the session as 1:1 and 1:0.
    play({{KEY_ESC, 1},
          {KEY_ESC, 0},
          {KEY_ESC, 1},
          {KEY_ESC, 0},
          {KEY_LEFTSHIFT, 1},
          {KEY_ESC, 1},
          {KEY_ESC, 0}});
    EXPECT_EQ(calls_, (QStringList{"escape", "escape"}));
    EXPECT_EQ(forwardedKeys(), (QStringList{"42:1", "1:1", "1:0"}));
}

// The Control that Right Ctrl (Fn) brings does not make an Escape a Ctrl+Escape; Left Ctrl does.
TEST_F(EvdevKeyboardSequence, EscapeWhileRightControlIsHeldIsPlainEscape) {
    play({{KEY_RIGHTCTRL, 1}, {KEY_ESC, 1}, {KEY_ESC, 0}, {KEY_RIGHTCTRL, 0}});
    EXPECT_EQ(calls_, (QStringList{"press", "escape", "release"}));
    // The call list stays as it was: with Left Ctrl down the Escape is not ours and is forwarded.
    play({{KEY_LEFTCTRL, 1}, {KEY_ESC, 1}, {KEY_ESC, 0}, {KEY_LEFTCTRL, 0}});
    EXPECT_EQ(calls_, (QStringList{"press", "escape", "release"}));
    EXPECT_EQ(forwardedKeys(), (QStringList{"97:1", "97:0", "29:1", "1:1", "1:0", "29:0"}));
}

// Read in one go, as after a stall of the main thread: the kernel's times decide.
TEST_F(EvdevKeyboardSequence, HoldsAreTimedOnKernelTime) {
    // The manual clock does not move here, so the stamps alone can tell the holds apart. Holds of
    // 600 ms and 1000 ms, 100 ms apart, do not latch; below, a 100 ms tap with a new press 200 ms
    // later does.
    playTimed({{KEY_RIGHTCTRL, 1, 1000},
               {KEY_RIGHTCTRL, 0, 1600},
               {KEY_RIGHTCTRL, 1, 1700},
               {KEY_RIGHTCTRL, 0, 2700}});
    EXPECT_EQ(calls_, (QStringList{"press", "release", "press", "release"}));
    EXPECT_FALSE(monitor_.latched());
    playTimed({{KEY_RIGHTCTRL, 1, 5000}, {KEY_RIGHTCTRL, 0, 5100}, {KEY_RIGHTCTRL, 1, 5300}});
    EXPECT_TRUE(monitor_.latched());
}

TEST_F(EvdevKeyboardSequence, GrabsOnlyOnceEveryKeyIsUp) {
    initiallyDown_ = {KEY_ENTER};
    keyboard();
    EXPECT_FALSE(device_->grabbed);
    // Not ours yet: watched, the session already has them.
    play({{KEY_A, 1}, {KEY_A, 0}});
    EXPECT_FALSE(device_->grabbed);
    EXPECT_TRUE(device_->forwarded.empty());
    // The last held key goes up, and the grab follows. This release itself is not forwarded, since
    // the session received it from the device directly.
    play({{KEY_ENTER, 0}});
    EXPECT_TRUE(device_->grabbed);
    EXPECT_TRUE(forwardedKeys().isEmpty());
    play({{KEY_A, 1}, {KEY_A, 0}});
    EXPECT_EQ(forwardedKeys(), (QStringList{"30:1", "30:0"}));
    // The device goes with the keyboard, so device_ must not be used after this.
    keyboard_.reset();
}

TEST_F(EvdevKeyboardSequence, ReleasesTheGrabWhenDestroyed) {
    bool released = false;
    auto device = std::make_unique<FakeEvdevDevice>();
    // The device is destroyed together with the keyboard, so its own grabbed flag could not be
    // read afterwards; the hook writes to a local that outlives both.
    device->onUngrab = [&] { released = true; };
    {
        Parlo::EvdevKeyboard keyboard(std::move(device), &handler_, &held_);
        EXPECT_TRUE(keyboard.grabbed());
    }
    EXPECT_TRUE(released);
}

} // namespace
} // namespace ParloTesting
