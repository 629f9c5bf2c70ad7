#include "Window/ZoneGeometry.h"

#include <cmath>

namespace ZoneGeometry {

QRectF windowFrame(const QRectF &forZoneRect, const QRectF &visibleAXFrame, double gap, double margin)
{
    const QRectF z = forZoneRect.normalized();
    const QRectF &v = visibleAXFrame;
    const QRectF raw(
        v.x() + z.x() * v.width(), v.y() + z.y() * v.height(), z.width() * v.width(), z.height() * v.height());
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

} // namespace ZoneGeometry
