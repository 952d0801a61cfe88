#pragma once

#include "Parlo/platform/focus/FocusedElement.h"
#include "ParloCore/dictation/Clock.h"
#include "ParloCore/dictation/InsertionResult.h"
#include "ParloCore/dictation/TextInserter.h"

#include <chrono>

namespace Parlo {

class FocusInspector;
class FrontmostApplication;
class KeyTyper;
class Permissions;

// Types text at the focused field's cursor and takes the last typing back while the same
// application is in front and its caret has not moved. Main thread only; the services passed
// in must outlive the inserter.
//
// Before every burst of keys the inserter waits for the target to have handled the previous
// one, for the user's modifier keys to come up, and checks that focus has not moved; it stops
// typing, keeping what went out as the last insertion, when a modifier stays down or focus moved.
class KeystrokeInserter final : public ParloCore::TextInserter {
public:
    static constexpr std::chrono::milliseconds modifierPoll{10};
    static constexpr std::chrono::milliseconds modifierPatience{1500};
    // The caret is read at this pace. A field that shows what the keys should have made of it
    // has handled them; otherwise its state is taken as final once it stays put for
    // `caretSteady` after it moved, or `unexpectedSteady` when what it shows is not what the keys
    // should have made (a target that lags behind pauses now and then); a caret that does not
    // move is given up on after `caretPatience`, one that keeps moving after `changingPatience`.
    static constexpr std::chrono::milliseconds caretPoll{10};
    static constexpr std::chrono::milliseconds caretSteady{100};
    static constexpr std::chrono::milliseconds unexpectedSteady{500};
    static constexpr std::chrono::milliseconds caretPatience{2000};
    static constexpr std::chrono::milliseconds changingPatience{30000};
    // A probe that found the keyboard held is repeated no more often than this.
    static constexpr std::chrono::milliseconds reprobeInterval{250};

    KeystrokeInserter(Permissions& permissions, FocusInspector& focus,
                      FrontmostApplication& frontmost, KeyTyper& typer, ParloCore::Clock& clock);

    std::optional<ParloCore::InsertionBlock> currentBlock() override;
    std::optional<QString> textBeforeCaret() override;
    // Throws ServiceError, without typing, when a password prompt or locker holds the keyboard
    // or another insertion or undo is still typing (an undo meanwhile is refused).
    // When typing has to stop, the part typed so far is the last insertion and the result says
    // why it stopped. The typed text is the text as it went out: line feeds are spaces outside
    // a multi-line field, and so are the tabs of a field that Tab leaves.
    QCoro::Task<ParloCore::InsertionResult> insert(QString text) override;
    QCoro::Task<ParloCore::UndoOutcome> undoLastInsertion() override;

private:
    // Where keys go: what had focus before typing, the window and process in front, whether that
    // is a terminal and whether it is a native Wayland client.
    struct Target {
        std::optional<FocusedElement> element;
        std::optional<quint64> window;
        std::optional<qint32> pid;
        bool terminal = false;
        bool nativeWayland = false;
    };
    struct Record {
        QString text;
        Target target;
        // The caret once the target had handled every key.
        std::optional<int> caret;
        // The caret before typing, when nothing was selected: where undo must bring it back.
        std::optional<int> start;
        // The field's text from `start` to `caret`: what the typing became there.
        std::optional<QString> typedInField;
        std::optional<quint64> otherKeyPresses;
    };
    // The caret and, when a start is given, the text from there to the caret.
    struct FieldState {
        std::optional<int> caret;
        std::optional<QString> text;
        friend bool operator==(const FieldState&, const FieldState&) = default;
    };
    struct Steady {
        FieldState state;
        bool changed = false;
    };

    Target observeTarget();
    // The end of the last insertion, while the window it went into cannot be read, is still in
    // front and has had no other key since.
    std::optional<QString> textOfOwnTyping();
    std::optional<ParloCore::InsertionBlock> blockOfSecureInput();
    QCoro::Task<std::optional<ParloCore::InsertionStop>> readyForBurst(const Target& target);
    QCoro::Task<bool> modifiersReleased();
    bool focusStayed(const Target& target);
    // The caret once the field shows `typedSoFar` after the caret it had before typing (or has
    // settled otherwise): a key that may move focus moves the caret only after that.
    QCoro::Task<std::optional<int>> caretOnceShown(const Target& target, QString typedSoFar);
    // Asks the application whether `element` still has focus.
    bool stillFocused(const FocusedElement& element);
    // Waits, up to `caretPatience`, until the target's caret moved from `before` or focus left
    // it: the key that may move focus has been handled either way.
    QCoro::Task<> focusKeyHandled(const Target& target, std::optional<int> before);
    QCoro::Task<Record> settle(QString typed, Target target);
    // Waits, up to `caretPatience`, until the accessibility tree reports a focused object.
    QCoro::Task<> fieldAnswers();
    bool mayUndo(const Record& record);
    bool caretUnchanged(const Record& record);
    QCoro::Task<> deleteRemainder(Record record, qsizetype pressed);
    // Whether the field still shows part of the typed text once it has had time to handle every
    // Backspace pressed.
    QCoro::Task<bool> typedTextRemains(Record record);
    FieldState readState(const AccessibleId& id, std::optional<int> start);
    // The state of `id` as soon as the text from `start` to its caret is `goal`; else once it has
    // changed from `from` and then stayed put for `unexpectedQuiet`, or as it is after
    // `caretPatience` without a change or `changingPatience` in all.
    QCoro::Task<Steady> steadyState(AccessibleId id, std::optional<int> start, FieldState from,
                                    std::optional<QString> goal = std::nullopt,
                                    std::chrono::milliseconds unexpectedQuiet = unexpectedSteady);
    // Whether the text left between the start and the caret can only be typed text that a
    // Backspace per mark has not finished: a non-empty start of its canonical decomposition.
    // Whether `pressed` Backspaces can all have been handled: no toolkit deletes less than one
    // code point of the canonical decomposition per press.
    static bool marksGoneFor(const Record& record, const FieldState& state, qsizetype pressed);
    static bool onlyTypedTextLeft(const Record& record, const FieldState& state);

    Permissions& permissions_;
    FocusInspector& focus_;
    FrontmostApplication& frontmost_;
    KeyTyper& typer_;
    ParloCore::Clock& clock_;
    std::optional<Record> last_;
    std::optional<std::chrono::nanoseconds> lastReprobe_;
    bool busy_ = false;
};

} // namespace Parlo
