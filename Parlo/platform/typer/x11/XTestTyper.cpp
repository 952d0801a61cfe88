/*
 * Types text as synthetic XTest key presses: characters of the layout go by their own keys, the
 * others by keycodes without symbols that are bound to them for a while. `prepare` reads the
 * keyboard and binds the first burst, `typeChunk` binds and presses burst by burst, and `finish`
 * relocks Caps Lock and starts the countdown that frees the keys. All of them rely on `slots_`,
 * which records the keysym each spare place holds, two neighbouring entries per keycode: plain,
 * then shifted.
 */
#include "XTestTyper.h"

#include "ModifierKeys.h"
#include "Parlo/platform/x11/X11Display.h"
#include "ParloCore/dictation/ServiceError.h"
#include "UnicodeKeysyms.h"

#include <QCoreApplication>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>

namespace Parlo {

using namespace std::chrono_literals;

namespace {

ParloCore::ServiceError noFreeKey() {
    return ParloCore::ServiceError(QCoreApplication::translate(
        "XTestTyper", "The keyboard map has no free key for typing characters."));
}

} // namespace

// Bindings outlive a typing by `restoreDelay`, so that a text following soon can reuse them
// instead of changing the keyboard map again.
XTestTyper::XTestTyper(X11Display& display, ParloCore::Clock& clock)
    : display_(display)
    , clock_(clock)
    , ping_(display, clock)
    , restore_(clock, restoreDelay, [this] { restoreSpareKeys(); }) {
    countingKeyPresses_ = display_.countKeyPresses();
}

XTestTyper::~XTestTyper() {
    relockCapsLock();
    restoreSpareKeys();
}

void XTestTyper::requireDisplay() const {
    if (!display_.get() || !display_.hasExtension("XTEST"))
        throw ParloCore::ServiceError(QCoreApplication::translate(
            "XTestTyper", "Typing needs an X11 display with the XTest extension."));
}

// The order matters. Spare keys are found first so that the layout leaves them out: a temporary
// binding would otherwise pass for a layout key and could be rebound later. Caps Lock goes off
// before the layout is read, because it is read under the locked modifiers.
QCoro::Task<> XTestTyper::prepare(QString text) {
    requireDisplay();
    // A binding the spare keys hold may be waiting for a ping: nothing frees them meanwhile.
    restore_.busy();
    keysSinceSettle_ = 0;
    findSpareKeys();
    upcoming_ = UnicodeKeysyms::forText(text);
    if (!upcoming_.empty())
        unlockCapsLock();
    std::set<unsigned char> spareCodes;
    for (const auto& slot : slots_)
        spareCodes.insert(slot.code);
    layout_ = LayoutKeys::read(display_.get(), spareCodes);
    preparedModifiers_ = ModifierKeys::codes(display_.get());
    auto burst = nextBurst(upcoming_, 0);
    if (!burst.missing.empty())
        co_await bind(std::move(burst.missing), std::move(burst.needed));
}

void XTestTyper::finish() {
    upcoming_.clear();
    preparedModifiers_.reset();
    relockCapsLock();
    restore_.idle();
}

bool XTestTyper::modifierHeld() {
    Display* display = display_.get();
    if (!display)
        return false;
    return ModifierKeys::anyDown(display, preparedModifiers_ ? *preparedModifiers_
                                                             : ModifierKeys::codes(display));
}

QCoro::Task<bool> XTestTyper::catchUp() {
    if (!display_.get())
        co_return false;
    const bool answered = co_await ping_.roundTrip();
    if (answered)
        settled();
    co_return answered;
}

// The presses the server reported less those made here: 12 seen and 10 own leave 2 by others.
// Empty when presses are not counted or the sync fails.
std::optional<quint64> XTestTyper::otherKeyPresses() {
    if (!countingKeyPresses_ || !display_.sync())
        return std::nullopt;
    // Fewer presses seen than made means the server does not report synthetic ones.
    if (display_.keyPresses() < ownKeyPresses_)
        return std::nullopt;
    return display_.keyPresses() - ownKeyPresses_;
}

void XTestTyper::settled() {
    for (auto& slot : slots_)
        slot.usedSinceSettle = false;
    keysSinceSettle_ = 0;
}

// Rebuilds `slots_` from the server's map, which other programs may have changed. A key bound here
// earlier keeps its keysyms only while its first symbol is still the one `writeMapping` put there;
// otherwise a key is spare only with no symbol on any level. The upward scan gives `writeMapping`
// its codes in ascending order. When the map cannot be read, the old slots stay.
void XTestTyper::findSpareKeys() {
    Display* display = display_.get();
    int minCode = 0, maxCode = 0, width = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &width);
    if (!map)
        return;
    std::vector<SpareSlot> found;
    for (int code = minCode; code <= maxCode; ++code) {
        const KeySym* syms = map + (code - minCode) * width;
        const auto first = std::find_if(slots_.begin(), slots_.end(),
                                        [&](const SpareSlot& slot) { return slot.code == code; });
        const bool owned = first != slots_.end() && first + 1 != slots_.end() &&
                           (first + 1)->code == code && (first->keysym || (first + 1)->keysym) &&
                           syms[0] == (first->keysym ? first->keysym : (first + 1)->keysym);
        if (owned) {
            found.insert(found.end(), first, first + 2);
        } else if (std::all_of(syms, syms + width, [](KeySym sym) { return sym == NoSymbol; })) {
            found.push_back(SpareSlot{static_cast<unsigned char>(code), false});
            found.push_back(SpareSlot{static_cast<unsigned char>(code), true});
        }
    }
    XFree(map);
    slots_ = std::move(found);
}

