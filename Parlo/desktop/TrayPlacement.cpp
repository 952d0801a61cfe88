/*
 * Finds the edge of the available area nearest to the icon's centre, then sets a window beside the
 * icon, away from that edge, or trims the area on that side. QRect's right and bottom are the last
 * pixels inside, hence the ones added and subtracted.
 */
#include "TrayPlacement.h"

#include <algorithm>

namespace Parlo {

namespace {

// Unlike std::clamp, this allows `low` above `high`, and `low` wins: a window larger than the area
// starts at its top or left edge.
int clamped(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

enum class Edge { top, bottom, left, right };

// The screen edge whose panel holds the icon: the nearest one.
Edge panelEdge(QRect icon, QRect available) {
    const QPoint centre = icon.center();
    // An icon outside the area gives a negative distance, which counts as nearest: with y from 30
    // to 1079 and a centre at (1800, 15) on a 1920 wide area, 119 is not below -15, so the edge is
    // the top. A tie goes to top or bottom.
    const bool sidePanel = std::min(centre.x() - available.left(), available.right() - centre.x()) <
                           std::min(centre.y() - available.top(), available.bottom() - centre.y());
    if (sidePanel)
        return centre.x() < available.center().x() ? Edge::left : Edge::right;
    return centre.y() < available.center().y() ? Edge::top : Edge::bottom;
}

} // namespace

QPoint TrayPlacement::nextTo(QSize size, QRect icon, QRect available) {
    const QPoint centre = icon.center();
    int x = centre.x() - size.width() / 2;
    int y = icon.top();
    switch (panelEdge(icon, available)) {
    case Edge::top:
        y = icon.bottom() + 1 + gap;
        break;
    case Edge::bottom:
        y = icon.top() - gap - size.height();
        break;
    case Edge::left:
        x = icon.right() + 1 + gap;
        break;
    case Edge::right:
        x = icon.left() - gap - size.width();
        break;
    }
    x = clamped(x, available.left(), available.right() + 1 - size.width());
    y = clamped(y, available.top(), available.bottom() + 1 - size.height());
    return {x, y};
}

QRect TrayPlacement::areaBeside(QRect icon, QRect available) {
    QRect area = available;
    switch (panelEdge(icon, available)) {
    case Edge::top:
        area.setTop(std::max(available.top(), icon.bottom() + 1 + gap));
        break;
    case Edge::bottom:
        // An icon whose top is 1056 makes 1049 the last usable row, leaving six rows free.
        area.setBottom(std::min(available.bottom(), icon.top() - 1 - gap));
        break;
    case Edge::left:
        area.setLeft(std::max(available.left(), icon.right() + 1 + gap));
        break;
    case Edge::right:
        area.setRight(std::min(available.right(), icon.left() - 1 - gap));
        break;
    }
    return area;
}

} // namespace Parlo
