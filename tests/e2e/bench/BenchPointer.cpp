/*
 * Runs xdotool once to move the pointer and then press button 1, so the click lands where the move
 * ended.
 */
#include "BenchPointer.h"

#include "DesktopBench.h"

namespace ParloBench {

BenchPointer::BenchPointer(const DesktopBench& bench)
    : bench_(bench) {}

void BenchPointer::click(QPoint point) const {
    bench_.runChecked({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                       QString::number(point.x()), QString::number(point.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace ParloBench
