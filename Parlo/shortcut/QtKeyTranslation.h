#pragma once

#include "ParloCore/shortcut/KeyEvent.h"

#include <optional>

class QKeyEvent;

namespace Parlo {

class KeyboardLayout;

// A key event of one of Parlo's own windows in the key model: key-downs, and modifier keys
// going down or up as flags-changed events. Right Ctrl is the Fn key (key code 63 with the
// secondary-Fn flag while down; it keeps its control flag). Other key releases have no
// counterpart: none.
//
// Keys are named through `layout` from the event's native scan code (the XKB keycode), as the
// keyboard taps name them, so that Ctrl+Shift+1 is "⌃ ⇧ 1" on every side. Events without a scan
// code (or without a layout) are named by the key Qt reports.
std::optional<ParloCore::KeyEvent> keyEventFromQt(const QKeyEvent& event,
                                                  const KeyboardLayout* layout = nullptr);

} // namespace Parlo
