/*
 * Translates between X keycodes and the key model's codes, flags and characters. `load` reads the
 * display's layout once into a table indexed by keycode and works out which modifier bits stand
 * for Option, Command and the locks. The lookups use only those copies, so a changed layout shows
 * after the next `load`. In the other direction, `combination` turns a written shortcut into a
 * keycode and a modifier mask by searching the same table.
 */
#include "X11KeyMap.h"

#include "Parlo/platform/keyboard/KeyboardLayout.h"

#include <QStringList>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Parlo {

namespace KeyModel = ParloCore::KeyModel;
namespace Key = KeyModel::Key;

namespace {

// One keysym and the key it stands for. Several keysyms may share a key, as XK_Return and
// XK_KP_Enter do, and a keysym without a row is an unknown key.
struct KeysymKey {
    KeySym keysym;
    KeyModel::KeyCode keyCode;
};

// Keys by what they type on the active layout (letters by character) or by their role.
constexpr KeysymKey keysymKeys[] = {
    {XK_a, Key::a},
    {XK_b, Key::b},
    {XK_c, Key::c},
    {XK_d, Key::d},
    {XK_e, Key::e},
    {XK_f, Key::f},
    {XK_g, Key::g},
    {XK_h, Key::h},
    {XK_i, Key::i},
    {XK_j, Key::j},
    {XK_k, Key::k},
    {XK_l, Key::l},
    {XK_m, Key::m},
    {XK_n, Key::n},
    {XK_o, Key::o},
    {XK_p, Key::p},
    {XK_q, Key::q},
    {XK_r, Key::r},
    {XK_s, Key::s},
    {XK_t, Key::t},
    {XK_u, Key::u},
    {XK_v, Key::v},
    {XK_w, Key::w},
    {XK_x, Key::x},
    {XK_y, Key::y},
    {XK_z, Key::z},
    {XK_0, Key::zero},
    {XK_1, Key::one},
    {XK_2, Key::two},
    {XK_3, Key::three},
    {XK_4, Key::four},
    {XK_5, Key::five},
    {XK_6, Key::six},
    {XK_7, Key::seven},
    {XK_8, Key::eight},
    {XK_9, Key::nine},
    {XK_equal, Key::equal},
    {XK_minus, Key::minus},
    {XK_bracketright, Key::rightBracket},
    {XK_bracketleft, Key::leftBracket},
    {XK_apostrophe, Key::quote},
    {XK_semicolon, Key::semicolon},
    {XK_backslash, Key::backslash},
    {XK_comma, Key::comma},
    {XK_slash, Key::slash},
    {XK_period, Key::period},
    {XK_grave, Key::grave},
    {XK_Return, Key::returnKey},
    {XK_KP_Enter, Key::returnKey},
    {XK_Tab, Key::tab},
    {XK_ISO_Left_Tab, Key::tab},
    {XK_space, Key::space},
    {XK_BackSpace, Key::deleteKey},
    {XK_Escape, Key::escape},
    {XK_Super_R, Key::rightCommand},
    {XK_Super_L, Key::command},
    {XK_Shift_L, Key::shift},
    {XK_Caps_Lock, Key::capsLock},
    {XK_Alt_L, Key::option},
    {XK_Meta_L, Key::option},
    {XK_Control_L, Key::control},
    {XK_Shift_R, Key::rightShift},
    {XK_Alt_R, Key::rightOption},
    {XK_Meta_R, Key::rightOption},
    {XK_ISO_Level3_Shift, Key::rightOption},
    // Right Ctrl stands in for Fn, which X never reports.
    {XK_Control_R, Key::function},
    {XK_F1, Key::f1},
    {XK_F2, Key::f2},
    {XK_F3, Key::f3},
    {XK_F4, Key::f4},
    {XK_F5, Key::f5},
    {XK_F6, Key::f6},
    {XK_F7, Key::f7},
    {XK_F8, Key::f8},
    {XK_F9, Key::f9},
    {XK_F10, Key::f10},
    {XK_F11, Key::f11},
    {XK_F12, Key::f12},
    {XK_Home, Key::home},
    {XK_End, Key::end},
    {XK_Prior, Key::pageUp},
    {XK_Next, Key::pageDown},
    {XK_Delete, Key::forwardDelete},
    {XK_Left, Key::left},
    {XK_Right, Key::right},
    {XK_Down, Key::down},
    {XK_Up, Key::up},
};

// The table lists letters in lower case only, so A to Z are folded first: XK_Q becomes XK_q and
// gives `Key::q`. Capitals outside that range are not folded.
KeyModel::KeyCode keyCodeForKeysym(KeySym keysym) {
    const KeySym lower = keysym >= XK_A && keysym <= XK_Z ? keysym + (XK_a - XK_A) : keysym;
    for (const KeysymKey& entry : keysymKeys)
        if (entry.keysym == lower)
            return entry.keyCode;
    return Key::unknown;
}

// Left and right keys share a flag, except that Right Ctrl adds the Fn flag to the control flag.
// Zero means that the key is no modifier here, which is also the answer for Caps Lock.
KeyModel::Flags modifierFlagForKeysym(KeySym keysym) {
    switch (keysym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return KeyModel::shiftFlag;
    case XK_Control_L:
        return KeyModel::controlFlag;
    case XK_Control_R:
        return KeyModel::controlFlag | KeyModel::secondaryFnFlag;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift:
        return KeyModel::optionFlag;
    case XK_Super_L:
    case XK_Super_R:
        return KeyModel::commandFlag;
    default:
        return 0;
    }
}

// The bits depend on the server's modifier map; the result is 0 when no modifier carries the
// keysym.
unsigned maskForKeysym(Display* display, KeySym keysym) {
    return XkbKeysymToModifiers(display, keysym);
}

} // namespace

