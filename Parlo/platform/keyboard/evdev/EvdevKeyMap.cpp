#include "EvdevKeyMap.h"

#include <linux/input-event-codes.h>

namespace Parlo {

namespace KeyModel = ParloCore::KeyModel;
namespace Key = KeyModel::Key;

namespace {

struct CodeKey {
    unsigned code;
    KeyModel::KeyCode keyCode;
    char character;
};

constexpr CodeKey codeKeys[] = {
    {KEY_A, Key::a, 'a'},
    {KEY_B, Key::b, 'b'},
    {KEY_C, Key::c, 'c'},
    {KEY_D, Key::d, 'd'},
    {KEY_E, Key::e, 'e'},
    {KEY_F, Key::f, 'f'},
    {KEY_G, Key::g, 'g'},
    {KEY_H, Key::h, 'h'},
    {KEY_I, Key::i, 'i'},
    {KEY_J, Key::j, 'j'},
    {KEY_K, Key::k, 'k'},
    {KEY_L, Key::l, 'l'},
    {KEY_M, Key::m, 'm'},
    {KEY_N, Key::n, 'n'},
    {KEY_O, Key::o, 'o'},
    {KEY_P, Key::p, 'p'},
    {KEY_Q, Key::q, 'q'},
    {KEY_R, Key::r, 'r'},
    {KEY_S, Key::s, 's'},
    {KEY_T, Key::t, 't'},
    {KEY_U, Key::u, 'u'},
    {KEY_V, Key::v, 'v'},
    {KEY_W, Key::w, 'w'},
    {KEY_X, Key::x, 'x'},
    {KEY_Y, Key::y, 'y'},
    {KEY_Z, Key::z, 'z'},
    {KEY_0, Key::zero, '0'},
    {KEY_1, Key::one, '1'},
    {KEY_2, Key::two, '2'},
    {KEY_3, Key::three, '3'},
    {KEY_4, Key::four, '4'},
    {KEY_5, Key::five, '5'},
    {KEY_6, Key::six, '6'},
    {KEY_7, Key::seven, '7'},
    {KEY_8, Key::eight, '8'},
    {KEY_9, Key::nine, '9'},
    {KEY_EQUAL, Key::equal, '='},
    {KEY_MINUS, Key::minus, '-'},
    {KEY_RIGHTBRACE, Key::rightBracket, ']'},
    {KEY_LEFTBRACE, Key::leftBracket, '['},
    {KEY_APOSTROPHE, Key::quote, '\''},
    {KEY_SEMICOLON, Key::semicolon, ';'},
    {KEY_BACKSLASH, Key::backslash, '\\'},
    {KEY_COMMA, Key::comma, ','},
    {KEY_SLASH, Key::slash, '/'},
    {KEY_DOT, Key::period, '.'},
    {KEY_GRAVE, Key::grave, '`'},
    {KEY_ENTER, Key::returnKey, '\r'},
    {KEY_KPENTER, Key::returnKey, '\r'},
    {KEY_TAB, Key::tab, '\t'},
    {KEY_SPACE, Key::space, ' '},
    {KEY_BACKSPACE, Key::deleteKey, '\b'},
    {KEY_ESC, Key::escape, '\x1b'},
    {KEY_RIGHTMETA, Key::rightCommand, 0},
    {KEY_LEFTMETA, Key::command, 0},
    {KEY_LEFTSHIFT, Key::shift, 0},
    {KEY_CAPSLOCK, Key::capsLock, 0},
    {KEY_LEFTALT, Key::option, 0},
    {KEY_LEFTCTRL, Key::control, 0},
    {KEY_RIGHTSHIFT, Key::rightShift, 0},
    {KEY_RIGHTALT, Key::rightOption, 0},
    {KEY_RIGHTCTRL, Key::function, 0},
    {KEY_FN, Key::function, 0},
    {KEY_F1, Key::f1, 0},
    {KEY_F2, Key::f2, 0},
    {KEY_F3, Key::f3, 0},
    {KEY_F4, Key::f4, 0},
    {KEY_F5, Key::f5, 0},
    {KEY_F6, Key::f6, 0},
    {KEY_F7, Key::f7, 0},
    {KEY_F8, Key::f8, 0},
    {KEY_F9, Key::f9, 0},
    {KEY_F10, Key::f10, 0},
    {KEY_F11, Key::f11, 0},
    {KEY_F12, Key::f12, 0},
    {KEY_HOME, Key::home, 0},
    {KEY_END, Key::end, 0},
    {KEY_PAGEUP, Key::pageUp, 0},
    {KEY_PAGEDOWN, Key::pageDown, 0},
    {KEY_DELETE, Key::forwardDelete, 0},
    {KEY_LEFT, Key::left, 0},
    {KEY_RIGHT, Key::right, 0},
    {KEY_DOWN, Key::down, 0},
    {KEY_UP, Key::up, 0},
};

const CodeKey* find(unsigned code) {
    for (const CodeKey& entry : codeKeys)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

} // namespace

KeyModel::KeyCode EvdevKeyMap::keyCode(unsigned code) {
    const CodeKey* entry = find(code);
    return entry ? entry->keyCode : Key::unknown;
}

KeyModel::Flags EvdevKeyMap::modifierFlag(unsigned code) {
    switch (code) {
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
        return KeyModel::shiftFlag;
    case KEY_LEFTCTRL:
        return KeyModel::controlFlag;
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
    default:
        return 0;
    }
}

std::optional<QString> EvdevKeyMap::characters(unsigned code) {
    const CodeKey* entry = find(code);
    if (!entry || entry->character == 0)
        return std::nullopt;
    return QString(QLatin1Char(entry->character));
}

} // namespace Parlo
