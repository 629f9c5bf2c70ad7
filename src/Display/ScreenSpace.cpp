/*
 * Converts rectangles and points between the two spaces by mirroring y against the height of the
 * first listed screen. The conversions that take a DisplaySystem ask it for that height at each
 * call, while the list version of screensOf() takes it from the list itself.
 */
#include "Display/ScreenSpace.h"

#include "Display/DisplayIdentity.h"
#include "Platform/DisplaySystem.h"

namespace ScreenSpace {

QList<Screen> screensOf(const QList<PlatformScreen> &platformScreens)
{
    QList<Screen> result;
    if (platformScreens.isEmpty())
        return result;
    // One height serves all screens, not each its own: with 1080 here, a second monitor at y = 0
    // that is 1440 high gets y = 1080 - 1440 = -360.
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

QList<Screen> screensOf(const DisplaySystem &displays)
{
    return screensOf(displays.screens());
}

std::optional<double> flipHeight(const DisplaySystem &displays)
{
    const QList<PlatformScreen> screens = displays.screens();
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first().frame.height();
}

QRectF visibleAXFrame(const DisplaySystem &displays, const Screen &of)
{
    const QRectF vf = of.visibleFrame.normalized();
    // Without screens the fallback puts the result's top at y = 0.
    const double h = flipHeight(displays).value_or(vf.bottom());
    return QRectF(vf.left(), h - vf.bottom(), vf.width(), vf.height());
}

QRectF cocoaRect(const DisplaySystem &displays, const QRectF &fromAX)
{
    const QRectF r = fromAX.normalized();
    const double h = flipHeight(displays).value_or(0.0);
    // The lower edge becomes the new origin: with H = 1080, a rectangle at y = 100 that is 200
    // high moves to y = 780, and converting again gives 100.
    return QRectF(r.left(), h - r.bottom(), r.width(), r.height());
}

QPointF axPoint(const DisplaySystem &displays, const QPointF &fromScreenSpace)
{
    const double h = flipHeight(displays).value_or(0.0);
    // A point has no height to subtract, so y = 100 becomes 980 when H is 1080.
    return QPointF(fromScreenSpace.x(), h - fromScreenSpace.y());
}

} // namespace ScreenSpace