void X11KeyMap::load(Display* display) {
    // The loop below skips keycodes without a symbol, so entries of an earlier layout would
    // survive without this reset.
    entries_ = {};
    modifierKeycodes_.clear();
    const KeyboardLayout layout = KeyboardLayout::fromDisplay(display);
    for (unsigned keycode = 0; keycode < entries_.size(); ++keycode) {
        const KeySym keysym = layout.keysym(keycode);
        if (keysym == NoSymbol)
            continue;
        Entry& entry = entries_[keycode];
        entry.keysym = keysym;
        entry.keyCode = keyCodeForKeysym(keysym);
        entry.modifierFlag = modifierFlagForKeysym(keysym);
        entry.characters = KeyboardLayout::charactersOfKeysym(keysym);
        if (entry.modifierFlag)
            modifierKeycodes_.push_back(keycode);
    }
    // These search `entries_`, so they must follow the loop. Zero can stand for a missing key
    // because X keycodes start at 8.
    escape_ = keycodeForKeysym(XK_Escape).value_or(0);
    return_ = keycodeForKeysym(XK_Return).value_or(0);

    optionMask_ = maskForKeysym(display, XK_Alt_L);
    // Mod1 is where Alt usually sits. With a mask of 0, "⌥" would add nothing in `combination`,
    // and the shortcut would equal the one without it.
    if (optionMask_ == 0)
        optionMask_ = Mod1Mask;
    commandMask_ = maskForKeysym(display, XK_Super_L);
    // Mod4 is the usual place of Super, used for the same reason.
    if (commandMask_ == 0)
        commandMask_ = Mod4Mask;
    // A lock that is on shows up in the modifier state of key events, so one shortcut can come
    // with several states. `lockVariants_` collects every union of the lock bits, starting with
    // none: for Caps Lock at 0x2 and Num Lock at 0x10 it grows from {0} to {0, 0x2} and then {0,
    // 0x2, 0x10, 0x12}.
    const unsigned locks[] = {LockMask, maskForKeysym(display, XK_Num_Lock),
                              maskForKeysym(display, XK_Scroll_Lock)};
    lockVariants_ = {0};
    lockModifiers_ = 0;
    for (const unsigned lock : locks) {
        // A lock without a modifier, or one whose bit is already covered, would only add
        // duplicates.
        if (lock == 0 || (lockModifiers_ & lock))
            continue;
        lockModifiers_ |= lock;
        // The count is fixed before the loop because the vector grows in it: each earlier variant
        // is extended once, and the new ones are not.
        const std::size_t count = lockVariants_.size();
        for (std::size_t i = 0; i < count; ++i)
            lockVariants_.push_back(lockVariants_[i] | lock);
    }
}