XTestTyper::SpareSlot* XTestTyper::slotFor(unsigned long keysym) {
    auto slot = std::find_if(slots_.begin(), slots_.end(),
                             [&](const SpareSlot& spare) { return spare.keysym == keysym; });
    return slot == slots_.end() ? nullptr : &*slot;
}

// Keysyms beyond the number of candidates stay unbound, and `press` would refuse them. The
// candidates point into `slots_`, so it must not be rebuilt while this waits.
QCoro::Task<> XTestTyper::bind(std::vector<unsigned long> keysyms, std::set<unsigned long> keep) {
    // Free slots first, then the least recently used bindings that this burst does not need.
    std::vector<SpareSlot*> candidates;
    for (auto& slot : slots_)
        if (slot.keysym == 0 && usable(slot))
            candidates.push_back(&slot);
    std::vector<SpareSlot*> bound;
    for (auto& slot : slots_)
        if (slot.keysym != 0 && !keep.count(slot.keysym))
            bound.push_back(&slot);
    std::sort(bound.begin(), bound.end(),
              [](const SpareSlot* a, const SpareSlot* b) { return a->lastUse < b->lastUse; });
    candidates.insert(candidates.end(), bound.begin(), bound.end());
    candidates.resize(std::min(candidates.size(), keysyms.size()));

    if (std::any_of(candidates.begin(), candidates.end(),
                    [](const SpareSlot* slot) { return slot->usedSinceSettle; })) {
        // A slot is about to mean something else: the focused client must have handled
        // every key that used it.
        if (!co_await ping_.roundTrip())
            co_await clock_.sleep(std::min(unconfirmedWaitPerKey * keysSinceSettle_,
                                           std::chrono::milliseconds(unconfirmedWaitLimit)));
        // Without an answer, the wait grows with the keys sent since the last settling, up to the
        // limit, and then counts as settled too: a client that does not answer slows the typing
        // but does not stop it.
        settled();
    }
    std::set<unsigned char> changed;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        candidates[i]->keysym = keysyms[i];
        changed.insert(candidates[i]->code);
    }
    writeMapping(changed);
    XFlush(display_.get());
}

