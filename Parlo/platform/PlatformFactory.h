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

// Whether the capture panel bypasses the window manager: on wlroots compositors under Wayland,
// whose tiling would place it and focus it. Elsewhere the window manager keeps it above and
// unfocused as asked.
bool panelBypassesWindowManager(const SessionFacts& facts);

} // namespace Parlo
