/*
 * Turns a stored combination into synthetic key events and desktop key names. The constructor
 * parses the string once; the other methods only read the result. Events leave through `down()`
 * and `up()`, and `keyEvent()` later matches them by key code and puts back the key's text when
 * the key has no code of its own here.
 */
#include "SignalledShortcut.h"

#include "ParloCore/shortcut/ComboString.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <array>

namespace Parlo {

using namespace ParloCore;

namespace {

struct Modifier {
    char16_t symbol;
    KeyModel::Flags flag;
};

// The order of combination strings, and of `modifierNames`.
constexpr std::array<Modifier, 4> modifierOrder{{
    {u'\u2303', KeyModel::controlFlag},
    {u'\u2325', KeyModel::optionFlag},
    {u'\u21E7', KeyModel::shiftFlag},
    {u'\u2318', KeyModel::commandFlag},
}};

struct NamedKey {
    QLatin1StringView name;
    KeyModel::KeyCode keyCode;
    QLatin1StringView keysym;
};

const NamedKey namedKeys[] = {
    {QLatin1StringView("Return"), KeyModel::Key::returnKey, QLatin1StringView("Return")},
    {QLatin1StringView("Tab"), KeyModel::Key::tab, QLatin1StringView("Tab")},
    {QLatin1StringView("Space"), KeyModel::Key::space, QLatin1StringView("space")},
    {QLatin1StringView("Delete"), KeyModel::Key::deleteKey, QLatin1StringView("BackSpace")},
};

} // namespace

// "⌃ ⌥ K" splits into three parts: the first two set the control and option flags, and "K" becomes
// the key name with its key code left unknown. An early return leaves `valid_` false even if some
// modifiers were already collected.
SignalledShortcut::SignalledShortcut(const QString& combo) {
    if (combo == fnCombo) {
        valid_ = fn_ = true;
        keyCode_ = KeyModel::Key::function;
        return;
    }
    const QStringList parts = combo.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return;
    for (const QString& symbol : parts.first(parts.size() - 1)) {
        const auto found =
            std::find_if(modifierOrder.begin(), modifierOrder.end(), [&](const Modifier& m) {
                return symbol.size() == 1 && symbol.front() == QChar(m.symbol);
            });
        if (found == modifierOrder.end())
            return;
        modifiers_ |= found->flag;
    }
    // Shift by itself does not qualify: "⇧ K" stops here and stays invalid.
    if ((modifiers_ & KeyModel::controlOptionCommand) == 0)
        return;
    keyName_ = parts.last();
    for (const NamedKey& key : namedKeys)
        if (keyName_ == key.name)
            keyCode_ = key.keyCode;
    valid_ = true;
}

SignalledShortcut::Event SignalledShortcut::down() const {
    // Fn carries the control flag as well, the same pair EvdevKeyMap gives for Right Ctrl. The
    // matching `up()` clears both.
    if (fn_)
        return {KeyModel::flagsChanged,
                {keyCode_, KeyModel::secondaryFnFlag | KeyModel::controlFlag, 0}};
    return {KeyModel::keyDown, {keyCode_, modifiers_, 0}};
}

SignalledShortcut::Event SignalledShortcut::up() const {
    if (fn_)
        return {KeyModel::flagsChanged, {keyCode_, 0, 0}};
    return {KeyModel::keyUp, {keyCode_, modifiers_, 0}};
}

std::optional<KeyEvent> SignalledShortcut::keyEvent(KeyModel::EventType type,
                                                    const TapEvent& event) const {
    if (!valid_ || fn_ || event.keyCode != keyCode_)
        return std::nullopt;
    KeyEvent key{type, event.keyCode, event.flags, std::nullopt};
    // Without a key code the lower-cased name is the only thing that tells "K" from another
    // letter.
    if (keyCode_ == KeyModel::Key::unknown)
        key.charactersIgnoringModifiers = keyName_.toLower();
    return key;
}

QString SignalledShortcut::keysymName() const {
    if (fn_)
        return QStringLiteral("Control_R");
    for (const NamedKey& key : namedKeys)
        if (keyName_ == key.name)
            return key.keysym;
    const QList<uint> codePoints = keyName_.toLower().toUcs4();
    if (codePoints.size() != 1)
        return keyName_.toLower();
    const uint codePoint = codePoints.front();
    // Characters below 0x100 are their own keysyms; others are offset by 0x1000000, so U+0436
    // becomes 0x1000436.
    const KeySym keysym = codePoint < 0x100 ? KeySym(codePoint) : KeySym(0x1000000 + codePoint);
    const char* name = XKeysymToString(keysym);
    return name ? QString::fromLatin1(name) : keyName_.toLower();
}

QStringList SignalledShortcut::modifierNames(const QStringList& names) const {
    QStringList chosen;
    // Names pair with `modifierOrder` by position. A list shorter than four drops the modifiers
    // past its end instead of reading beyond it.
    for (std::size_t i = 0; i < modifierOrder.size() && i < std::size_t(names.size()); ++i)
        if (modifiers_ & modifierOrder[i].flag)
            chosen.append(names[qsizetype(i)]);
    return chosen;
}

} // namespace Parlo
