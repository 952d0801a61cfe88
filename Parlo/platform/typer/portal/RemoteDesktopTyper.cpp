/*
 * Types a chunk as a mix of key taps and clipboard pastes while keeping the order of the text.
 * `typeChunk` splits it into grapheme clusters, taps those for which `keysymOnLayout` finds a key
 * and gathers the others into runs for `paste`. The layout test and the saved clipboard last for
 * one typing: `prepare` or the first chunk reads the layout, the first paste saves the clipboard,
 * and `finish` ends both.
 */
#include "RemoteDesktopTyper.h"

#include "ClipboardOffer.h"
#include "Parlo/platform/typer/x11/UnicodeKeysyms.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <xkbcommon/xkbcommon.h>

namespace Parlo {

RemoteDesktopTyper::RemoteDesktopTyper(const QDBusConnection& bus, LayoutReader layout,
                                       ParloCore::Clock& clock)
    : session_(bus)
    , readLayout_(std::move(layout))
    , clock_(clock) {}

QCoro::Task<> RemoteDesktopTyper::prepare(QString) {
    co_await session_.ensureStarted();
    onLayout_ = readLayout_();
}

// A cluster of several code points, such as a letter with a combining accent, has no single keysym
// and is pasted whole. Return and Tab are accepted without asking the layout.
std::optional<unsigned long> RemoteDesktopTyper::keysymOnLayout(const QString& character) const {
    const auto codePoints = character.toUcs4();
    if (codePoints.size() != 1)
        return std::nullopt;
    const char32_t codePoint = codePoints.front();
    const unsigned long control = UnicodeKeysyms::forCodePoint(codePoint);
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
    if (!onLayout_)
        onLayout_ = readLayout_();
    // If the layout lacks only the arrow, "ab→→c" taps a and b, pastes both arrows at once, then
    // taps c. Gathering the run matters because each paste costs at least the `pasteSettle` wait
    // of 250 ms.
    QString pasteRun;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, chunk);
    for (qsizetype start = 0, end = graphemes.toNextBoundary(); end != -1;
         start = end, end = graphemes.toNextBoundary()) {
        const QString character = chunk.mid(start, end - start);
        const auto keysym = keysymOnLayout(character);
        if (!keysym) {
            pasteRun += character;
            continue;
        }
        // The pending run comes earlier in the text, so it must go out before this key.
        if (!pasteRun.isEmpty()) {
            co_await paste(pasteRun);
            pasteRun.clear();
        }
        tap(*keysym);
    }
    if (!pasteRun.isEmpty())
        co_await paste(pasteRun);
    co_await session_.confirmKeysyms();
}

void RemoteDesktopTyper::tap(unsigned long keysym) {
    session_.sendKeysym(keysym, true);
    session_.sendKeysym(keysym, false);
}

QCoro::Task<> RemoteDesktopTyper::paste(QString text) {
    // Keys before the paste reach the application first; the clipboard changes only after the
    // previous paste had time to read it.
    co_await session_.confirmKeysyms();
    // Only the first paste of a typing saves: by the second one the clipboard may hold the text of
    // the first.
    if (!saved_)
        saved_ = SavedClipboard::take();
    co_await offer(text);
    session_.sendKeysym(XKB_KEY_Control_L, true);
    if (terminal_)
        session_.sendKeysym(XKB_KEY_Shift_L, true);
    // The keysym matches the Shift state set above: capital V while Shift is down, small v
    // otherwise.
    tap(terminal_ ? XKB_KEY_V : XKB_KEY_v);
    if (terminal_)
        session_.sendKeysym(XKB_KEY_Shift_L, false);
    session_.sendKeysym(XKB_KEY_Control_L, false);
    co_await session_.confirmKeysyms();
    co_await clock_.sleep(pasteSettle);
}

// Checks every 5 ms, at most 60 times, and then returns either way, so the paste goes ahead even
// if the formats were never read.
QCoro::Task<> RemoteDesktopTyper::offer(QString text) {
    // The clipboard owns the object and deletes it when the contents are replaced. The QPointer
    // then turns null, where a plain pointer would dangle.
    const QPointer<ClipboardOffer> offered = new ClipboardOffer(text);
    QGuiApplication::clipboard()->setMimeData(offered, QClipboard::Clipboard);
    // Gone when another program took the clipboard meanwhile: then nothing is worth waiting for.
    for (auto waited = std::chrono::milliseconds(0);
         offered && !offered->asked() && waited < takeUpPatience; waited += takeUpPoll)
        co_await clock_.sleep(takeUpPoll);
}

QCoro::Task<> RemoteDesktopTyper::pressBackspace(int count) {
    co_await session_.ensureStarted();
    for (int i = 0; i < count; ++i)
        tap(XKB_KEY_BackSpace);
    co_await session_.confirmKeysyms();
}

void RemoteDesktopTyper::finish() {
    if (saved_) {
        saved_->restore();
        saved_.reset();
    }
    // Dropped so that the next typing reads the layout afresh, in case the user has switched it.
    onLayout_ = nullptr;
    terminal_ = false;
}

bool RemoteDesktopTyper::modifierHeld() {
    return false;
}

QCoro::Task<bool> RemoteDesktopTyper::catchUp() {
    // With no session running there is nothing to confirm, and catching up should not bring up the
    // permission dialog.
    if (session_.started())
        co_await session_.confirmKeysyms();
    co_return false;
}

std::optional<quint64> RemoteDesktopTyper::otherKeyPresses() {
    return std::nullopt;
}

} // namespace Parlo
