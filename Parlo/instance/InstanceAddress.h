#pragma once

#include <QString>

namespace Parlo {

// Where the running Parlo answers on the session bus. SingleInstance's D-Bus interface
// annotation must spell the same interface name.
struct InstanceAddress {
    static QString service() { return QStringLiteral("org.parlo.Parlo"); }
    static QString objectPath() { return QStringLiteral("/org/parlo/Parlo"); }
    static QString interface() { return QStringLiteral("org.parlo.Parlo"); }
};

} // namespace Parlo
