#include "Display/ScreenSpace.h"

#include "Display/DisplayIdentity.h"
#include "Platform/Platform.h"

namespace ScreenSpace {

QList<Screen> screensOf(const QList<PlatformScreen> &platformScreens)
{
    QList<Screen> result;
    if (platformScreens.isEmpty())
        return result;
    const double height = platformScreens.first().frame.height();
    const auto flipped
        = [height](const QRectF &r) { return QRectF(r.x(), height - (r.y() + r.height()), r.width(), r.height()); };
    for (const PlatformScreen &p : platformScreens) {
        Screen s;
        s.frame = flipped(p.frame);
        s.visibleFrame = flipped(p.visibleFrame);
        s.name = DisplayIdentity::name(p);
        s.outputName = p.name;
        s.primary = p.primary;
        s.displayUUID = DisplayIdentity::uuid(p);
        result.append(s);
    }
    return result;
}

QList<Screen> installedScreens()
{
    return screensOf(Platform::displays().screens());
}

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
