/*
 * Creation and change reporting shared by the stored records; fields can change before insertion,
 * because touch() does nothing while no context is set.
 */
#include "Record.h"

#include "ModelContext.h"

namespace ParloCore {

Record::Record(QUuid id)
    : id_(id) {}

std::unique_ptr<Record> Record::create(const RecordTable& table, QUuid id) {
    std::unique_ptr<Record> record(table.create());
    record->id_ = id;
    return record;
}

void Record::touch() {
    if (context_)
        context_->recordDidChange(this);
}

void Record::didInsert(ModelContext&) {}

void Record::willDelete() {}

} // namespace ParloCore
