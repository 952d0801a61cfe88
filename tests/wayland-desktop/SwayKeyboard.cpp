/*
 * Sends key events to the compositor through a virtual keyboard connection. The constructor
 * connects and hands over a keymap before a key can go out. After that, presses, releases and
 * modifier states are each flushed at once, so a closed connection throws from the call that met
 * it.
 */
#include "SwayKeyboard.h"

#include "Parlo/platform/typer/wayland/VirtualKeyboard.h"
#include "bench/BenchClock.h"
#include "bench/BenchError.h"

#include <xkbcommon/xkbcommon.h>

namespace ParloTesting {

namespace {

// The default layout's keymap as text, ending in NUL as the compositor expects.
QByteArray defaultKeymap() {
    // Each step runs only if the one before it succeeded, and free and both unref calls accept
    // null, so a failure at any step ends at the single check on the empty result.
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap =
        context ? xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS)
                : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    QByteArray result = text ? QByteArray(text) : QByteArray();
    free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    if (result.isEmpty())
        throw ParloBench::BenchError(QStringLiteral("no default keymap from xkbcommon"));
    // The array's size leaves out its implicit terminator; appending one makes the NUL part of the
    // data.
    result.append('\0');
    return result;
}

} // namespace

SwayKeyboard::SwayKeyboard()
    : keyboard_(Parlo::VirtualKeyboard::connect(std::chrono::milliseconds(5000))) {
    if (!keyboard_ || !keyboard_->setKeymap(defaultKeymap()) || !keyboard_->flush())
        throw ParloBench::BenchError(QStringLiteral("no virtual keyboard on the compositor"));
}

SwayKeyboard::~SwayKeyboard() = default;

double SwayKeyboard::press(std::uint32_t key) {
    return send(key, true);
}

double SwayKeyboard::release(std::uint32_t key) {
    return send(key, false);
}

void SwayKeyboard::setModifiers(std::uint32_t depressed) {
    keyboard_->setModifiers(depressed, 0, 0, 0);
    if (!keyboard_->flush())
        throw ParloBench::BenchError(QStringLiteral("the compositor closed the test's keyboard"));
}

void SwayKeyboard::chord(std::uint32_t modifierKey, std::uint32_t modifierMask, std::uint32_t key) {
    // The mask is set before the key goes down so that the key arrives with the modifier in
    // effect. The final 0 clears the whole mask, including modifiers set before the chord.
    press(modifierKey);
    setModifiers(modifierMask);
    press(key);
    release(key);
    release(modifierKey);
    setModifiers(0);
}

double SwayKeyboard::send(std::uint32_t key, bool down) {
    const double now = ParloBench::monotonicMilliseconds();
    // The event carries whole milliseconds: 1234.7 goes out as 1234, while the caller gets 1234.7.
    keyboard_->key(std::uint32_t(now), key, down);
    if (!keyboard_->flush())
        throw ParloBench::BenchError(QStringLiteral("the compositor closed the test's keyboard"));
    return now;
}

} // namespace ParloTesting
