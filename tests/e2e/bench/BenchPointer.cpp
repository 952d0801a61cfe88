/*
 * Turns a click into a single xdotool run that first moves the pointer to the point and then
 * clicks there, so no second program start comes between moving and clicking.
 */
#include "BenchPointer.h"

#include "DesktopBench.h"

namespace ParloBench {

BenchPointer::BenchPointer(const DesktopBench& bench)
    : bench_(bench) {}

void BenchPointer::click(QPoint point) const {
    clickButton(point, 1);
}

void BenchPointer::rightClick(QPoint point) const {
    clickButton(point, 3);
}

void BenchPointer::clickButton(QPoint point, int button) const {
    bench_.runChecked({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                       QString::number(point.x()), QString::number(point.y()),
                       QStringLiteral("click"), QString::number(button)});
}

} // namespace ParloBench
