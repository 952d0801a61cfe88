#pragma once

#include "Parlo/platform/FocusedElement.h"
#include "ParloCore/dictation/Clock.h"
#include "ParloCore/dictation/TextInserter.h"

#include <chrono>

namespace Parlo {

class FocusInspector;
class KeyTyper;
class Permissions;

// Types text at the focused field's cursor and takes the last typing back while the same
// application is in front and its caret has not moved. Main thread only; the services passed
// in must outlive the inserter.
class KeystrokeInserter final : public ParloCore::TextInserter {
public:
    static constexpr std::chrono::milliseconds settleWait{80};
    // Undo watches the caret at this pace, and takes it as final once it stays put this long.
    static constexpr std::chrono::milliseconds caretPoll{10};
    static constexpr std::chrono::milliseconds caretSteady{100};
    static constexpr std::chrono::milliseconds caretPatience{1000};

    KeystrokeInserter(Permissions& permissions, FocusInspector& focus, KeyTyper& typer,
                      ParloCore::Clock& clock);

    std::optional<ParloCore::InsertionBlock> currentBlock() override;
    // Not known yet: the text before the caret is not read from the focused field.
    std::optional<QString> textBeforeCaret() override { return std::nullopt; }
    // Throws ServiceError, without typing, when a password prompt or locker holds the keyboard.
    QCoro::Task<ParloCore::InsertionResult> insert(QString text) override;
    QCoro::Task<bool> undoLastInsertion() override;

private:
    struct Record {
        QString text;
        std::optional<FocusedElement> element;
        std::optional<int> caret;
        std::optional<qint32> pid;
        // The caret before typing, when nothing was selected: where undo must bring it back.
        std::optional<int> start;
    };

    bool caretUnchanged(const Record& record);
    QCoro::Task<> deleteRemainder(Record record, qsizetype pressed);
    QCoro::Task<std::optional<int>> settledCaret(AccessibleId id, int floor,
                                                 std::optional<int> changedFrom);

    Permissions& permissions_;
    FocusInspector& focus_;
    KeyTyper& typer_;
    ParloCore::Clock& clock_;
    std::optional<Record> last_;
};

} // namespace Parlo