void XTestTyper::writeMapping(const std::set<unsigned char>& changed) {
    // One request per run of adjacent changed keycodes: every client re-reads the keyboard map
    // after each request. A key with one character carries it on both levels.
    std::vector<KeySym> syms;
    unsigned char runStart = 0;
    const auto flush = [&] {
        if (!syms.empty())
            XChangeKeyboardMapping(display_.get(), runStart, 2, syms.data(), int(syms.size() / 2));
        syms.clear();
    };
    for (std::size_t i = 0; i + 1 < slots_.size(); i += 2) {
        const auto code = slots_[i].code;
        if (!changed.count(code) || slots_[i + 1].code != code)
            continue;
        // The next code a run can take is `runStart` plus the pairs gathered: a run from 100 with
        // four symbols covers 100 and 101, so 102 joins it, while 103 needs a new request.
        if (!syms.empty() && code != runStart + syms.size() / 2)
            flush();
        if (syms.empty())
            runStart = code;
        const auto plain = slots_[i].keysym, shifted = slots_[i + 1].keysym;
        // With both slots free, both levels get 0, which is NoSymbol: this is how
        // `restoreSpareKeys` empties a key.
        syms.push_back(plain ? plain : shifted);
        syms.push_back(shifted ? shifted : plain);
    }
    flush();
}

QCoro::Task<> XTestTyper::typeChunk(QString chunk) {
    requireDisplay();
    const auto keysyms = UnicodeKeysyms::forText(chunk);
    const auto ahead = lookahead(keysyms);
    // What follows the chunk is kept for the next call. A chunk that departs from the prepared
    // text is typed by itself, and the look-ahead ends there.
    upcoming_ =
        ahead.size() > keysyms.size()
            ? std::vector<unsigned long>(ahead.begin() + qsizetype(keysyms.size()), ahead.end())
            : std::vector<unsigned long>();
    // Fails before pressing anything of the chunk, so that what was typed is whole chunks: with
    // one spare key, every burst gets at least one key further.
    const bool anySpare = std::any_of(slots_.begin(), slots_.end(),
                                      [&](const SpareSlot& slot) { return usable(slot); });
    const bool needsSpare = std::any_of(keysyms.begin(), keysyms.end(), [&](unsigned long keysym) {
        return !layout_.find(keysym);
    });
    if (needsSpare && !anySpare)
        throw noFreeKey();
    std::size_t position = 0;
    while (position < keysyms.size()) {
        auto burst = nextBurst(ahead, position);
        // The burst may reach into the text after the chunk, so that one change of the map can
        // serve several chunks; only the part inside the chunk is pressed now.
        const auto end = std::min(burst.end, keysyms.size());
        if (end == position)
            throw noFreeKey();
        // Binds what the text ahead needs only once this chunk needs some of it.
        const bool chunkNeedsMore =
            std::any_of(keysyms.begin() + qsizetype(position), keysyms.begin() + qsizetype(end),
                        [&](unsigned long keysym) {
                            return std::find(burst.missing.begin(), burst.missing.end(), keysym) !=
                                   burst.missing.end();
                        });
        if (chunkNeedsMore)
            co_await bind(std::move(burst.missing), std::move(burst.needed));
        press(std::vector<unsigned long>(keysyms.begin() + qsizetype(position),
                                         keysyms.begin() + qsizetype(end)));
        position = end;
    }
}

std::vector<unsigned long> XTestTyper::lookahead(const std::vector<unsigned long>& chunk) const {
    const bool prepared = upcoming_.size() >= chunk.size() &&
                          std::equal(chunk.begin(), chunk.end(), upcoming_.begin());
    return prepared ? upcoming_ : chunk;
}

// Extends the burst while the distinct characters the layout lacks fit the usable slots; repeats
// and layout characters take no room. With two slots and the text A B A C, none of it on the
// layout, the burst ends at index 3, before C, and `missing` lists those of A and B that have no
// slot yet.
XTestTyper::Burst XTestTyper::nextBurst(const std::vector<unsigned long>& keysyms,
                                        std::size_t from) {
    Burst burst{from, {}, {}};
    const auto capacity = std::size_t(std::count_if(
        slots_.begin(), slots_.end(), [&](const SpareSlot& slot) { return usable(slot); }));
    for (; burst.end < keysyms.size(); ++burst.end) {
        const auto keysym = keysyms[burst.end];
        if (layout_.find(keysym) || burst.needed.count(keysym))
            continue;
        if (burst.needed.size() == capacity)
            break;
        burst.needed.insert(keysym);
        if (!slotFor(keysym))
            burst.missing.push_back(keysym);
    }
    return burst;
}

