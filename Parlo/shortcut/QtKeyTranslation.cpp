/*
 * Turns Qt key events into the key model the shortcut code works with. Modifier keys are
 * recognised first and become flagsChanged events on both press and release; other keys become
 * keyDown events on press, and their releases are dropped. Flags, key code and characters are
 * worked out separately, so a key without a known code can still carry its characters.
 */
#include "QtKeyTranslation.h"

#include "Parlo/platform/keyboard/KeyboardLayout.h"

#include <QKeyEvent>

namespace Parlo {

namespace {

namespace KeyModel = ParloCore::KeyModel;
namespace Key = KeyModel::Key;

// X keysyms Qt reports as the native virtual key of the right-hand modifiers.
constexpr quint32 keysymShiftR = 0xffe2;
constexpr quint32 keysymControlR = 0xffe4;
constexpr quint32 keysymAltR = 0xffea;
constexpr quint32 keysymSuperR = 0xffec;

// A modifier key's own code, with the flags that pressing it adds.
struct Modifier {
    KeyModel::KeyCode keyCode;
    KeyModel::Flags flag;
};

// Qt's Alt maps to option and Meta to command; other Qt modifiers, such as the keypad one, are
// ignored.
KeyModel::Flags flagsOf(Qt::KeyboardModifiers modifiers) {
    KeyModel::Flags flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= KeyModel::controlFlag;
    if (modifiers & Qt::AltModifier)
        flags |= KeyModel::optionFlag;
    if (modifiers & Qt::ShiftModifier)
        flags |= KeyModel::shiftFlag;
    if (modifiers & Qt::MetaModifier)
        flags |= KeyModel::commandFlag;
    return flags;
}

// Qt reports the same key for the left and right variants of a modifier, so the native keysym
// decides the side. An unrecognised keysym counts as the left key.
std::optional<Modifier> modifierOf(const QKeyEvent& event) {
    const quint32 keysym = event.nativeVirtualKey();
    switch (event.key()) {
    case Qt::Key_Shift:
        return Modifier{keysym == keysymShiftR ? Key::rightShift : Key::shift, KeyModel::shiftFlag};
    case Qt::Key_Control:
        // The right Control key stands in for the function key, and it carries the control flag as
        // well as the fn flag.
        if (keysym == keysymControlR)
            return Modifier{Key::function, KeyModel::controlFlag | KeyModel::secondaryFnFlag};
        return Modifier{Key::control, KeyModel::controlFlag};
    case Qt::Key_Alt:
        return Modifier{keysym == keysymAltR ? Key::rightOption : Key::option,
                        KeyModel::optionFlag};
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return Modifier{keysym == keysymSuperR || event.key() == Qt::Key_Super_R ? Key::rightCommand
                                                                                 : Key::command,
                        KeyModel::commandFlag};
    // Still treated as a modifier, so it yields a flagsChanged event that adds no flag instead of
    // a keyDown.
    case Qt::Key_AltGr:
        return Modifier{Key::unknown, 0};
    default:
        return std::nullopt;
    }
}

KeyModel::KeyCode keyCodeOf(int key) {
    // Indexed by distance from Qt::Key_A, so the order must stay alphabetical: Key_C gives index
    // 2, which is Key::c.
    static constexpr KeyModel::KeyCode letters[26] = {
        Key::a, Key::b, Key::c, Key::d, Key::e, Key::f, Key::g, Key::h, Key::i,
        Key::j, Key::k, Key::l, Key::m, Key::n, Key::o, Key::p, Key::q, Key::r,
        Key::s, Key::t, Key::u, Key::v, Key::w, Key::x, Key::y, Key::z};
    static constexpr KeyModel::KeyCode digits[10] = {Key::zero,  Key::one,  Key::two, Key::three,
                                                     Key::four,  Key::five, Key::six, Key::seven,
                                                     Key::eight, Key::nine};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return letters[key - Qt::Key_A];
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return digits[key - Qt::Key_0];
    switch (key) {
    case Qt::Key_Escape:
        return Key::escape;
    case Qt::Key_Return:
        return Key::returnKey;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; it is the same physical key.
    case Qt::Key_Backtab:
        return Key::tab;
    case Qt::Key_Space:
        return Key::space;
    case Qt::Key_Backspace:
        return Key::deleteKey;
    case Qt::Key_Delete:
        return Key::forwardDelete;
    case Qt::Key_Left:
        return Key::left;
    case Qt::Key_Right:
        return Key::right;
    case Qt::Key_Up:
        return Key::up;
    case Qt::Key_Down:
        return Key::down;
    default:
        return Key::unknown;
    }
}

// The character a key types without modifiers: letters in lower case. Keys Qt names by a
// code outside Unicode (function keys, arrows…) type nothing.
std::optional<QString> charactersOf(int key) {
    if (key == Qt::Key_Space)
        return QStringLiteral(" ");
    // Qt's codes for keys without a character start at Key_Escape, so this bound drops them before
    // the cast. Key_A, which is 0x41, passes and becomes "a".
    if (key <= Qt::Key_Space || key >= Qt::Key_Escape)
        return std::nullopt;
    const char32_t scalar = char32_t(key);
    return QString::fromUcs4(&scalar, 1).toLower();
}

} // namespace

std::optional<ParloCore::KeyEvent> keyEventFromQt(const QKeyEvent& event,
                                                  const KeyboardLayout* layout) {
    const bool press = event.type() == QEvent::KeyPress;
    if (!press && event.type() != QEvent::KeyRelease)
        return std::nullopt;
    // Checked before the release test below, because the release of a modifier must be reported
    // too.
    if (const std::optional<Modifier> modifier = modifierOf(event)) {
        // Whether event.modifiers() already includes the key itself can vary, so its flag is
        // removed here and added back only on press. With Control held, pressing Shift gives
        // control and shift; releasing Shift gives control alone.
        const KeyModel::Flags others =
            flagsOf(event.modifiers()) & ~(modifier->flag & KeyModel::shiftControlOptionCommand);
        return ParloCore::KeyEvent{KeyModel::flagsChanged, modifier->keyCode,
                                   press ? others | modifier->flag : others, std::nullopt};
    }
    if (!press)
        return std::nullopt;
    // The layout is asked by physical key, which needs a scan code; 0 means Qt has none, and the
    // character is then derived from Qt's key.
    const std::optional<QString> characters = layout && event.nativeScanCode() != 0
                                                  ? layout->characters(event.nativeScanCode())
                                                  : charactersOf(event.key());
    return ParloCore::KeyEvent{KeyModel::keyDown, keyCodeOf(event.key()),
                               flagsOf(event.modifiers()), characters};
}

} // namespace Parlo
