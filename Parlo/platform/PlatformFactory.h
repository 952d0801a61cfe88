#pragma once

#include "PlatformServices.h"
#include "SessionFacts.h"

namespace ParloCore {
class Clock;
}

namespace Parlo {

// Builds the backends of every platform service for the session described by `facts`.
// `clock` must outlive the services.
PlatformServices makePlatformServices(const SessionFacts& facts, ParloCore::Clock& clock);

} // namespace Parlo
