#pragma once

#include "ParloCore/store/ModelContext.h"

#include <QtQml/qqml.h>

namespace Parlo {

// ParloCore's model context as the QML type `ModelContext`; the core itself knows no QML.
struct ForeignModelContext {
    Q_GADGET
    QML_FOREIGN(ParloCore::ModelContext)
    QML_NAMED_ELEMENT(ModelContext)
    QML_UNCREATABLE("Given by the store")
};

} // namespace Parlo
