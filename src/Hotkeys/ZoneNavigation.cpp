/*
 * Chooses the zone a block grows into and computes the grown rectangle. The choice takes up to two
 * passes over the same list: one by edges, and one by centres that runs only when the first finds
 * nothing. The chosen zone's rectangle then goes to expandedRect, which stretches the block along
 * one axis only, so the result stays a rectangle even beside a neighbour of another height or
 * width. Nothing is kept between calls.
 */
#include "Hotkeys/ZoneNavigation.h"

#include <cmath>

namespace ZoneNavigation {

std::optional<Zone> expansionNeighbor(
    const QRectF &of, const QList<Zone> &in, Direction direction, const QSet<QUuid> &excluding)
{
    const QRectF base = of.normalized();
    const double t = tolerance;

    // Zones wholly beyond the base's edge that overlap it across the direction; the nearest wins.
    std::optional<Zone> adjacent;
    // Compared only once a zone has been found, so the starting value has no influence.
    double bestEdge = 0;
    for (const Zone &zone : in) {
        if (excluding.contains(zone.id))
            continue;
        const QRectF z = zone.rect.normalized();
        bool beyond = false;
        bool overlaps = false;
        // Left and up negate the coordinate so that one "less than" serves all four directions:
        // going left, right edges at 0.3 and 0.6 give -0.3 and -0.6, and the zone ending at 0.6
        // wins.
        double edge = 0; // smaller is nearer
        switch (direction) {
        case Direction::left:
            // The tolerance loosens the first test and tightens the second: a zone may reach 0.001
            // into the base and still be beyond it, but one that merely touches the base's corner
            // does not overlap it.
            beyond = z.right() <= base.left() + t;
            overlaps = z.bottom() > base.top() + t && z.top() < base.bottom() - t;
            edge = -z.right();
            break;
        case Direction::right:
            beyond = z.left() >= base.right() - t;
            overlaps = z.bottom() > base.top() + t && z.top() < base.bottom() - t;
            edge = z.left();
            break;
        case Direction::up:
            beyond = z.bottom() <= base.top() + t;
            overlaps = z.right() > base.left() + t && z.left() < base.right() - t;
            edge = -z.bottom();
            break;
        case Direction::down:
            beyond = z.top() >= base.bottom() - t;
            overlaps = z.right() > base.left() + t && z.left() < base.right() - t;
            edge = z.top();
            break;
        }
        if (beyond && overlaps && (!adjacent || edge < bestEdge)) {
            adjacent = zone;
            bestEdge = edge;
        }
    }
    if (adjacent)
        return adjacent;

    // No zone touches that side: the nearest zone whose centre lies beyond the base's centre.
    const QPointF b = base.center();
    // Needed where zones overlap each other. With a base of 0..0.6 and a zone of 0.4..1, going
    // right, the zone's left edge is not past the base's right edge, but its centre 0.7 is past
    // 0.3, so it is taken here.
    std::optional<Zone> fallback;
    double bestAlong = 0;
    double bestAcross = 0;
    for (const Zone &zone : in) {
        if (excluding.contains(zone.id))
            continue;
        const QPointF c = zone.rect.normalized().center();
        bool beyond = false;
        switch (direction) {
        case Direction::left:
            beyond = c.x() < b.x() - t;
            break;
        case Direction::right:
            beyond = c.x() > b.x() + t;
            break;
        case Direction::up:
            beyond = c.y() < b.y() - t;
            break;
        case Direction::down:
            beyond = c.y() > b.y() + t;
            break;
        }
        if (!beyond)
            continue;
        const bool horizontal = direction == Direction::left || direction == Direction::right;
        const double along = horizontal ? std::abs(c.x() - b.x()) : std::abs(c.y() - b.y());
        const double across = horizontal ? std::abs(c.y() - b.y()) : std::abs(c.x() - b.x());
        // The distance along the direction decides; the distance across counts only when the first
        // is exactly equal.
        if (!fallback || along < bestAlong || (along == bestAlong && across < bestAcross)) {
            fallback = zone;
            bestAlong = along;
            bestAcross = across;
        }
    }
    return fallback;
}

// A base 0..0.5 wide and 0..1 high, grown right into a neighbour 0.5..1 wide and 0..0.5 high,
// becomes 0..1 by 0..1: the neighbour's height plays no part.
QRectF expandedRect(const QRectF &base, const QRectF &neighbor, Direction direction)
{
    const QRectF b = base.normalized();
    const QRectF n = neighbor.normalized();
    switch (direction) {
    case Direction::left: {
        // Taking the smaller edge keeps the block from shrinking when a zone chosen by its centre
        // starts inside the base; the result is then the base itself.
        const double x = std::min(b.left(), n.left());
        return QRectF(x, b.y(), b.right() - x, b.height());
    }
    case Direction::right:
        return QRectF(b.left(), b.y(), std::max(n.right(), b.right()) - b.left(), b.height());
    case Direction::up: {
        const double y = std::min(b.top(), n.top());
        return QRectF(b.x(), y, b.width(), b.bottom() - y);
    }
    case Direction::down:
        return QRectF(b.x(), b.top(), b.width(), std::max(n.bottom(), b.bottom()) - b.top());
    }
    return b;
}

} // namespace ZoneNavigation
