/*
 * Checks how Qt key events become the app's own key events and how a monitor hands those to an
 * installed handler. A press of an ordinary key becomes a key-down that can be written as a
 * combination string, a modifier key becomes a change of flags, and the release of an ordinary key
 * gives nothing. The monitor test sends events through QCoreApplication, as Qt itself does.
 */
#include "Parlo/shortcut/ApplicationKeyMonitor.h"
#include "Parlo/shortcut/QtKeyTranslation.h"
#include "ParloCore/shortcut/ComboString.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace KeyModel = ParloCore::KeyModel;
namespace Key = KeyModel::Key;

namespace {

// The keysym travels as the native virtual key. It is what tells right Ctrl from left, since Qt
// reports Key_Control for both.
QKeyEvent keyEvent(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                   quint32 keysym = 0) {
    return QKeyEvent(type, key, modifiers, 0, keysym, 0);
}

TEST(KeyTranslationTest, keyDownsBecomeCombinationStrings) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        KeyModel::KeyCode keyCode;
        std::optional<QString> combo;
    };
    // Shift alone, or no modifier, makes no combination. A key without a label shows as "?":
    // Escape still keeps its own key code, while F5 comes through as unknown.
    const Case cases[] = {
        {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, Key::space, "⌃ ⌥ Space"},
        {Qt::Key_K, Qt::ShiftModifier | Qt::MetaModifier, Key::k, "⇧ ⌘ K"},
        {Qt::Key_Return, Qt::ControlModifier, Key::returnKey, "⌃ Return"},
        {Qt::Key_Tab, Qt::AltModifier, Key::tab, "⌥ Tab"},
        {Qt::Key_Backspace, Qt::MetaModifier, Key::deleteKey, "⌘ Delete"},
        {Qt::Key_Escape, Qt::MetaModifier, Key::escape, "⌘ ?"},
        {Qt::Key_7, Qt::ControlModifier, Key::seven, "⌃ 7"},
        {Qt::Key_F5, Qt::ControlModifier, Key::unknown, "⌃ ?"},
        {Qt::Key_A, Qt::ShiftModifier, Key::a, std::nullopt},
        {Qt::Key_A, Qt::NoModifier, Key::a, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ParloCore::KeyEvent> event =
            Parlo::keyEventFromQt(keyEvent(QEvent::KeyPress, c.key, c.modifiers));
        // Ends the test on an empty result, because the lines below dereference it.
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->type, KeyModel::keyDown);
        EXPECT_EQ(event->keyCode, c.keyCode) << c.key;
        EXPECT_EQ(ParloCore::comboString(*event), c.combo) << c.key;
    }
}

TEST(KeyTranslationTest, modifierKeysChangeFlagsAndRightCtrlIsFn) {
    struct Case {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 keysym;
        KeyModel::KeyCode keyCode;
        KeyModel::Flags flags;
    };
    const KeyModel::Flags fnDown = KeyModel::controlFlag | KeyModel::secondaryFnFlag;
    // Qt's modifiers may or may not count the key that is changing, so the result must not depend
    // on that: right Ctrl (keysym 0xffe4) gives fnDown with or without ControlModifier, and 0 on
    // release although ControlModifier is still set. Other held modifiers are kept, as with Shift
    // pressed while Alt is down.
    const Case cases[] = {
        {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 0xffe4, Key::function, fnDown},
        {QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 0xffe4, Key::function, fnDown},
        {QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, 0xffe4, Key::function, 0},
        {QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, 0xffe3, Key::control,
         KeyModel::controlFlag},
        {QEvent::KeyPress, Qt::Key_Shift, Qt::AltModifier, 0xffe1, Key::shift,
         KeyModel::shiftFlag | KeyModel::optionFlag},
        {QEvent::KeyPress, Qt::Key_Super_L, Qt::NoModifier, 0xffeb, Key::command,
         KeyModel::commandFlag},
        {QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, 0xffe9, Key::option, 0},
    };
    for (const Case& c : cases) {
        const std::optional<ParloCore::KeyEvent> event =
            Parlo::keyEventFromQt(keyEvent(c.type, c.key, c.modifiers, c.keysym));
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->type, KeyModel::flagsChanged);
        EXPECT_EQ(event->keyCode, c.keyCode);
        EXPECT_EQ(event->flags, c.flags) << c.key;
    }
    EXPECT_FALSE(
        Parlo::keyEventFromQt(keyEvent(QEvent::KeyRelease, Qt::Key_K, Qt::ControlModifier)));
}

TEST(KeyTranslationTest, monitorSeesEachWindowKeyOnceAndSwallowsOnRequest) {
    Parlo::ApplicationKeyMonitor monitor;
    QWindow window;
    QObject item;
    int seen = 0;
    // Returning true swallows the event, which sendEvent then reports as handled.
    const int token = monitor.install([&](const ParloCore::KeyEvent&) {
        ++seen;
        return true;
    });
    QKeyEvent press = keyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QKeyEvent again = keyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(&window, &press));
    // Qt Quick passes a key on from the window to an item, so one press can reach the application
    // twice. The copy sent to the plain object must not be counted.
    QCoreApplication::sendEvent(&item, &again);
    EXPECT_EQ(seen, 1);
    monitor.remove(token);
    QKeyEvent later = keyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::sendEvent(&window, &later);
    EXPECT_EQ(seen, 1);
}

} // namespace
