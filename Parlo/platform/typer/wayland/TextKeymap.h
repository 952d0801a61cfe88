#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace Parlo {

// An XKB keymap in which each of a few keysyms has a key of its own, one level, no modifiers:
// what a virtual keyboard uploads to type exactly those characters. Backspace always has a key.
class TextKeymap {
public:
    // Keycodes 9 to 255: X clients under XWayland cannot see keycodes above 255.
    static constexpr std::size_t capacity = 247;

    // A keymap for the first keysyms of `keysyms`, in order and without repeats, that fit beside
    // Backspace. The keys of `previous` keep their keycodes as long as there is room: an X client
    // under XWayland reads a key through the keymap in force when it gets to the key, which may
    // already be the next one.
    static TextKeymap forKeysyms(const std::vector<unsigned long>& keysyms,
                                 const TextKeymap* previous = nullptr);

    // The evdev key code (XKB keycode − 8) that types `keysym`.
    std::optional<std::uint32_t> keyFor(unsigned long keysym) const;
    bool covers(const std::vector<unsigned long>& keysyms) const;
    // The keymap in the XKB text format, NUL-terminated as wl_keyboard.keymap requires.
    const QByteArray& text() const { return text_; }

private:
    std::vector<unsigned long> keysyms_; // keysyms_[i] is on XKB keycode firstKeycode + i
    QByteArray text_;
};

} // namespace Parlo
