/*
 * Types through the portal's session: characters on the layout go out as keysyms, and the rest are
 * pasted from a clipboard offer. `typeChunk` splits the text and gathers neighbouring characters
 * off the layout into one paste. The first paste of a typing saves the user's clipboard, and
 * `finish` puts it back if our offer is still there. `offer_` turns null when the clipboard drops
 * the offer, so it is tested again after each wait.
 */
#include "RemoteDesktopTyper.h"

#include "ClipboardOffer.h"
#include "Parlo/platform/typer/TypingStopped.h"
#include "Parlo/platform/typer/x11/UnicodeKeysyms.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <xkbcommon/xkbcommon.h>

namespace Parlo {

RemoteDesktopTyper::RemoteDesktopTyper(const QDBusConnection& bus, LayoutReader layout,
                                       ParloCore::Clock& clock, HeldTest modifierHeld)
    : session_(bus)
    , readLayout_(std::move(layout))
    , clock_(clock)
    , modifierHeld_(std::move(modifierHeld)) {}

QCoro::Task<> RemoteDesktopTyper::prepare(QString) {
    co_await session_.ensureStarted();
    onLayout_ = readLayout_();
}

std::optional<unsigned long> RemoteDesktopTyper::keysymOnLayout(const QString& character) const {
    const auto codePoints = character.toUcs4();
    // A grapheme of several code points, such as "e" with a combining accent, has no single keysym
    // and is pasted.
    if (codePoints.size() != 1)
        return std::nullopt;
    const char32_t codePoint = codePoints.front();
    const unsigned long control = UnicodeKeysyms::forCodePoint(codePoint);
    // Return and Tab are pressed without asking the layout.
    if (control == UnicodeKeysyms::returnKey || control == UnicodeKeysyms::tabKey)
        return control;
    if (control == 0)
        return std::nullopt;
    const unsigned long keysym = xkb_utf32_to_keysym(codePoint);
    if (keysym == XKB_KEY_NoSymbol || !onLayout_ || !onLayout_(keysym))
        return std::nullopt;
    return keysym;
}

QCoro::Task<> RemoteDesktopTyper::typeChunk(QString chunk) {
    co_await session_.ensureStarted();
    // Covers a call without `prepare`, or one after `finish`, which drops the layout test.
    if (!onLayout_)
        onLayout_ = readLayout_();
    QString typed;
    QString pasteRun;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, chunk);
    for (qsizetype start = 0, end = graphemes.toNextBoundary(); end != -1;
         start = end, end = graphemes.toNextBoundary()) {
        const QString character = chunk.mid(start, end - start);
        const auto keysym = keysymOnLayout(character);
        // With "✓" off the layout, "a✓✓b" becomes a tap, one paste of "✓✓" and a tap.
        if (!keysym) {
            pasteRun += character;
            continue;
        }
        if (!pasteRun.isEmpty()) {
            // The run must go out before the next key to keep the order. `typed` goes along so
            // that a stop inside the paste can report what was typed before it.
            co_await paste(pasteRun, typed);
            typed += pasteRun;
            pasteRun.clear();
        }
        tap(*keysym);
        typed += character;
    }
    if (!pasteRun.isEmpty())
        co_await paste(pasteRun, typed);
    co_await session_.confirmKeysyms();
}

void RemoteDesktopTyper::tap(unsigned long keysym) {
    session_.sendKeysym(keysym, true);
    session_.sendKeysym(keysym, false);
}

QCoro::Task<> RemoteDesktopTyper::paste(QString text, QString typed) {
    // Keys before the paste reach the application first.
    co_await session_.confirmKeysyms();
    // Saved once per typing: at later pastes the clipboard holds our own offer, which must not
    // replace the user's contents.
    if (!saved_) {
        std::optional<SavedClipboard> saved = co_await SavedClipboard::take(clock_);
        if (!saved)
            throw TypingStopped(typed, ParloCore::InsertionStop::clipboardUnsaved);
        saved_ = std::move(saved);
    } else if (!offerHolds()) {
        // The user copied something after the last paste: it stays.
        throw TypingStopped(typed, ParloCore::InsertionStop::clipboardTaken);
    }
    co_await offer(text);
    if (!offerHolds())
        throw TypingStopped(typed, ParloCore::InsertionStop::clipboardTaken);
    // Saving and the desktop's take-up took a while: the check comes right before the keys.
    if (pasteCheck_) {
        if (const auto stop = pasteCheck_())
            throw TypingStopped(typed, *stop);
    }
    const int readsBefore = offer_->textReads();
    // Keeps the highest count seen, so if the desktop read this offer twice, the next one waits
    // for two reads.
    desktopReads_ = std::max(desktopReads_.value_or(0), readsBefore);
    sendPasteKeys();
    co_await session_.confirmKeysyms();
    // The pause gives the application time to insert the text before more keys or another offer
    // follow. Without a read there is nothing to wait for.
    if (co_await offerRead(readsBefore))
        co_await clock_.sleep(insertPause);
}