// A keycode beyond the table gives the unknown key instead of reading outside it; the next two
// lookups guard their index in the same way.
KeyModel::KeyCode X11KeyMap::keyCode(unsigned keycode) const {
    return keycode < entries_.size() ? entries_[keycode].keyCode : Key::unknown;
}

KeyModel::Flags X11KeyMap::modifierFlag(unsigned keycode) const {
    return keycode < entries_.size() ? entries_[keycode].modifierFlag : 0;
}

std::optional<QString> X11KeyMap::characters(unsigned keycode) const {
    return keycode < entries_.size() ? entries_[keycode].characters : std::nullopt;
}

// Parses modifiers and a key separated by single spaces: "⌃ ⌥ Space" gives Control and Option with
// the key for Space. At least one modifier is required, so "Space" alone gives nothing, and
// neither does a doubled space, whose empty part is no known symbol.
std::optional<X11KeyMap::Combination> X11KeyMap::combination(const QString& combo) const {
    const QStringList parts = combo.split(u' ');
    if (parts.size() < 2)
        return std::nullopt;
    unsigned modifiers = 0;
    for (const QString& symbol : parts.first(parts.size() - 1)) {
        if (symbol == QStringLiteral("⌃"))
            modifiers |= ControlMask;
        else if (symbol == QStringLiteral("⌥"))
            modifiers |= optionMask_;
        else if (symbol == QStringLiteral("⇧"))
            modifiers |= ShiftMask;
        else if (symbol == QStringLiteral("⌘"))
            modifiers |= commandMask_;
        else
            return std::nullopt;
    }
    // The active layout may have no such key, in which case the whole combination fails rather
    // than losing its key.
    const std::optional<KeyCode> keycode = keycodeForName(parts.last());
    if (!keycode)
        return std::nullopt;
    return Combination{*keycode, modifiers};
}

// Finds the key for the last part of a combination, first by the fixed names and then by what a
// key types. "Delete" means the Backspace key, in line with the table above.
std::optional<unsigned char> X11KeyMap::keycodeForName(const QString& name) const {
    KeySym named = NoSymbol;
    if (name == QStringLiteral("Return"))
        named = XK_Return;
    else if (name == QStringLiteral("Tab"))
        named = XK_Tab;
    else if (name == QStringLiteral("Space"))
        named = XK_space;
    else if (name == QStringLiteral("Delete"))
        named = XK_BackSpace;
    // A fixed name is decided here: when the layout lacks that key, the search by character is not
    // tried.
    if (named != NoSymbol)
        return keycodeForKeysym(named);
    for (std::size_t keycode = 0; keycode < entries_.size(); ++keycode) {
        const std::optional<QString> typed = characters(unsigned(keycode));
        // Only the typed text is put in upper case, so "Q" finds the key that types q while "q"
        // finds none. When several keys type the same character, the lowest keycode wins.
        if (typed && typed->toUpper() == name)
            return static_cast<unsigned char>(keycode);
    }
    return std::nullopt;
}

// Compares keysyms exactly, without the case folding of `keyCodeForKeysym`, and returns the lowest
// matching keycode. The narrowing cast fits X keycodes, which end at 255.
std::optional<unsigned char> X11KeyMap::keycodeForKeysym(unsigned long keysym) const {
    for (std::size_t keycode = 0; keycode < entries_.size(); ++keycode)
        if (entries_[keycode].keysym == keysym)
            return static_cast<unsigned char>(keycode);
    return std::nullopt;
}

} // namespace Parlo
