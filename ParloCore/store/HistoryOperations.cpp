#include "HistoryOperations.h"

#include "DictationSessionRecord.h"
#include "ModelContext.h"

namespace ParloCore {

qint64 sweepExpiredHistory(ModelContext& context, const QDateTime& now) {
    // One statement instead of a fetch and a deletion per record: start-up may meet a
    // large backlog.
    const qint64 deleted = context.removeAll<DictationSessionRecord>(
        Predicate::earlierThan(QStringLiteral("expiresAt"), now));
    context.save();
    return deleted;
}

void deleteSessionRecord(DictationSessionRecord& record, ModelContext& context) {
    context.remove(&record);
    context.save();
}

} // namespace ParloCore
