#pragma once

#include "IdleAction.h"
#include "LayoutKeys.h"
#include "Parlo/platform/typer/KeyTyper.h"
#include "Parlo/platform/x11/WindowPing.h"
#include "ParloCore/dictation/Clock.h"

#include <chrono>
#include <optional>
#include <set>
#include <vector>

namespace Parlo {

class X11Display;

// Types Unicode text through XTest. A character the current layout has a key for (alone or
// with Shift) is typed with that key. Any other character's keysym is bound to a spare keycode
// (one with no keysyms in the current map), which then carries two characters: one typed alone,
// the other with Shift (a single one is bound as the pair {K, K}). Bindings stay while typing goes
// on, so a text reuses its keys; they are put back to nothing a few seconds after the last
// keystroke of a typing that has finished, never while one is under way. Main thread only.
//
// A client handles a map change before any key sent after it, so binding a free key needs no
// wait. Only giving a used key a new meaning does: the client must first have handled every key
// that used the old one, which a ping answer proves. Binding looks ahead over the whole text given
// to `prepare`, so that one change covers as many chunks as the spare keys allow.
//
// Caps Lock would change the case of what the keys type: it is unlocked while a prepared text is
// typed and locked again when the typing finishes. Modifier keys are only ever read, never
// pressed or released, except the Shift this typer presses and releases itself within a burst.
class XTestTyper final : public KeyTyper {
public:
    static constexpr std::chrono::milliseconds restoreDelay{3000};
    // When the focused client does not answer pings, a keycode gets a new meaning only after
    // this long for every key typed since the last change.
    static constexpr std::chrono::milliseconds unconfirmedWaitPerKey{5};
    static constexpr std::chrono::milliseconds unconfirmedWaitLimit{2000};

    XTestTyper(X11Display& display, ParloCore::Clock& clock);
    ~XTestTyper() override;

    QCoro::Task<> prepare(QString text) override;
    QCoro::Task<> typeChunk(QString chunk) override;
    QCoro::Task<> pressBackspace(int count) override;
    void finish() override;
    bool modifierHeld() override;
    QCoro::Task<bool> catchUp() override;
    std::optional<quint64> otherKeyPresses() override;

    // The number of characters the spare keycodes found at the last `prepare` can carry.
    std::size_t spareSlotCount() const { return slots_.size(); }

private:
    // One character place on a spare keycode: pressed alone or with Shift.
    struct SpareSlot {
        unsigned char code = 0;
        bool shift = false;
        unsigned long keysym = 0; // 0 (NoSymbol) while free
        quint64 lastUse = 0;
        bool usedSinceSettle = false;
    };

    // The keys from `from` on that fit on the spare keys together, up to `end`: the keysyms
    // they need, and those of them not bound yet.
    struct Burst {
        std::size_t end;
        std::set<unsigned long> needed;
        std::vector<unsigned long> missing;
    };

    void requireDisplay() const;
    // The keysyms from the prepared text on, when `chunk` is what comes next in it; otherwise
    // (typing that was not prepared) only the chunk's own.
    std::vector<unsigned long> lookahead(const std::vector<unsigned long>& chunk) const;
    Burst nextBurst(const std::vector<unsigned long>& keysyms, std::size_t from);
    void findSpareKeys();
    SpareSlot* slotFor(unsigned long keysym);
    // Slots typed with Shift need the layout's own Shift key.
    bool usable(const SpareSlot& slot) const { return !slot.shift || layout_.shiftCode(); }
    QCoro::Task<> bind(std::vector<unsigned long> keysyms, std::set<unsigned long> keep);
    void writeMapping(const std::set<unsigned char>& changed);
    void press(const std::vector<unsigned long>& keysyms);
    void pressKey(unsigned char code);
    // The focused client has handled every key sent so far.
    void settled();
    void restoreSpareKeys();
    void unlockCapsLock();
    void relockCapsLock();
    // The keycodes of every modifier key in the server's modifier map.

    X11Display& display_;
    ParloCore::Clock& clock_;
    WindowPing ping_;
    LayoutKeys layout_;
    std::vector<SpareSlot> slots_;        // in keycode order, the one without Shift first
    std::vector<unsigned long> upcoming_; // the prepared text's keysyms not typed yet
    // The modifier keys, read once per prepared typing: a layout changes between typings.
    std::optional<std::vector<unsigned char>> preparedModifiers_;
    quint64 uses_ = 0;
    long keysSinceSettle_ = 0;
    quint64 ownKeyPresses_ = 0;
    bool countingKeyPresses_ = false;
    bool capsLockUnlocked_ = false;
    IdleAction restore_;
};

} // namespace Parlo
