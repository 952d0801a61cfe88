#pragma once

#include <QString>

namespace Parlo {

// Names one accessible object across calls: the application's bus name and the object's path.
struct AccessibleId {
    QString busName;
    QString path;

    friend bool operator==(const AccessibleId&, const AccessibleId&) = default;
};

} // namespace Parlo
