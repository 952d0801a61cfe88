#pragma once

#include "ParloCore/dictation/Deferred.h"
#include "ParloCore/dictation/TextInserter.h"

#include <QStringList>
#include <deque>

namespace ParloTesting {

// A text inserter that "types" into `inserted` at once, or fails with `insertError`. With
// `stop`, typing stops after the first `stopAfter` UTF-16 units. With `holdInserts` /
// `holdUndos`, each call waits on a Deferred the test settles. `caretText` is what the
// focused field reports before its caret.
class FakeTextInserter final : public ParloCore::TextInserter {
public:
    std::optional<ParloCore::InsertionBlock> currentBlock() override { return block; }
    std::optional<QString> textBeforeCaret() override { return caretText; }
    QCoro::Task<ParloCore::InsertionResult> insert(QString text) override;
    QCoro::Task<ParloCore::UndoOutcome> undoLastInsertion() override;

    std::optional<ParloCore::InsertionBlock> block;
    std::optional<QString> caretText;
    std::optional<QString> insertError;
    std::optional<ParloCore::InsertionStop> stop;
    qsizetype stopAfter = 0;
    ParloCore::UndoOutcome undoOutcome = ParloCore::UndoOutcome::removed;
    bool holdInserts = false;
    bool holdUndos = false;
    std::deque<ParloCore::Deferred<>> pendingInserts;
    std::deque<ParloCore::Deferred<ParloCore::UndoOutcome>> pendingUndos;

    QStringList inserted;
    int undoCalls = 0;
};

} // namespace ParloTesting
