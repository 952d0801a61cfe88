#pragma once

#include "InsertionBlock.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace ParloCore {

// Typing at the focused application's cursor, and taking the last typing back.
class TextInserter {
public:
    virtual ~TextInserter() = default;

    // Empty when typing is possible now.
    virtual std::optional<InsertionBlock> currentBlock() = 0;
    // Types exactly `text` and remembers it as the last insertion; throws ServiceError.
    virtual QCoro::Task<> insert(QString text) = 0;
    // True when the last insertion's text was removed; false when nothing was.
    virtual QCoro::Task<bool> undoLastInsertion() = 0;
};

} // namespace ParloCore
