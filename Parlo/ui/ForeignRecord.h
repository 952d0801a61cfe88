#pragma once

#include "ParloCore/store/Record.h"

#include <QtQml/qqml.h>

namespace Parlo {

// ParloCore's record base, known to QML without a name: the properties of `Settings` reach it.
struct ForeignRecord {
    Q_GADGET
    QML_FOREIGN(ParloCore::Record)
    QML_ANONYMOUS
};

} // namespace Parlo