void XTestTyper::press(const std::vector<unsigned long>& keysyms) {
    // Bindings stay put during a typing, so a key without one is a fault: refuse before pressing.
    for (const auto keysym : keysyms)
        if (!layout_.find(keysym) && !slotFor(keysym))
            throw noFreeKey();
    Display* display = display_.get();
    bool shiftDown = false;
    // Sends Shift only when the needed state changes: for a B B c on layout keys it goes down
    // before the first B and up before c.
    const auto setShift = [&](bool down) {
        if (down != shiftDown) {
            XTestFakeKeyEvent(display, layout_.shiftCode(), down, CurrentTime);
            // A Shift press is a key press to the server too; left out here, it would look like
            // one of the user's.
            ownKeyPresses_ += down ? 1 : 0;
        }
        shiftDown = down;
    };
    for (const auto keysym : keysyms) {
        ++keysSinceSettle_;
        if (const auto* key = layout_.find(keysym)) {
            setShift(key->shift);
            pressKey(key->code);
            continue;
        }
        SpareSlot* slot = slotFor(keysym);
        // `uses_` only grows, so among the bindings a burst does not need, `bind` gives away the
        // one with the smallest `lastUse` first.
        slot->lastUse = ++uses_;
        slot->usedSinceSettle = true;
        setShift(slot->shift);
        pressKey(slot->code);
    }
    setShift(false);
    XFlush(display);
}

void XTestTyper::pressKey(unsigned char code) {
    // `XKeysymToKeycode` gives 0 when no key has the keysym; nothing is sent then, and nothing
    // counted.
    if (code == 0)
        return;
    XTestFakeKeyEvent(display_.get(), code, True, CurrentTime);
    XTestFakeKeyEvent(display_.get(), code, False, CurrentTime);
    ++ownKeyPresses_;
}

QCoro::Task<> XTestTyper::pressBackspace(int count) {
    requireDisplay();
    const auto code = XKeysymToKeycode(display_.get(), UnicodeKeysyms::backspaceKey);
    for (int i = 0; i < count; ++i)
        pressKey(code);
    XFlush(display_.get());
    co_return;
}

// Clears only the Lock bit, so Num Lock keeps its state. The flag is set only when Caps Lock was
// on, and a second `prepare` before `finish` leaves it set, so the lock still comes back.
void XTestTyper::unlockCapsLock() {
    XkbStateRec state{};
    if (capsLockUnlocked_ || XkbGetState(display_.get(), XkbUseCoreKbd, &state) != Success ||
        !(state.locked_mods & LockMask))
        return;
    // Marked before it is known to have worked: locking again is harmless, staying unlocked
    // is not.
    XkbLockModifiers(display_.get(), XkbUseCoreKbd, LockMask, 0);
    capsLockUnlocked_ = true;
}

void XTestTyper::relockCapsLock() {
    if (!capsLockUnlocked_ || !display_.get())
        return;
    capsLockUnlocked_ = false;
    XkbLockModifiers(display_.get(), XkbUseCoreKbd, LockMask, LockMask);
    XFlush(display_.get());
}

// The slots stay listed with their codes and only lose their keysyms, even when the display is
// gone. Both entries of a key are cleared before `writeMapping` runs, since it would put a
// remaining keysym on both levels.
void XTestTyper::restoreSpareKeys() {
    std::set<unsigned char> changed;
    for (auto& slot : slots_) {
        if (slot.keysym == 0)
            continue;
        slot.keysym = 0;
        changed.insert(slot.code);
    }
    if (changed.empty() || !display_.get())
        return;
    writeMapping(changed);
    display_.sync();
}

} // namespace Parlo
