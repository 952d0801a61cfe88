/*
 * Types a text in chunks through the key typer and keeps one record of it, from which undo works.
 * `insert` notes the focused element before typing and the caret after it. `undoLastInsertion`
 * consumes that record, compares it with the present focus and presses Backspace once per
 * character. Where the caret can be read, `deleteRemainder` then follows it back to where typing
 * began, with `settledCaret` telling when the application has caught up.
 */
#include "KeystrokeInserter.h"

#include "Parlo/platform/FocusInspector.h"
#include "Parlo/platform/KeyTyper.h"
#include "Parlo/platform/Permissions.h"
#include "Parlo/platform/TypingChunks.h"
#include "ParloCore/dictation/ServiceError.h"

#include <QList>

namespace Parlo {

using ParloCore::InsertionBlock;

KeystrokeInserter::KeystrokeInserter(Permissions& permissions, FocusInspector& focus,
                                     KeyTyper& typer, ParloCore::Clock& clock)
    : permissions_(permissions)
    , focus_(focus)
    , typer_(typer)
    , clock_(clock) {}

std::optional<InsertionBlock> KeystrokeInserter::currentBlock() {
    if (!permissions_.isAccessibilityTrusted())
        return InsertionBlock::accessibilityMissing;
    if (permissions_.isSecureInputActive())
        return InsertionBlock::secureField;
    const auto element = focus_.focusedElement();
    if (!element)
        return InsertionBlock::noFocusedField;
    // Tested before `acceptsText`, so a password field that takes text is still reported as
    // secure.
    if (element->isPasswordField())
        return InsertionBlock::secureField;
    if (element->acceptsText())
        return std::nullopt;
    return InsertionBlock::noFocusedField;
}

QCoro::Task<ParloCore::InsertionResult> KeystrokeInserter::insert(QString text) {
    // Cleared first, so that an insertion that throws leaves no older text to undo.
    last_.reset();
    const auto element = focus_.focusedElement();
    // Keystrokes sent while another client holds the keyboard would go to that client.
    if (permissions_.probeSecureInput())
        throw ParloCore::ServiceError(
            QStringLiteral("A password prompt or the lock screen has the keyboard."));
    co_await typer_.prepare(text);
    for (const auto& chunk : TypingChunks::split(text))
        co_await typer_.typeChunk(chunk);
    // The caret is recorded as the end of the typed text. Read before the application has handled
    // the last keys, it would differ from the caret undo finds later, and undo would refuse.
    co_await clock_.sleep(settleWait);
    Record record{text, element, std::nullopt, permissions_.frontmostProcessId(), std::nullopt};
    if (element) {
        record.caret = focus_.caretOf(element->id);
        // Typing replaces a selection, so the caret from before need not be where the new text
        // begins. Without a start, undo skips `deleteRemainder`.
        if (!element->hasSelection)
            record.start = element->caret;
    }
    last_ = std::move(record);
    co_return ParloCore::InsertionResult{text, std::nullopt};
}

QCoro::Task<bool> KeystrokeInserter::undoLastInsertion() {
    if (!last_)
        co_return false;
    // Taken out before the checks: each insertion gets one undo attempt, even when a check below
    // refuses it.
    const Record record = std::move(*last_);
    last_.reset();
    permissions_.probeSecureInput();
    if (currentBlock())
        co_return false;
    if (permissions_.frontmostProcessId() != record.pid)
        co_return false;
    if (record.caret && !caretUnchanged(record))
        co_return false;
    const auto characters = TypingChunks::characterCount(record.text);
    co_await typer_.prepare(QString());
    co_await typer_.pressBackspace(int(characters));
    if (record.caret && record.start)
        co_await deleteRemainder(record, characters);
    co_return true;
}

QCoro::Task<> KeystrokeInserter::deleteRemainder(Record record, qsizetype pressed) {
    // Many toolkits delete one code point per Backspace rather than a whole character: press
    // on, one at a time, while the caret shows that typed text is left, never more times than
    // the text has code points.
    const auto id = record.element->id;
    const auto codePoints = record.text.toUcs4().size();
    auto caret = co_await settledCaret(id, *record.start, std::nullopt);
    // With a start of 5 and one character of two code points, a caret at 6 after the first
    // Backspace leads to one more; `pressed` is then 2 and the loop ends.
    for (; pressed < codePoints && caret && *caret > *record.start; ++pressed) {
        co_await typer_.pressBackspace(1);
        caret = co_await settledCaret(id, *record.start, caret);
    }
}

QCoro::Task<std::optional<int>> KeystrokeInserter::settledCaret(AccessibleId id, int floor,
                                                                std::optional<int> changedFrom) {
    auto caret = focus_.caretOf(id);
    const auto start = clock_.monotonic();
    auto steadySince = start;
    for (;;) {
        const auto now = clock_.monotonic();
        // An unreadable caret, one at or below the floor, or one that differs from `changedFrom`
        // ends the wait at once. Otherwise it takes 100 ms without a change, or 1000 ms in all.
        if (!caret || *caret <= floor || (changedFrom && caret != changedFrom) ||
            now - steadySince >= caretSteady || now - start >= caretPatience)
            co_return std::optional<int>(caret);
        co_await clock_.sleep(caretPoll);
        const auto next = focus_.caretOf(id);
        if (next != caret) {
            caret = next;
            // A change restarts only the steady time; `start` stays, which bounds the wait for a
            // caret that keeps moving.
            steadySince = clock_.monotonic();
        }
    }
}

// Reads `record.caret` unchecked, so the caller must test it first. A caret that can't be read now
// counts as changed.
bool KeystrokeInserter::caretUnchanged(const Record& record) {
    const auto now = focus_.focusedElement();
    if (!now || !record.element || now->id != record.element->id)
        return false;
    return now->caret && *now->caret == *record.caret;
}

} // namespace Parlo
