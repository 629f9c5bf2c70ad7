#include "Overlay/ZoneOverlayGeometry.h"

#include <algorithm>

namespace ZoneOverlayGeometry {

namespace {

// Zone edges this close to 0 or 1 lie on the display's edge.
constexpr double edgeLow = 0.0005;
constexpr double edgeHigh = 0.9995;
// The overlay keeps tiles apart and off the display's edge even when the window gap and margin
// are 0, so that every zone reads as a tile of its own.
constexpr double minimumMargin = 6;
constexpr double minimumGap = 12;

bool containsHalfOpen(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

std::optional<QUuid> hitZone(const QPointF &point, const QRectF &vf, const Layout &layout)
{
    if (vf.width() <= 0 || vf.height() <= 0 || !containsHalfOpen(vf, point))
        return std::nullopt;
    // Screen space has y up; zone fractions have 0 at the top of the visible frame.
    const QPointF normalised((point.x() - vf.left()) / vf.width(), (vf.bottom() - point.y()) / vf.height());
    for (const Zone &zone : layout.zones) {
        if (containsHalfOpen(zone.rect, normalised))
            return zone.id;
    }
    return std::nullopt;
}

std::optional<QRectF> unionRect(const QList<Zone> &zones, const QSet<QUuid> &selected)
{
    std::optional<QRectF> result;
    if (selected.isEmpty())
        return result;
    for (const Zone &zone : zones) {
        if (!selected.contains(zone.id))
            continue;
        result = result ? result->united(zone.rect) : zone.rect;
    }
    return result;
}

QRectF visibleFrameInPanel(const Screen &screen)
{
    const QRectF &vf = screen.visibleFrame;
    const QRectF &frame = screen.frame;
    // Panel coordinates run down from the frame's top, which is its maximum y in screen space.
    return QRectF(vf.left() - frame.left(), frame.bottom() - vf.bottom(), vf.width(), vf.height());
}

QRectF tileRect(const QRectF &r, const QRectF &p, double zoneGap, double screenMargin)
{
    const double x = p.left() + r.left() * p.width();
    const double y = p.top() + r.top() * p.height();
    const double w = r.width() * p.width();
    const double h = r.height() * p.height();
    const double margin = std::max(screenMargin, minimumMargin);
    const double half = std::max(zoneGap, minimumGap) / 2;
    const double left = r.left() <= edgeLow ? margin : half;
    const double top = r.top() <= edgeLow ? margin : half;
    const double right = r.right() >= edgeHigh ? margin : half;
    const double bottom = r.bottom() >= edgeHigh ? margin : half;
    return QRectF(x + left, y + top, std::max(1.0, w - left - right), std::max(1.0, h - top - bottom));
}

} // namespace ZoneOverlayGeometry
