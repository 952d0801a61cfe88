/*
 * Types text by giving the compositor a keymap built for it and then sending key presses against
 * that keymap. prepare turns the text into keysyms and uploads a keymap if the current one lacks
 * some of them; typeChunk and pressBackspace wait for the keymap to settle, clear the modifiers,
 * queue their keys and flush. The keymap and the untyped rest of the prepared text persist between
 * calls. A lost connection drops the keymap, since a new keyboard needs its own upload.
 */
#include "VirtualKeyboardTyper.h"

#include "Parlo/platform/typer/x11/UnicodeKeysyms.h"
#include "ParloCore/dictation/ServiceError.h"

#include <algorithm>

namespace Parlo {

namespace {

ParloCore::ServiceError keyboardGone() {
    return ParloCore::ServiceError(
        QStringLiteral("Typing needs the compositor's virtual keyboard, which is not available."));
}

} // namespace

VirtualKeyboardTyper::VirtualKeyboardTyper(ParloCore::Clock& clock)
    : clock_(clock)
    , keyboard_(VirtualKeyboard::connect(connectTimeout)) {}

// Flushing doubles as a check that the connection still works. A reconnect leaves keymap_ empty,
// so callers test it afterwards.
VirtualKeyboard& VirtualKeyboardTyper::keyboard() {
    if (!keyboard_ || !keyboard_->flush()) {
        // The compositor went away or closed the connection: one new try.
        keymap_.reset();
        keyboard_ = VirtualKeyboard::connect(connectTimeout);
    }
    if (!keyboard_)
        throw keyboardGone();
    return *keyboard_;
}

QCoro::Task<> VirtualKeyboardTyper::prepare(QString text) {
    keyboard();
    upcoming_ = UnicodeKeysyms::forText(text);
    if (!keymap_ || !keymap_->covers(upcoming_))
        co_await upload(upcoming_);
}

QCoro::Task<> VirtualKeyboardTyper::typeChunk(QString chunk) {
    keyboard();
    const auto keysyms = UnicodeKeysyms::forText(chunk);
    // When the chunk is the start of the prepared text, an upload made here covers the whole
    // remainder, so later chunks can share it. Any other chunk discards the prepared rest.
    const bool prepared = upcoming_.size() >= keysyms.size() &&
                          std::equal(keysyms.begin(), keysyms.end(), upcoming_.begin());
    const auto ahead = prepared ? upcoming_ : keysyms;
    upcoming_ = prepared ? std::vector<unsigned long>(upcoming_.begin() + qsizetype(keysyms.size()),
                                                      upcoming_.end())
                         : std::vector<unsigned long>();
    if (!keymap_)
        co_await upload(ahead);
    co_await waitForKeymap();
    keyboard_->setModifiers(0, 0, 0, 0);
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        // Keys queued under the old keymap are sent before it is replaced. The new one starts at
        // the current keysym: at i = 3, the first three are already typed and left out.
        if (!keymap_->keyFor(keysyms[i])) {
            flush();
            co_await upload(std::vector<unsigned long>(ahead.begin() + qsizetype(i), ahead.end()));
            co_await waitForKeymap();
            keyboard_->setModifiers(0, 0, 0, 0);
        }
        press(*keymap_->keyFor(keysyms[i]));
    }
    flush();
}

QCoro::Task<> VirtualKeyboardTyper::pressBackspace(int count) {
    keyboard();
    if (!keymap_)
        co_await upload({});
    co_await waitForKeymap();
    keyboard_->setModifiers(0, 0, 0, 0);
    const auto key = *keymap_->keyFor(UnicodeKeysyms::backspaceKey);
    for (int i = 0; i < count; ++i)
        press(key);
    flush();
}

QCoro::Task<> VirtualKeyboardTyper::upload(std::vector<unsigned long> keysyms) {
    // If the last key went out 25 ms ago, this waits the remaining 35 ms; rounding up keeps a
    // fraction of a millisecond from cutting the wait short.
    if (keysSinceUpload_ && !nativeTarget_) {
        const auto since = clock_.monotonic() - lastKeyAt_;
        if (since < keymapSettle)
            co_await clock_.sleep(
                std::chrono::ceil<std::chrono::milliseconds>(keymapSettle - since));
    }
    // The wait may have outlived the connection.
    VirtualKeyboard& target = keyboard();
    auto keymap = TextKeymap::forKeysyms(keysyms, keymap_ ? &*keymap_ : nullptr);
    if (!target.setKeymap(keymap.text()))
        throw ParloCore::ServiceError(
            QStringLiteral("The keyboard map for typing could not be written."));
    // Stored only once setKeymap succeeded, so a failed write leaves the previous keymap recorded.
    keymap_ = std::move(keymap);
    uploadedAt_ = clock_.monotonic();
    keysSinceUpload_ = false;
    flush();
}

QCoro::Task<> VirtualKeyboardTyper::waitForKeymap() {
    const auto since = clock_.monotonic() - uploadedAt_;
    if (since < keymapSettle && !nativeTarget_)
        co_await clock_.sleep(std::chrono::ceil<std::chrono::milliseconds>(keymapSettle - since));
    // Checked after the sleep, because callers dereference both right away.
    if (!keymap_ || !keyboard_)
        throw keyboardGone();
}

void VirtualKeyboardTyper::press(std::uint32_t key) {
    const auto time = std::uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.monotonic()).count());
    keyboard_->key(time, key, true);
    keyboard_->key(time, key, false);
    keysSinceUpload_ = true;
    lastKeyAt_ = clock_.monotonic();
}

void VirtualKeyboardTyper::flush() {
    if (!keyboard_->flush()) {
        // Dropping both makes the next keyboard() call reconnect and the next typing upload a
        // keymap.
        keymap_.reset();
        keyboard_.reset();
        throw keyboardGone();
    }
}

void VirtualKeyboardTyper::finish() {
    upcoming_.clear();
}

bool VirtualKeyboardTyper::modifierHeld() {
    return false;
}

QCoro::Task<bool> VirtualKeyboardTyper::catchUp() {
    if (keyboard_)
        co_await keyboard_->roundTrip(clock_, roundTripTimeout, roundTripPace);
    co_return false;
}

std::optional<quint64> VirtualKeyboardTyper::otherKeyPresses() {
    return std::nullopt;
}

} // namespace Parlo
