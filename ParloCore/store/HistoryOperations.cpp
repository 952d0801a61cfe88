#include "HistoryOperations.h"

#include "DictationSessionRecord.h"
#include "ModelContext.h"

namespace ParloCore {

qint64 sweepExpiredHistory(ModelContext& context, const QDateTime& now) {
    const QList<DictationSessionRecord*> expired = context.fetch<DictationSessionRecord>(
        {Predicate::earlierThan(QStringLiteral("expiresAt"), now), {}, {}});
    for (DictationSessionRecord* record : expired)
        context.remove(record);
    context.save();
    return expired.size();
}

void deleteSessionRecord(DictationSessionRecord& record, ModelContext& context) {
    context.remove(&record);
    context.save();
}

} // namespace ParloCore
