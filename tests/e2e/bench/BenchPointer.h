#pragma once

#include <QPoint>

namespace ParloBench {

class DesktopBench;

// Moves the bench's pointer and clicks with xdotool (XTest), as the user's mouse would.
class BenchPointer {
public:
    explicit BenchPointer(const DesktopBench& bench);

    // Left click at a point in screen coordinates; throws BenchError.
    void click(QPoint point) const;
    // Right click there (a context menu).
    void rightClick(QPoint point) const;

private:
    void clickButton(QPoint point, int button) const;

    const DesktopBench& bench_;
};

} // namespace ParloBench
