#include "Record.h"

#include "ModelContext.h"

namespace ParloCore {

Record::Record(QUuid id)
    : id_(id) {}

void Record::touch() {
    if (context_)
        context_->recordDidChange(this);
}

void Record::didInsert(ModelContext&) {}

void Record::willDelete() {}

} // namespace ParloCore
