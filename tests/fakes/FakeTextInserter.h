#pragma once

#include "ParloCore/dictation/Deferred.h"
#include "ParloCore/dictation/TextInserter.h"

#include <QStringList>
#include <deque>

namespace ParloTesting {

// A text inserter that "types" into `typed` at once, or fails with `insertError`. With
// `holdInserts` / `holdUndos`, each call waits on a Deferred the test settles.
class FakeTextInserter final : public ParloCore::TextInserter {
public:
    std::optional<ParloCore::InsertionBlock> currentBlock() override { return block; }
    QCoro::Task<> insert(QString text) override;
    QCoro::Task<bool> undoLastInsertion() override;

    std::optional<ParloCore::InsertionBlock> block;
    std::optional<QString> insertError;
    bool undoSucceeds = true;
    bool holdInserts = false;
    bool holdUndos = false;
    std::deque<ParloCore::Deferred<>> pendingInserts;
    std::deque<ParloCore::Deferred<bool>> pendingUndos;

    QStringList inserted;
    int undoCalls = 0;
};

} // namespace ParloTesting
