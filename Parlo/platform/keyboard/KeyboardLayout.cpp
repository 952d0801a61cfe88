/*
 * Builds a table from keycode to the keysym a key gives without modifiers, and turns keysyms into
 * key names. The table is filled from the X server or from a keymap that xkbcommon compiles, and
 * ofSession() chooses between them. It holds plain numbers and no library objects, so it outlives
 * the display or keymap it came from and does not follow later layout changes. A key without a
 * symbol stays 0 and has no name.
 */
#include "KeyboardLayout.h"

#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <xkbcommon/xkbcommon.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Parlo {

namespace {

constexpr char32_t deadKeyMarks[][2] = {
    {XK_dead_grave, U'`'},       {XK_dead_acute, U'´'},     {XK_dead_circumflex, U'^'},
    {XK_dead_tilde, U'~'},       {XK_dead_macron, U'¯'},    {XK_dead_breve, U'˘'},
    {XK_dead_abovedot, U'˙'},    {XK_dead_diaeresis, U'¨'}, {XK_dead_abovering, U'˚'},
    {XK_dead_doubleacute, U'˝'}, {XK_dead_caron, U'ˇ'},     {XK_dead_cedilla, U'¸'},
    {XK_dead_ogonek, U'˛'},
};

// Returns 0 for a keysym that names no key. Dead keys are looked up first, so their names come
// from the table above and not from the conversion.
char32_t printableCharacter(unsigned long keysym) {
    for (const auto& [dead, mark] : deadKeyMarks)
        if (keysym == dead)
            return mark;
    const char32_t character = xkb_keysym_to_utf32(xkb_keysym_t(keysym));
    // Control characters (Return, Tab, Escape, Delete…) name no key.
    if (character < 0x20 || (character >= 0x7F && character < 0xA0))
        return 0;
    return character;
}

// KEY=value lines as /etc/default/keyboard writes them, quotes optional.
QByteArray configValue(const QByteArray& config, const char* key) {
    // The key must start its line, so a commented-out entry does not match. XKBLAYOUT="de,us"
    // yields de,us, and a missing key yields an empty value.
    const QRegularExpression line(
        QStringLiteral("^%1=\"?([^\"\\n]*)\"?\\s*$").arg(QLatin1StringView(key)),
        QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(config)).captured(1).toUtf8();
}

std::optional<KeyboardLayout> fromSystemConfiguration() {
    QFile file(QStringLiteral("/etc/default/keyboard"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray config = file.read(64 * 1024);
    return KeyboardLayout::fromNames(
        {configValue(config, "XKBMODEL"), configValue(config, "XKBLAYOUT"),
         configValue(config, "XKBVARIANT"), configValue(config, "XKBOPTIONS")});
}

} // namespace

KeyboardLayout KeyboardLayout::fromDisplay(Display* display) {
    KeyboardLayout layout;
    // Asked of the server each time: Xlib's cached map can lag behind a layout switch.
    XkbDescPtr keyboard = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!keyboard)
        return layout;
    // The counter is wider than the 8-bit KeyCode, so the loop still ends when max_key_code is
    // 255.
    for (unsigned keycode = keyboard->min_key_code;
         keycode <= keyboard->max_key_code && keycode < layout.keysyms_.size(); ++keycode) {
        // A key without groups or levels has no symbol of its own to read.
        if (XkbKeyNumGroups(keyboard, keycode) > 0 && XkbKeyGroupWidth(keyboard, keycode, 0) > 0)
            layout.keysyms_[keycode] = XkbKeySymEntry(keyboard, keycode, 0, 0);
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return layout;
}

std::optional<KeyboardLayout> KeyboardLayout::fromNames(const Names& names) {
    auto nullIfEmpty = [](const QByteArray& name) {
        return name.isEmpty() ? nullptr : name.constData();
    };
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
    if (!context)
        return std::nullopt;
    // Null asks xkbcommon for its default. The pointers borrow from `names`, which has to stay
    // alive until the keymap is compiled.
    const xkb_rule_names rules{nullptr, nullIfEmpty(names.model), nullIfEmpty(names.layout),
                               nullIfEmpty(names.variant), nullIfEmpty(names.options)};
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS),
        &xkb_keymap_unref);
    if (!keymap)
        return std::nullopt;
    KeyboardLayout layout;
    // An xkbcommon keymap may have keycodes above 255; those do not fit the table and are left
    // out.
    for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap.get());
         keycode <= xkb_keymap_max_keycode(keymap.get()) && keycode < layout.keysyms_.size();
         ++keycode) {
        const xkb_keysym_t* keysyms = nullptr;
        // Layout 0 and level 0 mean the first layout without Shift. If the level gives several
        // keysyms, the first is kept; the array belongs to the keymap, so the value is copied.
        if (xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, 0, 0, &keysyms) > 0)
            layout.keysyms_[keycode] = keysyms[0];
    }
    return layout;
}

KeyboardLayout KeyboardLayout::ofSession() {
    // Once a display opens, its answer is final; the configuration file is read only when none
    // does.
    if (Display* display = XOpenDisplay(nullptr)) {
        KeyboardLayout layout = fromDisplay(display);
        XCloseDisplay(display);
        return layout;
    }
    if (std::optional<KeyboardLayout> configured = fromSystemConfiguration())
        return *configured;
    return fromNames({}).value_or(KeyboardLayout());
}

unsigned long KeyboardLayout::keysym(unsigned keycode) const {
    return keycode < keysyms_.size() ? keysyms_[keycode] : NoSymbol;
}

std::optional<QString> KeyboardLayout::characters(unsigned keycode) const {
    return charactersOfKeysym(keysym(keycode));
}

std::optional<QString> KeyboardLayout::charactersOfKeysym(unsigned long keysym) {
    // The function keysyms are consecutive: XK_F5 - XK_F1 + 1 is 5, which gives "F5".
    if (keysym >= XK_F1 && keysym <= XK_F35)
        return QStringLiteral("F%1").arg(keysym - XK_F1 + 1);
    const char32_t character = printableCharacter(keysym);
    if (character == 0)
        return std::nullopt;
    return QString::fromUcs4(&character, 1);
}

} // namespace Parlo
