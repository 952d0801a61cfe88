/*
 * Plays typing by appending to `inserted`, and undo by counting the call and giving a preset
 * outcome; undo leaves `inserted` as it was.
 */
#include "FakeTextInserter.h"

#include "ParloCore/dictation/ServiceError.h"

namespace ParloTesting {

QCoro::Task<ParloCore::InsertionResult> FakeTextInserter::insert(QString text) {
    // A held insert goes on to type once resolved, even with `insertError` set.
    if (holdInserts) {
        ParloCore::Deferred<> typed;
        pendingInserts.push_back(typed);
        co_await typed;
    } else if (insertError) {
        throw ParloCore::ServiceError(*insertError);
    }
    ParloCore::InsertionResult result{text, stop};
    // With `stopAfter` 3, "hello" is reported and recorded as "hel"; with 0, nothing is recorded.
    if (stop)
        result.typed.truncate(stopAfter);
    if (!result.typed.isEmpty())
        inserted.append(result.typed);
    co_return result;
}

QCoro::Task<ParloCore::UndoOutcome> FakeTextInserter::undoLastInsertion() {
    ++undoCalls;
    if (holdUndos) {
        ParloCore::Deferred<ParloCore::UndoOutcome> answer;
        pendingUndos.push_back(answer);
        co_return co_await answer;
    }
    co_return undoOutcome;
}

} // namespace ParloTesting
