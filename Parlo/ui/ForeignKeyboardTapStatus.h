#pragma once

#include "Parlo/platform/keyboard/KeyboardTapStatus.h"

#include <QtQml/qqml.h>

namespace Parlo {

// The platform library's keyboard tap status as the QML type `KeyboardTapStatus`; that library
// knows no QML.
struct ForeignKeyboardTapStatus {
    Q_GADGET
    QML_FOREIGN(Parlo::KeyboardTapStatus)
    QML_NAMED_ELEMENT(KeyboardTapStatus)
    QML_UNCREATABLE("Given by the keyboard tap")
};

} // namespace Parlo
