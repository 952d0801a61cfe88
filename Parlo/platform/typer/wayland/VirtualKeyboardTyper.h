#pragma once

#include "Parlo/platform/typer/KeyTyper.h"
#include "ParloCore/dictation/Clock.h"
#include "TextKeymap.h"
#include "VirtualKeyboard.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace Parlo {

// Types Unicode text through a virtual keyboard of the Wayland compositor (wlroots: sway, river,
// Hyprland). Each text gets a keymap made for it, in which every character it needs has a key of
// its own; the keymap is uploaded once per text (again only for a text with more distinct
// characters than a keymap holds) and kept while later texts fit in it. Every burst first sets
// the modifiers to none, so keys the user holds never change what the keys type. One virtual
// keyboard is made at construction and kept for the run: on a seat without a keyboard, the first
// keys of a fresh one are lost. Main thread only.
//
// X clients under XWayland read a key through the keymap the X server holds when they get to the
// key, which may already be a newer one (on sway, keys typed up to ~20 ms before a new keymap
// were read through it). So a new keymap keeps the keys of the one before while it has room, a
// keymap that typed keys is replaced only `keymapSettle` after the last of them, and no key goes
// out until `keymapSettle` after an upload. A native Wayland client gets the keymap in order with
// the keys and needs neither wait.
//
// The compositor tells nothing of other keyboards: `modifierHeld` is always false (the keys
// carry no modifiers of the user's anyway) and `otherKeyPresses` is unknown.
class VirtualKeyboardTyper final : public KeyTyper {
public:
    static constexpr std::chrono::milliseconds keymapSettle{60};
    static constexpr std::chrono::milliseconds connectTimeout{1000};
    static constexpr std::chrono::milliseconds roundTripTimeout{1000};
    static constexpr std::chrono::milliseconds roundTripPace{2};

    explicit VirtualKeyboardTyper(ParloCore::Clock& clock);

    void setNativeWaylandTarget(bool native) override { nativeTarget_ = native; }
    QCoro::Task<> prepare(QString text) override;
    QCoro::Task<> typeChunk(QString chunk) override;
    QCoro::Task<> pressBackspace(int count) override;
    void finish() override;
    bool modifierHeld() override;
    // A round trip to the compositor: false, since only the compositor is known to have the keys.
    QCoro::Task<bool> catchUp() override;
    std::optional<quint64> otherKeyPresses() override;

private:
    VirtualKeyboard& keyboard();
    QCoro::Task<> upload(std::vector<unsigned long> keysyms);
    QCoro::Task<> waitForKeymap();
    void press(std::uint32_t key);
    void flush();

    ParloCore::Clock& clock_;
    std::unique_ptr<VirtualKeyboard> keyboard_;
    std::optional<TextKeymap> keymap_;
    std::vector<unsigned long> upcoming_; // the prepared text's keysyms not typed yet
    std::chrono::nanoseconds uploadedAt_{};
    std::chrono::nanoseconds lastKeyAt_{};
    bool keysSinceUpload_ = false;
    bool nativeTarget_ = false;
};

} // namespace Parlo
