#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Parlo {

// Where a window opened from the tray goes: beside the tray icon, on the side of the screen
// the icon is on (below an icon in a top panel, above one in a bottom panel, beside one in a
// side panel), aligned with the icon and kept inside the available area.
struct TrayPlacement {
    static constexpr int gap = 6;

    // The window's top-left corner for a window of `size`, an icon at `icon` and the screen's
    // available area `available` (both in global coordinates).
    static QPoint nextTo(QSize size, QRect icon, QRect available);
    // The part of `available` that a window opened from the icon may cover: clear of the tray's
    // panel, which a tray host that reserves no room for it leaves inside the available area.
    static QRect areaBeside(QRect icon, QRect available);
};

} // namespace Parlo
