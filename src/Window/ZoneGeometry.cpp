/*
 * Turns fractional rectangles into window frames and back, and measures overlaps. With gap and
 * margin 0, windowFrame() undoes fractionsOf() for windows of at least 1 px each way.
 * screenOverlappingMost() ranks screens by overlapArea(), so its rectangle must be in the same
 * space as the screen frames.
 */
#include "Window/ZoneGeometry.h"

#include <algorithm>
#include <cmath>

namespace ZoneGeometry {

QRectF windowFrame(const QRectF &forZoneRect, const QRectF &visibleAXFrame, double gap, double margin)
{
    const QRectF z = forZoneRect.normalized();
    const QRectF &v = visibleAXFrame;
    const QRectF raw(
        v.x() + z.x() * v.width(), v.y() + z.y() * v.height(), z.width() * v.width(), z.height() * v.height());
    // With gap 10 and margin 20 in a visible frame of 1000 × 800 at the origin, zone (0, 0, 0.5,
    // 1) is inset by 20 on the left, top and bottom and by 5 on the right: (20, 20, 475, 760). It
    // ends at 495 and its right-hand neighbour starts at 505.
    const double half = gap * 0.5;
    const double left = z.left() <= edgeLow ? margin : half;
    const double top = z.top() <= edgeLow ? margin : half;
    const double right = z.right() >= edgeHigh ? margin : half;
    const double bottom = z.bottom() >= edgeHigh ? margin : half;
    double width = raw.width() - left - right;
    double height = raw.height() - top - bottom;
    // `!(x >= 1)` also catches NaN.
    if (!(width >= 1))
        width = 1;
    if (!(height >= 1))
        height = 1;
    return QRectF(raw.x() + left, raw.y() + top, width, height);
}

double overlapArea(const QRectF &a, const QRectF &b)
{
    const QRectF r = a.normalized();
    const QRectF s = b.normalized();
    const double width = std::min(r.right(), s.right()) - std::max(r.left(), s.left());
    const double height = std::min(r.bottom(), s.bottom()) - std::max(r.top(), s.top());
    // Both extents are tested, since two negative ones would multiply to a positive area.
    if (!(width > 0) || !(height > 0))
        return 0;
    return width * height;
}

std::optional<Screen> screenOverlappingMost(const QList<Screen> &screens, const QRectF &rect)
{
    std::optional<Screen> best;
    double bestArea = 0;
    for (const Screen &s : screens) {
        const double area = overlapArea(s.frame, rect);
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

std::optional<QRectF> fractionsOf(const QRectF &axFrame, const QRectF &visibleAXFrame)
{
    const QRectF &v = visibleAXFrame;
    if (!(v.width() > 0) || !(v.height() > 0))
        return std::nullopt;
    return QRectF((axFrame.x() - v.left()) / v.width(), (axFrame.y() - v.top()) / v.height(),
        axFrame.width() / v.width(), axFrame.height() / v.height());
}

} // namespace ZoneGeometry
