#include "Window/ZoneGeometry.h"

#include "Platform/Platform.h"

#include <cmath>

namespace ZoneGeometry {

std::optional<double> flipHeight()
{
    const QList<PlatformScreen> screens = Platform::displays().screens();
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first().frame.height();
}

QRectF visibleAXFrame(const Screen &of)
{
    const QRectF vf = of.visibleFrame.normalized();
    const double h = flipHeight().value_or(vf.bottom());
    return QRectF(vf.left(), h - vf.bottom(), vf.width(), vf.height());
}

QRectF cocoaRect(const QRectF &fromAX)
{
    const QRectF r = fromAX.normalized();
    const double h = flipHeight().value_or(0.0);
    return QRectF(r.left(), h - r.bottom(), r.width(), r.height());
}

QPointF axPoint(const QPointF &fromCocoa)
{
    const double h = flipHeight().value_or(0.0);
    return QPointF(fromCocoa.x(), h - fromCocoa.y());
}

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
