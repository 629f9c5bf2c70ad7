#include "Display/ScreenSpace.h"

#include "Platform/Platform.h"

namespace ScreenSpace {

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

} // namespace ScreenSpace
