#pragma once

#include <QDateTime>

namespace ParloCore {

class DictationSessionRecord;
class ModelContext;

// Deletes every session record (with its draft) that expires strictly before `now`, then
// saves. Returns how many sessions were deleted. Throws the store's ServiceError.
qint64 sweepExpiredHistory(ModelContext& context, const QDateTime& now);

// Deletes one session record with its draft and saves. Throws the store's ServiceError.
void deleteSessionRecord(DictationSessionRecord& record, ModelContext& context);

} // namespace ParloCore