QCoro::Task<> RemoteDesktopTyper::offer(QString text) {
    // The clipboard takes ownership in the next call, so the offer is never deleted here.
    offer_ = new ClipboardOffer(text);
    QGuiApplication::clipboard()->setMimeData(offer_, QClipboard::Clipboard);
    // Gone when another program took the clipboard meanwhile: then nothing is worth waiting for.
    auto waited = std::chrono::milliseconds(0);
    for (; offer_ && !offer_->asked() && waited < takeUpPatience; waited += takeUpPoll)
        co_await clock_.sleep(takeUpPoll);
    // The time already waited is passed on, so both waits together share one `takeUpPatience`.
    if (offer_ && offer_->asked())
        co_await awaitDesktopReads(waited);
}

// A read the desktop makes of its own accord is no paste: counted as one, it would let the
// clipboard change back before the application read the text. So the keys wait for as many reads
// as the desktop made of the offers before; at the first paste, until the reads stop.
QCoro::Task<> RemoteDesktopTyper::awaitDesktopReads(std::chrono::milliseconds waited) {
    if (desktopReads_) {
        for (; offer_ && offer_->textReads() < *desktopReads_ && waited < takeUpPatience;
             waited += takeUpPoll)
            co_await clock_.sleep(takeUpPoll);
        co_return;
    }
    int seen = offer_->textReads();
    auto quiet = std::chrono::milliseconds(0);
    // Any new read starts the quiet period again; `takeUpPatience` still bounds the whole wait.
    while (offer_ && quiet < copyPatience && waited < takeUpPatience) {
        co_await clock_.sleep(takeUpPoll);
        waited += takeUpPoll;
        const int reads = offer_ ? offer_->textReads() : seen;
        quiet = reads == seen ? quiet + takeUpPoll : std::chrono::milliseconds(0);
        seen = reads;
    }
    // An offer lost on the way gives no reliable count, so the next paste measures again.
    if (offer_)
        desktopReads_ = seen;
}

void RemoteDesktopTyper::sendPasteKeys() {
    session_.sendKeysym(XKB_KEY_Control_L, true);
    if (terminal_)
        session_.sendKeysym(XKB_KEY_Shift_L, true);
    // With Shift held the keysym is the capital letter. The modifiers are then released in reverse
    // order.
    tap(terminal_ ? XKB_KEY_V : XKB_KEY_v);
    if (terminal_)
        session_.sendKeysym(XKB_KEY_Shift_L, false);
    session_.sendKeysym(XKB_KEY_Control_L, false);
}

QCoro::Task<bool> RemoteDesktopTyper::offerRead(int readsBefore) {
    for (auto waited = std::chrono::milliseconds(0);
         offer_ && offer_->textReads() <= readsBefore && waited < readPatience;
         waited += takeUpPoll)
        co_await clock_.sleep(takeUpPoll);
    // With 2 reads before the keys, the third counts as the paste. An offer that has gone gives
    // false, even if it was read.
    co_return offer_ && offer_->textReads() > readsBefore;
}

bool RemoteDesktopTyper::offerHolds() const {
    // Compares the objects, not their text: the same words copied by someone else are not our
    // offer.
    return offer_ && QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard) == offer_.data();
}

QCoro::Task<> RemoteDesktopTyper::pressBackspace(int count) {
    co_await session_.ensureStarted();
    for (int i = 0; i < count; ++i)
        tap(XKB_KEY_BackSpace);
    co_await session_.confirmKeysyms();
}

void RemoteDesktopTyper::finish() {
    // Must come before `offer_` is cleared, since `offerHolds` needs it. If something newer is on
    // the clipboard, that stays.
    if (saved_ && offerHolds())
        saved_->restore();
    saved_.reset();
    offer_ = nullptr;
    pasteCheck_ = nullptr;
    // The next typing reads the layout afresh. The session and `desktopReads_` are kept.
    onLayout_ = nullptr;
    terminal_ = false;
}

bool RemoteDesktopTyper::modifierHeld() {
    return modifierHeld_ && modifierHeld_();
}

QCoro::Task<bool> RemoteDesktopTyper::catchUp() {
    if (session_.started())
        co_await session_.confirmKeysyms();
    // The portal has handled the keys, but that says nothing about the application, hence false
    // even after a successful wait.
    co_return false;
}

std::optional<quint64> RemoteDesktopTyper::otherKeyPresses() {
    return std::nullopt;
}

} // namespace Parlo
