/*
 * With a tray only the first start matters; without one, only atLogin does.
 */
#include "StartupGreeting.h"

namespace Parlo {

StartupGreeting::Kind StartupGreeting::choose(Start start) {
    if (start.trayAvailable)
        return start.firstStart ? Kind::trayMessage : Kind::none;
    return start.atLogin ? Kind::none : Kind::setup;
}

} // namespace Parlo
