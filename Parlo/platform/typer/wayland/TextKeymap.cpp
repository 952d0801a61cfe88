#include "TextKeymap.h"

#include "Parlo/platform/typer/x11/UnicodeKeysyms.h"

#include <algorithm>
#include <xkbcommon/xkbcommon.h>

namespace Parlo {

namespace {

constexpr std::uint32_t firstKeycode = 9;
constexpr std::uint32_t evdevOffset = 8;

QByteArray keysymName(unsigned long keysym) {
    char name[64] = {};
    if (xkb_keysym_get_name(xkb_keysym_t(keysym), name, sizeof name) <= 0)
        return QByteArray("NoSymbol");
    return QByteArray(name);
}

} // namespace

TextKeymap TextKeymap::forKeysyms(const std::vector<unsigned long>& keysyms) {
    TextKeymap keymap;
    keymap.keysyms_.push_back(UnicodeKeysyms::backspaceKey);
    for (const auto keysym : keysyms) {
        if (keymap.keysyms_.size() == capacity)
            break;
        if (std::find(keymap.keysyms_.begin(), keymap.keysyms_.end(), keysym) ==
            keymap.keysyms_.end())
            keymap.keysyms_.push_back(keysym);
    }
    // Only what a client needs to turn a key into its keysym: key names, one single-level type,
    // no modifier behaviour. XWayland compiles the keymap it is given with xkbcomp and takes it
    // only when the result has virtual modifiers and a compatibility map, else it silently falls
    // back to its default layout: one unused virtual modifier and one interpretation that does
    // nothing give it both.
    QByteArray codes, symbols;
    for (std::size_t i = 0; i < keymap.keysyms_.size(); ++i) {
        const QByteArray code = QByteArray::number(quint32(firstKeycode + i));
        codes += "    <K" + code + "> = " + code + ";\n";
        symbols += "    key <K" + code + "> { [ " + keysymName(keymap.keysyms_[i]) + " ] };\n";
    }
    keymap.text_ = "xkb_keymap {\n"
                   "xkb_keycodes \"parlo\" {\n"
                   "    minimum = 8;\n"
                   "    maximum = 255;\n" +
                   codes +
                   "};\n"
                   "xkb_types \"parlo\" {\n"
                   "    virtual_modifiers Parlo;\n"
                   "    type \"ONE_LEVEL\" {\n"
                   "        modifiers = none;\n"
                   "        level_name[Level1] = \"Any\";\n"
                   "    };\n"
                   "};\n"
                   "xkb_compatibility \"parlo\" {\n"
                   "    virtual_modifiers Parlo;\n"
                   "    interpret VoidSymbol { action = NoAction(); };\n"
                   "};\n"
                   "xkb_symbols \"parlo\" {\n" +
                   symbols +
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
