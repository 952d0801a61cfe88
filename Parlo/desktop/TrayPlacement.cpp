/*
 * Finds the screen edge nearest the icon's centre, puts the window on the inner side of the icon,
 * then clamps it into the available area.
 */
#include "TrayPlacement.h"

#include <algorithm>

namespace Parlo {

namespace {

// low wins when high lies below it, so a window larger than the area keeps its top-left corner
// inside.
int clamped(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

} // namespace

QPoint TrayPlacement::nextTo(QSize size, QRect icon, QRect available) {
    const QPoint centre = icon.center();
    const bool sidePanel = std::min(centre.x() - available.left(), available.right() - centre.x()) <
                           std::min(centre.y() - available.top(), available.bottom() - centre.y());
    int x = 0;
    int y = 0;
    if (sidePanel) {
        const bool left = centre.x() < available.center().x();
        x = left ? icon.right() + 1 + gap : icon.left() - gap - size.width();
        y = icon.top();
    } else {
        const bool top = centre.y() < available.center().y();
        x = centre.x() - size.width() / 2;
        y = top ? icon.bottom() + 1 + gap : icon.top() - gap - size.height();
    }
    // For a 400x300 window, a 24x24 icon at 1800,1048 and an area of 1920x1040 at 0,0, the
    // position 1611,742 becomes 1520,740.
    x = clamped(x, available.left(), available.right() + 1 - size.width());
    y = clamped(y, available.top(), available.bottom() + 1 - size.height());
    return {x, y};
}

} // namespace Parlo
