#pragma once

#include "ParloCore/store/Settings.h"

#include <QtQml/qqml.h>

namespace Parlo {

// ParloCore's settings record as the QML type `Settings`; the core itself knows no QML.
struct ForeignSettings {
    Q_GADGET
    QML_FOREIGN(ParloCore::Settings)
    QML_NAMED_ELEMENT(Settings)
    QML_UNCREATABLE("Given by the store")
};

} // namespace Parlo
