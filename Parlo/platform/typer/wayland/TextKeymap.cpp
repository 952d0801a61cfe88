#include "TextKeymap.h"

#include "Parlo/platform/typer/x11/UnicodeKeysyms.h"

#include <algorithm>
#include <xkbcommon/xkbcommon.h>

namespace Parlo {

namespace {

constexpr std::uint32_t firstKeycode = 9;
constexpr std::uint32_t evdevOffset = 8;

// Every key has one level and no modifier behaviour; the rest is there for X clients under
// XWayland. The X server compiles the keymap with xkbcomp and takes it only when the result has
// virtual modifiers and a compatibility map (else it silently falls back to its default layout);
// clients that read the server's keymap with xkbcommon-x11 (Qt) fail on a canonical type without
// levels or level names, or a keymap without indicators, and then type nothing.
constexpr char typesAndCompatibility[] = R"(xkb_types "parlo" {
    virtual_modifiers NumLock;
    type "ONE_LEVEL" { modifiers = none; level_name[Level1] = "Any"; };
    type "TWO_LEVEL" { modifiers = Shift; map[Shift] = Level2;
        level_name[Level1] = "Base"; level_name[Level2] = "Shift"; };
    type "ALPHABETIC" { modifiers = Shift+Lock; map[Shift] = Level2; map[Lock] = Level2;
        level_name[Level1] = "Base"; level_name[Level2] = "Caps"; };
    type "KEYPAD" { modifiers = Shift+NumLock; map[Shift] = Level2; map[NumLock] = Level2;
        level_name[Level1] = "Base"; level_name[Level2] = "Number"; };
};
xkb_compatibility "parlo" {
    virtual_modifiers NumLock;
    interpret VoidSymbol { action = NoAction(); };
    indicator "Caps Lock" { modifiers = Lock; };
};
)";

QByteArray keysymName(unsigned long keysym) {
    char name[64] = {};
    if (xkb_keysym_get_name(xkb_keysym_t(keysym), name, sizeof name) <= 0)
        return QByteArray("NoSymbol");
    return QByteArray(name);
}

} // namespace

TextKeymap TextKeymap::forKeysyms(const std::vector<unsigned long>& keysyms,
                                  const TextKeymap* previous) {
    TextKeymap keymap;
    keymap.keysyms_ =
        previous ? previous->keysyms_ : std::vector<unsigned long>{UnicodeKeysyms::backspaceKey};
    // Keys of the previous keymap that `keysyms` needs, and Backspace, stay; the others are given
    // away, the oldest first, only when there is no free key left.
    std::vector<bool> kept(keymap.keysyms_.size(), false);
    kept[0] = true;
    std::size_t nextToGive = 1;
    for (const auto keysym : keysyms) {
        const auto found = std::find(keymap.keysyms_.begin(), keymap.keysyms_.end(), keysym);
        if (found != keymap.keysyms_.end()) {
            kept[std::size_t(found - keymap.keysyms_.begin())] = true;
            continue;
        }
        if (keymap.keysyms_.size() < capacity) {
            keymap.keysyms_.push_back(keysym);
            kept.push_back(true);
            continue;
        }
        while (nextToGive < kept.size() && kept[nextToGive])
            ++nextToGive;
        if (nextToGive == kept.size())
            break;
        keymap.keysyms_[nextToGive] = keysym;
        kept[nextToGive] = true;
    }
    QByteArray codes, symbols;
    for (std::size_t i = 0; i < keymap.keysyms_.size(); ++i) {
        const QByteArray code = QByteArray::number(quint32(firstKeycode + i));
        codes += "    <K" + code + "> = " + code + ";\n";
        symbols += "    key <K" + code + "> { [ " + keysymName(keymap.keysyms_[i]) + " ] };\n";
    }
    keymap.text_ = QByteArray("xkb_keymap {\n"
                              "xkb_keycodes \"parlo\" {\n"
                              "    minimum = 8;\n"
                              "    maximum = 255;\n"
                              "    indicator 1 = \"Caps Lock\";\n") +
                   codes + "};\n" + typesAndCompatibility + "xkb_symbols \"parlo\" {\n" + symbols +
                   "};\n"
                   "};\n";
    keymap.text_.append('\0');
    return keymap;
}

std::optional<std::uint32_t> TextKeymap::keyFor(unsigned long keysym) const {
    const auto found = std::find(keysyms_.begin(), keysyms_.end(), keysym);
    if (found == keysyms_.end())
        return std::nullopt;
    return firstKeycode + std::uint32_t(found - keysyms_.begin()) - evdevOffset;
}

bool TextKeymap::covers(const std::vector<unsigned long>& keysyms) const {
    return std::all_of(keysyms.begin(), keysyms.end(),
                       [this](unsigned long keysym) { return keyFor(keysym).has_value(); });
}

} // namespace Parlo
