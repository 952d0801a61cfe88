#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Parlo {

// Where the capture panel goes, in screen coordinates with y pointing down. `visible` is a
// screen's available geometry (without panels and docks).
struct PanelPlacement {
    // Kept free below the panel, above the bottom of the visible area.
    static constexpr int bottomMargin = 24;
    // Distance of a newly shown panel's bottom edge from the bottom of the visible area.
    static constexpr int appearanceLift = 80;

    // Top-left corner of a panel of `size` that appears centred at the bottom of `visible`.
    static QPoint appearing(QSize size, QRect visible);

    // `frame` moved (and cut) into `visible`: its bottom edge at least `bottomMargin` above
    // the bottom of `visible`, its height at most the visible height minus that margin, no
    // edge outside at the sides or the top. When both ends cannot fit, the top wins; when
    // both sides cannot fit, the right side wins.
    static QRect keptOnScreen(QRect frame, QRect visible);
};

} // namespace Parlo
