#include "KeystrokeInserter.h"

#include "ChromiumProcess.h"
#include "Parlo/platform/focus/FocusInspector.h"
#include "Parlo/platform/frontmost/FrontmostApplication.h"
#include "Parlo/platform/permissions/Permissions.h"
#include "Parlo/platform/typer/KeyTyper.h"
#include "Parlo/platform/typer/TypingStopped.h"
#include "ParloCore/dictation/ServiceError.h"
#include "TargetText.h"
#include "TerminalWindows.h"
#include "TypingChunks.h"

#include <QCoreApplication>
#include <algorithm>

namespace Parlo {

using ParloCore::InsertionBlock;

namespace {

const QLatin1String terminalRole("terminal");

// Marks the inserter busy for as long as it lives.
class BusyTyping {
public:
    explicit BusyTyping(bool& busy)
        : busy_(busy) {
        busy_ = true;
    }
    ~BusyTyping() { busy_ = false; }
    BusyTyping(const BusyTyping&) = delete;
    BusyTyping& operator=(const BusyTyping&) = delete;

private:
    bool& busy_;
};

} // namespace

KeystrokeInserter::KeystrokeInserter(Permissions& permissions, FocusInspector& focus,
                                     FrontmostApplication& frontmost, KeyTyper& typer,
                                     ParloCore::Clock& clock)
    : permissions_(permissions)
    , focus_(focus)
    , frontmost_(frontmost)
    , typer_(typer)
    , clock_(clock) {}

std::optional<InsertionBlock> KeystrokeInserter::currentBlock() {
    if (permissions_.typingNeedsAccessibility() && !permissions_.isAccessibilityTrusted())
        return InsertionBlock::accessibilityMissing;
    if (const auto block = blockOfSecureInput())
        return block;
    const auto element = focus_.focusedElement();
    if (!element) {
        // An application that tells the accessibility tree nothing may well have a field
        // focused: typing there is allowed, except into a browser's page, which may have none.
        const auto pid = frontmost_.processId();
        if (pid && !focus_.exposesAccessibility(*pid) && !ChromiumProcess::runs(*pid))
            return std::nullopt;
        return InsertionBlock::noFocusedField;
    }
    if (element->isPasswordField())
        return InsertionBlock::secureField;
    if (element->acceptsText())
        return std::nullopt;
    return InsertionBlock::noFocusedField;
}

std::optional<InsertionBlock> KeystrokeInserter::blockOfSecureInput() {
    if (!permissions_.isSecureInputActive())
        return std::nullopt;
    // A grab found once (an open menu, a viewer, the lock screen) ends some time: ask again,
    // which costs nothing visible while the keyboard is still held elsewhere.
    const auto now = clock_.monotonic();
    if (!lastReprobe_ || now - *lastReprobe_ >= reprobeInterval) {
        lastReprobe_ = now;
        permissions_.probeSecureInput();
    }
    if (permissions_.isSecureInputActive())
        return InsertionBlock::secureField;
    return std::nullopt;
}

std::optional<QString> KeystrokeInserter::textBeforeCaret() {
    const auto element = focus_.focusedElement();
    if (!element)
        return textOfOwnTyping();
    // Typing replaces a selection: what comes before the typed text is then not known here.
    if (!element->caret || element->hasSelection || element->isPasswordField())
        return std::nullopt;
    const int end = *element->caret;
    const int start = std::max(0, end - int(ParloCore::TextInserter::caretContextLength));
    return focus_.textOf(element->id, start, end);
}

std::optional<QString> KeystrokeInserter::textOfOwnTyping() {
    // In a window whose field cannot be read, the text before the cursor is Parlo's own last
    // typing there, as long as nothing else went into that window since.
    if (!last_ || last_->target.element)
        return std::nullopt;
    const auto front = frontmost_.window();
    if (front.windowId != last_->target.window || front.processId != last_->target.pid ||
        typer_.otherKeyPresses() != last_->otherKeyPresses)
        return std::nullopt;
    QString tail = last_->text.right(ParloCore::TextInserter::caretContextLength);
    if (!tail.isEmpty() && tail.front().isLowSurrogate())
        tail.remove(0, 1);
    return tail;
}

QCoro::Task<ParloCore::InsertionResult> KeystrokeInserter::insert(QString text) {
    // The typer holds one typing's keys and borrowed clipboard: a second one at the same time
    // would type between its keys and lose the clipboard it saved.
    if (busy_)
        throw ParloCore::ServiceError(QCoreApplication::translate(
            "KeystrokeInserter", "Another insertion is still being typed."));
    const BusyTyping busy(busy_);
    last_.reset();
    const Target target = observeTarget();
    // Keystrokes sent while another client holds the keyboard would go to that client.
    if (permissions_.probeSecureInput())
        throw ParloCore::ServiceError(QCoreApplication::translate(
            "KeystrokeInserter", "A password prompt or the lock screen has the keyboard."));
    const bool multiLine = target.element && target.element->multiLine && !target.terminal;
    QString keys = TargetText::forTarget(text, multiLine);
    // A tab there would leave the field and send the rest of the text elsewhere.
    if (target.element && target.element->tabMovesFocus())
        keys.replace(QLatin1Char('\t'), QLatin1Char(' '));
    ParloCore::InsertionResult typed;
    try {
        typer_.setTerminalTarget(target.terminal);
        typer_.setNativeWaylandTarget(target.nativeWayland);
        // A chunk may paste several times, with waits between: focus is checked before each.
        typer_.setPasteCheck([this, &target]() -> std::optional<ParloCore::InsertionStop> {
            if (!focusStayed(target))
                return ParloCore::InsertionStop::focusMoved;
            return std::nullopt;
        });
        co_await typer_.prepare(keys);
        for (const auto& chunk : TypingChunks::split(keys)) {
            typed.stop = co_await readyForBurst(target);
            if (typed.stop)
                break;
            const bool focusKey = TypingChunks::endsWithFocusKey(chunk);
            const auto caretBefore = focusKey && target.element
                                         ? co_await caretOnceShown(target, typed.typed)
                                         : std::nullopt;
            try {
                co_await typer_.typeChunk(chunk);
            } catch (const TypingStopped& stopped) {
                typed.typed += stopped.typed();
                typed.stop = stopped.reason();
                break;
            } catch (const ParloCore::ServiceError&) {
                typed.stop = ParloCore::InsertionStop::noFreeKey;
                break;
            }
            typed.typed += chunk;
            if (focusKey) {
                co_await focusKeyHandled(target, caretBefore);
                // The field's own state shows a lost focus before the event that reports it.
                if (target.element && !stillFocused(*target.element)) {
                    typed.stop = ParloCore::InsertionStop::focusMoved;
                    break;
                }
            }
        }
    } catch (...) {
        typer_.finish();
        throw;
    }
    typer_.finish();
    if (!typed.typed.isEmpty())
        last_ = co_await settle(typed.typed, target);
    co_return typed;
}

KeystrokeInserter::Target KeystrokeInserter::observeTarget() {
    Target target;
    target.element = focus_.focusedElement();
    const auto front = frontmost_.window();
    target.window = front.windowId;
    target.pid = front.processId;
    target.terminal = (target.element && target.element->role == terminalRole) ||
                      TerminalWindows::isTerminal(front.windowClass);
    target.nativeWayland = front.nativeWayland;
    return target;
}

QCoro::Task<std::optional<ParloCore::InsertionStop>>
KeystrokeInserter::readyForBurst(const Target& target) {
    // Keys queued in the target go wherever its focus is when it gets to them: keep at most one
    // burst ahead of it.
    co_await typer_.catchUp();
    const bool released = co_await modifiersReleased();
    if (!released)
        co_return ParloCore::InsertionStop::modifierHeld;
    if (!focusStayed(target))
        co_return ParloCore::InsertionStop::focusMoved;
    co_return std::nullopt;
}

QCoro::Task<bool> KeystrokeInserter::modifiersReleased() {
    // Letters typed with Control or Alt down are shortcuts. The user's keys are theirs: wait for
    // them to come up, never lift them.
    const auto since = clock_.monotonic();
    while (typer_.modifierHeld()) {
        if (clock_.monotonic() - since >= modifierPatience)
            co_return false;
        co_await clock_.sleep(modifierPoll);
    }
    co_return true;
}

bool KeystrokeInserter::focusStayed(const Target& target) {
    if (target.window && frontmost_.windowId() != target.window)
        return false;
    if (!target.element)
        return true;
    const auto now = focus_.trackedFocus();
    if (now)
        return now->id == target.element->id && !now->isPasswordField();
    // A window that is still settling may report focus lost without saying where it went:
    // then the tree itself tells whether the field still has it.
    return stillFocused(*target.element);
}

QCoro::Task<std::optional<int>> KeystrokeInserter::caretOnceShown(const Target& target,
                                                                  QString typedSoFar) {
    const auto& element = *target.element;
    if (element.hasSelection || !element.caret)
        co_return focus_.caretOf(element.id);
    // Named, not a temporary in the co_await expression: g++ 12 destroys those twice.
    const FieldState unknown;
    const std::optional<QString> goal = std::move(typedSoFar);
    const auto steady = co_await steadyState(element.id, element.caret, unknown, goal);
    co_return steady.state.caret;
}

bool KeystrokeInserter::stillFocused(const FocusedElement& element) {
    const auto now = focus_.focusedElement();
    return now && now->id == element.id && !now->isPasswordField();
}

QCoro::Task<> KeystrokeInserter::focusKeyHandled(const Target& target, std::optional<int> before) {
    // The window manager's answer to a ping says nothing of where a browser's page put the key.
    if (!target.element || !before)
        co_return;
    const auto begin = clock_.monotonic();
    while (clock_.monotonic() - begin < caretPatience) {
        const auto tracked = focus_.trackedFocus();
        if (!tracked || tracked->id != target.element->id ||
            focus_.caretOf(target.element->id) != before)
            co_return;
        co_await clock_.sleep(caretPoll);
    }
}

QCoro::Task<KeystrokeInserter::Record> KeystrokeInserter::settle(QString typed, Target target) {
    Record record{std::move(typed), std::move(target), {}, {}, {}, {}};
    co_await typer_.catchUp();
    if (const auto& element = record.target.element) {
        if (!element->hasSelection)
            record.start = element->caret;
        if (element->caret) {
            // Named, not a temporary in the co_await expression: g++ 12 destroys those twice.
            // Before typing, the text from the start to the caret was empty.
            const FieldState before{element->caret, record.start ? std::optional<QString>(QString())
                                                                 : std::nullopt};
            const std::optional<QString> goal =
                record.start ? std::optional<QString>(record.text) : std::nullopt;
            const auto steady = co_await steadyState(element->id, record.start, before, goal);
            record.caret = steady.state.caret;
            if (record.start && record.caret)
                record.typedInField = focus_.textOf(element->id, *record.start, *record.caret);
        }
    }
    record.otherKeyPresses = typer_.otherKeyPresses();
    record.target.pid = frontmost_.processId();
    co_return record;
}

QCoro::Task<ParloCore::UndoOutcome> KeystrokeInserter::undoLastInsertion() {
    using ParloCore::UndoOutcome;
    if (!last_ || busy_)
        co_return UndoOutcome::refused;
    const BusyTyping busy(busy_);
    const Record record = std::move(*last_);
    last_.reset();
    permissions_.probeSecureInput();
    if (record.target.element)
        co_await fieldAnswers();
    if (!mayUndo(record))
        co_return UndoOutcome::refused;
    if (!record.caret) {
        // Without a caret to compare, only the keyboard can tell that nothing else was typed.
        // A keyboard that cannot be watched (a Wayland compositor tells nothing of the others)
        // leaves the window in front as the only check, within the few seconds of the undo
        // offer.
        co_await typer_.catchUp();
        if (typer_.otherKeyPresses() != record.otherKeyPresses)
            co_return UndoOutcome::refused;
    }
    // Terminals erase one code point per Backspace, other toolkits at least one character.
    const auto presses = record.target.terminal ? TypingChunks::codePointCount(record.text)
                                                : TypingChunks::characterCount(record.text);
    try {
        typer_.setTerminalTarget(record.target.terminal);
        typer_.setNativeWaylandTarget(record.target.nativeWayland);
        co_await typer_.prepare(QString());
        co_await typer_.pressBackspace(int(presses));
        if (record.caret && record.start)
            co_await deleteRemainder(record, presses);
    } catch (...) {
        typer_.finish();
        throw;
    }
    typer_.finish();
    if (!record.caret || !record.start)
        co_return UndoOutcome::removed;
    const bool remains = co_await typedTextRemains(record);
    co_return remains ? UndoOutcome::incomplete : UndoOutcome::removed;
}

QCoro::Task<bool> KeystrokeInserter::typedTextRemains(Record record) {
    const auto id = record.target.element->id;
    const FieldState now = readState(id, record.start);
    if (!onlyTypedTextLeft(record, now))
        co_return false;
    // A target still working through the presses gets the usual patience first.
    const std::optional<QString> nothingLeft = QString();
    const auto steady = co_await steadyState(id, record.start, now, nothingLeft);
    co_return onlyTypedTextLeft(record, steady.state);
}

QCoro::Task<> KeystrokeInserter::fieldAnswers() {
    // A busy application may answer late, or report focus leaving and coming back.
    const auto since = clock_.monotonic();
    while (!focus_.focusedElement() && clock_.monotonic() - since < caretPatience)
        co_await clock_.sleep(caretPoll);
}

bool KeystrokeInserter::mayUndo(const Record& record) {
    if (const auto block = currentBlock();
        block && !(block == InsertionBlock::noFocusedField && !record.target.element))
        return false;
    if (const auto front = frontmost_.window();
        front.processId != record.target.pid || front.windowId != record.target.window)
        return false;
    return !record.caret || caretUnchanged(record);
}

QCoro::Task<> KeystrokeInserter::deleteRemainder(Record record, qsizetype pressed) {
    // Many toolkits delete one code point, or one mark of a decomposed character, per Backspace
    // rather than a whole character: while the field shows typed text left, press once more per
    // character left (no toolkit deletes more than a character per press), and again until none
    // is left. More is pressed only once the target has handled every press so far: it answered
    // a ping, the field shows at least one mark gone per press, and the field stayed put for a
    // while. A target that goes on changing after its answer to a ping (a browser's page works
    // apart from the window) must stay put for longer. Without a change nothing more is pressed:
    // a press too many deletes what the user wrote before, one too few leaves typed text.
    const auto id = record.target.element->id;
    const auto most = TypingChunks::mostBackspaces(record.text);
    const std::optional<QString> nothingLeft = QString();
    FieldState last{record.caret, record.typedInField};
    bool lagging = false;
    while (pressed < most) {
        const bool answered = co_await typer_.catchUp();
        const FieldState atAnswer = readState(id, record.start);
        const auto quiet = lagging || !answered ? caretPatience : unexpectedSteady;
        const auto steady = co_await steadyState(id, record.start, last, nothingLeft, quiet);
        if (!steady.changed)
            co_return;
        lagging = lagging || steady.state != atAnswer;
        last = steady.state;
        if (!onlyTypedTextLeft(record, last))
            co_return;
        if (!marksGoneFor(record, last, pressed))
            continue;
        const auto more = std::min(TypingChunks::characterCount(*last.text), most - pressed);
        co_await typer_.pressBackspace(int(more));
        pressed += more;
    }
}

KeystrokeInserter::FieldState KeystrokeInserter::readState(const AccessibleId& id,
                                                           std::optional<int> start) {
    FieldState state{focus_.caretOf(id), std::nullopt};
    if (start && state.caret && *state.caret >= *start) {
        state.text = focus_.textOf(id, *start, *state.caret);
        // A target at work may have moved its caret between the two questions: then the text
        // read belongs to no caret.
        if (focus_.caretOf(id) != state.caret)
            state.text.reset();
    }
    return state;
}

bool KeystrokeInserter::marksGoneFor(const Record& record, const FieldState& state,
                                     qsizetype pressed) {
    const auto marks = [](const QString& text) {
        return TypingChunks::codePointCount(text.normalized(QString::NormalizationForm_D));
    };
    return marks(record.typedInField.value_or(record.text)) -
               marks(state.text.value_or(QString())) >=
           pressed;
}

bool KeystrokeInserter::onlyTypedTextLeft(const Record& record, const FieldState& state) {
    if (!record.start || !state.caret || *state.caret <= *record.start || !state.text ||
        state.text->isEmpty())
        return false;
    const QString typed = record.typedInField.value_or(record.text);
    return typed.normalized(QString::NormalizationForm_D)
        .startsWith(state.text->normalized(QString::NormalizationForm_D));
}

QCoro::Task<KeystrokeInserter::Steady>
KeystrokeInserter::steadyState(AccessibleId id, std::optional<int> start, FieldState from,
                               std::optional<QString> goal,
                               std::chrono::milliseconds unexpectedQuiet) {
    Steady steady{readState(id, start), false};
    steady.changed = steady.state != from;
    const auto begin = clock_.monotonic();
    auto steadySince = begin;
    for (;;) {
        const auto now = clock_.monotonic();
        const bool reached = goal && steady.state.text == goal;
        const auto quiet = !goal || reached ? caretSteady : unexpectedQuiet;
        if ((steady.changed && reached) || (steady.changed && now - steadySince >= quiet) ||
            now - steadySince >= caretPatience || now - begin >= changingPatience)
            co_return steady;
        co_await clock_.sleep(caretPoll);
        const auto next = readState(id, start);
        if (next != steady.state) {
            steady.state = next;
            steady.changed = next != from;
            steadySince = clock_.monotonic();
        }
    }
}

bool KeystrokeInserter::caretUnchanged(const Record& record) {
    const auto now = focus_.focusedElement();
    const auto& element = record.target.element;
    if (!now || !element || now->id != element->id)
        return false;
    return now->caret && *now->caret == *record.caret;
}

} // namespace Parlo
