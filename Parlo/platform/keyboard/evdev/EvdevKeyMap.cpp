/*
 * Answers two separate questions about an evdev code: which model key it is, from a table, and
 * which modifier flag it contributes, from a switch. EvdevKeyboard uses both for each key event: a
 * non-zero flag makes it a modifier change, zero makes it a plain key down or up. A new modifier
 * key therefore needs an entry in both places.
 */
#include "EvdevKeyMap.h"

#include <linux/input-event-codes.h>

namespace Parlo {

namespace KeyModel = ParloCore::KeyModel;
namespace Key = KeyModel::Key;

namespace {

struct CodeKey {
    unsigned code;
    KeyModel::KeyCode keyCode;
};

// Several codes may share one model key: both Enter keys become `returnKey`, and Right Ctrl and
// KEY_FN both become `function`. Backspace is `deleteKey`, while KEY_DELETE is `forwardDelete`.
constexpr CodeKey codeKeys[] = {
    {KEY_A, Key::a},
    {KEY_B, Key::b},
    {KEY_C, Key::c},
    {KEY_D, Key::d},
    {KEY_E, Key::e},
    {KEY_F, Key::f},
    {KEY_G, Key::g},
    {KEY_H, Key::h},
    {KEY_I, Key::i},
    {KEY_J, Key::j},
    {KEY_K, Key::k},
    {KEY_L, Key::l},
    {KEY_M, Key::m},
    {KEY_N, Key::n},
    {KEY_O, Key::o},
    {KEY_P, Key::p},
    {KEY_Q, Key::q},
    {KEY_R, Key::r},
    {KEY_S, Key::s},
    {KEY_T, Key::t},
    {KEY_U, Key::u},
    {KEY_V, Key::v},
    {KEY_W, Key::w},
    {KEY_X, Key::x},
    {KEY_Y, Key::y},
    {KEY_Z, Key::z},
    {KEY_0, Key::zero},
    {KEY_1, Key::one},
    {KEY_2, Key::two},
    {KEY_3, Key::three},
    {KEY_4, Key::four},
    {KEY_5, Key::five},
    {KEY_6, Key::six},
    {KEY_7, Key::seven},
    {KEY_8, Key::eight},
    {KEY_9, Key::nine},
    {KEY_EQUAL, Key::equal},
    {KEY_MINUS, Key::minus},
    {KEY_RIGHTBRACE, Key::rightBracket},
    {KEY_LEFTBRACE, Key::leftBracket},
    {KEY_APOSTROPHE, Key::quote},
    {KEY_SEMICOLON, Key::semicolon},
    {KEY_BACKSLASH, Key::backslash},
    {KEY_COMMA, Key::comma},
    {KEY_SLASH, Key::slash},
    {KEY_DOT, Key::period},
    {KEY_GRAVE, Key::grave},
    {KEY_ENTER, Key::returnKey},
    {KEY_KPENTER, Key::returnKey},
    {KEY_TAB, Key::tab},
    {KEY_SPACE, Key::space},
    {KEY_BACKSPACE, Key::deleteKey},
    {KEY_ESC, Key::escape},
    {KEY_RIGHTMETA, Key::rightCommand},
    {KEY_LEFTMETA, Key::command},
    {KEY_LEFTSHIFT, Key::shift},
    {KEY_CAPSLOCK, Key::capsLock},
    {KEY_LEFTALT, Key::option},
    {KEY_LEFTCTRL, Key::control},
    {KEY_RIGHTSHIFT, Key::rightShift},
    {KEY_RIGHTALT, Key::rightOption},
    {KEY_RIGHTCTRL, Key::function},
    {KEY_FN, Key::function},
    {KEY_F1, Key::f1},
    {KEY_F2, Key::f2},
    {KEY_F3, Key::f3},
    {KEY_F4, Key::f4},
    {KEY_F5, Key::f5},
    {KEY_F6, Key::f6},
    {KEY_F7, Key::f7},
    {KEY_F8, Key::f8},
    {KEY_F9, Key::f9},
    {KEY_F10, Key::f10},
    {KEY_F11, Key::f11},
    {KEY_F12, Key::f12},
    {KEY_HOME, Key::home},
    {KEY_END, Key::end},
    {KEY_PAGEUP, Key::pageUp},
    {KEY_PAGEDOWN, Key::pageDown},
    {KEY_DELETE, Key::forwardDelete},
    {KEY_LEFT, Key::left},
    {KEY_RIGHT, Key::right},
    {KEY_DOWN, Key::down},
    {KEY_UP, Key::up},
};

// The first match wins, so a code listed twice would use its earlier entry.
const CodeKey* find(unsigned code) {
    for (const CodeKey& entry : codeKeys)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

} // namespace

KeyModel::KeyCode EvdevKeyMap::keyCode(unsigned code) {
    const CodeKey* entry = find(code);
    // Unknown is a normal answer, for example for keypad digits. The event still reaches the
    // handler with its native code, from which the layout can find the characters.
    return entry ? entry->keyCode : Key::unknown;
}

KeyModel::Flags EvdevKeyMap::modifierFlag(unsigned code) {
    switch (code) {
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
        return KeyModel::shiftFlag;
    case KEY_LEFTCTRL:
        return KeyModel::controlFlag;
    // Right Ctrl contributes control as well as Fn, whereas KEY_FN contributes Fn alone.
    case KEY_RIGHTCTRL:
        return KeyModel::controlFlag | KeyModel::secondaryFnFlag;
    case KEY_FN:
        return KeyModel::secondaryFnFlag;
    case KEY_LEFTALT:
    case KEY_RIGHTALT:
        return KeyModel::optionFlag;
    case KEY_LEFTMETA:
    case KEY_RIGHTMETA:
        return KeyModel::commandFlag;
    // Caps Lock ends here although the table names it, so it is reported as a plain key down and
    // up.
    default:
        return 0;
    }
}

} // namespace Parlo
