#pragma once

#include "InsertionBlock.h"
#include "InsertionResult.h"
#include "UndoOutcome.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace ParloCore {

// Typing at the focused application's cursor, and taking the last typing back.
class TextInserter {
public:
    // How much of the text before the caret `textBeforeCaret` reports at most.
    static constexpr qsizetype caretContextLength = 64;

    virtual ~TextInserter() = default;

    // Empty when typing is possible now.
    virtual std::optional<InsertionBlock> currentBlock() = 0;
    // Up to `caretContextLength` characters just before the focused field's caret ("" at the
    // start of the field); empty when the field does not tell.
    virtual std::optional<QString> textBeforeCaret() = 0;
    // Types `text` and remembers what it typed as the last insertion. Reports what was typed:
    // all of it, or the part typed before it had to stop. Throws ServiceError when it fails
    // without typing anything.
    virtual QCoro::Task<InsertionResult> insert(QString text) = 0;
    // Removes the last insertion's text, at most once per insertion.
    virtual QCoro::Task<UndoOutcome> undoLastInsertion() = 0;
};

} // namespace ParloCore
