// Growing the focused window over the neighbouring zone in a direction, and taking the outermost
// zones on a side away again.
#include "Hotkeys/WindowActions.h"

#include "Window/ZoneGeometry.h"
#include "Hotkeys/ZoneNavigation.h"
#include "Window/WindowMover.h"

#include <cmath>

namespace {

// A window covers a zone when it overlaps at least this share of the zone's area.
constexpr double coverage = 0.5;

// Both rects are in normalized display shares, so the test does not depend on the display's size.
// The result keeps the layout's order.
QList<Zone> coveredZones(const QList<Zone> &zones, const QRectF &normalizedFrame)
{
    QList<Zone> covered;
    for (const Zone &zone : zones) {
        const QRectF z = zone.rect.normalized();
        const double area = z.width() * z.height();
        // Skips zones without area, which have no share to measure; written as a negation so that
        // it catches NaN too.
        if (!(area > 0))
            continue;
        const double overlap = ZoneGeometry::overlapArea(z, normalizedFrame);
        // Exactly half is enough: for a full-height zone from 0 to 0.5, a window from 0.25 to 1
        // overlaps 0.25 of its 0.5 and covers it.
        if (overlap > 0 && overlap >= coverage * area)
            covered.append(zone);
    }
    return covered;
}

// Needs a non-empty list, as it starts from the first zone. The result is a bounding box, so it
// can take in zones that are not in the list.
QRectF unionOf(const QList<Zone> &zones)
{
    QRectF united = zones.first().rect.normalized();
    for (const Zone &zone : zones)
        united = united.united(zone.rect.normalized());
    return united;
}

} // namespace

// Starts from what the window covers rather than from its current zone, so repeated runs go on
// growing over one neighbour after another.
void WindowActions::expandZone(WindowRef window, Direction direction)
{
    const auto ctx = context(window);
    if (!ctx)
        return;
    const QList<Zone> covered = coveredZones(ctx->layout.zones, ctx->normalizedFrame);
    QRectF base;
    QSet<QUuid> excluded;
    if (!covered.isEmpty()) {
        base = unionOf(covered);
        // Covered zones are handed over as excluded, so they are not meant to be found as the
        // neighbour again.
        for (const Zone &zone : covered)
            excluded.insert(zone.id);
    } else if (ctx->currentZone) {
        base = ctx->currentZone->rect.normalized();
        excluded.insert(ctx->currentZone->id);
    } else {
        return;
    }
    const auto neighbour = ZoneNavigation::expansionNeighbor(base, ctx->layout.zones, direction, excluded);
    if (!neighbour)
        return;
    const QRectF target = ZoneNavigation::expandedRect(base, neighbour->rect, direction);
    // The rects so far are shares of the display; zoneFrame() makes the frame for the window's
    // screen.
    m_mover.move(window, zoneFrame(target, ctx->screen), m_animation);
}

void WindowActions::shrinkZone(WindowRef window, Direction direction)
{
    const auto ctx = context(window);
    if (!ctx)
        return;
    const QList<Zone> covered = coveredZones(ctx->layout.zones, ctx->normalizedFrame);
    // With fewer than two covered zones there is nothing to give up while keeping one.
    if (covered.size() < 2)
        return;
    auto edgeOf = [direction](const Zone &zone) {
        const QRectF z = zone.rect.normalized();
        switch (direction) {
        case Direction::left:
            return z.left();
        case Direction::right:
            return z.right();
        case Direction::up:
            return z.top();
        case Direction::down:
            return z.bottom();
        }
        return 0.0;
    };
    // Outermost means the smallest edge for left and up, the largest for right and down, as y
    // grows downwards.
    const bool lowSide = direction == Direction::left || direction == Direction::up;
    double edge = edgeOf(covered.first());
    for (const Zone &zone : covered)
        edge = lowSide ? std::min(edge, edgeOf(zone)) : std::max(edge, edgeOf(zone));
    QList<Zone> kept;
    for (const Zone &zone : covered) {
        // Drops each zone at the outermost edge, within the tolerance for rounding. With thirds
        // starting at 0, 1/3 and 2/3, shrinking left removes the first and leaves the window from
        // 1/3 onwards.
        if (std::abs(edgeOf(zone) - edge) > ZoneNavigation::tolerance)
            kept.append(zone);
    }
    // Happens when the covered zones all share that edge, such as two full-width rows shrunk to
    // the left; unionOf() could not take the empty list.
    if (kept.isEmpty())
        return;
    m_mover.move(window, zoneFrame(unionOf(kept), ctx->screen), m_animation);
}
