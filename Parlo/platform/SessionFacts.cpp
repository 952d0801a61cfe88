#include "SessionFacts.h"

#include "keyboard/evdev/EvdevKeyboardTap.h"

#include <QtGlobal>

namespace Parlo {

SessionFacts SessionFacts::detect() {
    SessionFacts facts;
    facts.sessionType = qgetenv("XDG_SESSION_TYPE");
    if (facts.sessionType.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        facts.sessionType = "wayland";
    facts.x11Display = !qEnvironmentVariableIsEmpty("DISPLAY");
    facts.evdevUsable = EvdevKeyboardTap::usable();
    return facts;
}

} // namespace Parlo
