/*
 * Checks the geometry of the capture panel: where it first appears, and how a frame that was moved
 * or has grown is brought back into the visible area. The functions take plain sizes and
 * rectangles, so no window or screen is needed.
 */
#include "Parlo/capture/PanelPlacement.h"

#include <gtest/gtest.h>

using Parlo::PanelPlacement;

namespace {

// A 1280×800 screen whose top bar takes 32 points: the visible area is 1280×768 from y 32.
const QRect visible(0, 32, 1280, 768);

TEST(PanelPlacementTest, AppearsCentredEightyAboveTheBottom) {
    // The visible area ends at y 32 + 768 = 800. Centred, x is (1280 - 244) / 2 = 518, and y is
    // 800 - 80 - 84 = 636.
    EXPECT_EQ(PanelPlacement::appearing(QSize(244, 84), visible), QPoint(518, 800 - 80 - 84));
    // A screen that does not start at x 0 shows that its origin is added to the centred position.
    const QRect secondScreen(1280, 0, 1920, 1040);
    EXPECT_EQ(PanelPlacement::appearing(QSize(544, 300), secondScreen),
              QPoint(1280 + 960 - 272, 1040 - 80 - 300));
}

TEST(PanelPlacementTest, KeepsOnScreen) {
    struct Case {
        const char* name;
        QRect frame;
        QRect expected;
    };
    // The bottom keeps a margin of 24 points, since 676 + 100 = 776 = 800 - 24, while the other
    // three edges have none. A frame that is too tall is therefore cut to 768 - 24 = 744.
    const Case cases[] = {
        {"inside stays", QRect(100, 400, 300, 100), QRect(100, 400, 300, 100)},
        {"bottom edge exactly on the margin stays", QRect(100, 676, 300, 100),
         QRect(100, 676, 300, 100)},
        {"dragged below the bottom snaps up to the margin", QRect(100, 750, 300, 100),
         QRect(100, 676, 300, 100)},
        {"above the top comes down", QRect(100, 0, 300, 100), QRect(100, 32, 300, 100)},
        {"left of the screen moves right", QRect(-50, 400, 300, 100), QRect(0, 400, 300, 100)},
        {"right of the screen moves left", QRect(1100, 400, 300, 100), QRect(980, 400, 300, 100)},
        {"too tall is cut and its top aligns with the top", QRect(100, 100, 300, 900),
         QRect(100, 32, 300, 744)},
        {"too wide takes the whole width", QRect(-10, 400, 1500, 100), QRect(0, 400, 1280, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelPlacement::keptOnScreen(c.frame, visible), c.expected) << c.name;
}

TEST(PanelPlacementTest, ClampingIsIdempotent) {
    // Too far right, too low and too tall at once, so all the corrections must agree with each
    // other after one pass.
    const QRect once = PanelPlacement::keptOnScreen(QRect(1200, 790, 520, 900), visible);
    EXPECT_EQ(PanelPlacement::keptOnScreen(once, visible), once);
}

} // namespace
