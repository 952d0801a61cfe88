#include "PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace Parlo {

namespace {

// Exclusive right and bottom edges: QRect::right() and bottom() are one less.
int rightOf(QRect rect) {
    return rect.x() + rect.width();
}

int bottomOf(QRect rect) {
    return rect.y() + rect.height();
}

} // namespace

QPoint PanelPlacement::appearing(QSize size, QRect visible) {
    const double middle = visible.x() + visible.width() * 0.5;
    const int x = static_cast<int>(std::lround(middle - size.width() * 0.5));
    const int y = bottomOf(visible) - appearanceLift - size.height();
    return {x, y};
}

QRect PanelPlacement::keptOnScreen(QRect frame, QRect visible) {
    const int height = std::min(visible.height() - bottomMargin, frame.height());
    const int width = std::min(visible.width(), frame.width());
    // The bottom edge stays put when the height is cut, as long as it is high enough.
    int bottom = std::min(bottomOf(frame), bottomOf(visible) - bottomMargin);
    bottom = std::max(bottom, visible.y() + height);
    int x = std::max(frame.x(), visible.x());
    x = std::min(x, rightOf(visible) - width);
    return {x, bottom - height, width, height};
}

} // namespace Parlo
