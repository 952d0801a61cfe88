#pragma once

#include "PortalNames.h"

#include <QDBusConnection>
#include <chrono>

namespace Parlo {

// The `version` property of the portal interface `interface` on `bus`, or 0 when the portal
// does not offer the interface or does not answer within `timeout`. Blocks the calling thread.
unsigned portalVersion(const QDBusConnection& bus, const QString& interface,
                       std::chrono::milliseconds timeout);

} // namespace Parlo
