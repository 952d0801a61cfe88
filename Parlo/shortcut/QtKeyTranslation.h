#pragma once

#include "ParloCore/shortcut/KeyEvent.h"

#include <optional>

class QKeyEvent;

namespace Parlo {

// A key event of one of Parlo's own windows in the key model: key-downs, and modifier keys
// going down or up as flags-changed events. Right Ctrl is the Fn key (key code 63 with the
// secondary-Fn flag while down; it keeps its control flag). Other key releases have no
// counterpart: none.
std::optional<ParloCore::KeyEvent> keyEventFromQt(const QKeyEvent& event);

} // namespace Parlo
