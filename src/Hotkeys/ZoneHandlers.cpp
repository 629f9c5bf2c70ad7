/*
 * Turns a zone hotkey into at most one change of the window's position. Apart from the numbered
 * move to a given display, the handlers start from run.context(), which supplies the screen, the
 * layout, the window's frame in zone fractions and its current zone. They pick a target from the
 * layout and finish with place, centre or move, or return quietly when something they need is
 * absent. Expand and shrink keep no record of a grown block: they work it out again on each press
 * from the zones the frame covers.
 */
#include "Hotkeys/ZoneHandlers.h"

#include "Display/DisplayManager.h"
#include "Hotkeys/ActionRun.h"
#include "Hotkeys/ZoneNavigation.h"
#include "Logging/Log.h"
#include "Window/ZoneGeometry.h"

#include <cmath>

namespace {

// A window covers a zone when it overlaps at least this share of the zone's area.
constexpr double coverage = 0.5;

// The share is measured against the zone, not the window. With two full-height zones of width 0.5,
// a frame from 0 to 0.6 covers the first wholly but only 0.1 of the second's 0.5, a fifth, so only
// the first is returned. Layout order is kept.
QList<Zone> coveredZones(const QList<Zone> &zones, const QRectF &normalizedFrame)
{
    QList<Zone> covered;
    for (const Zone &zone : zones) {
        const QRectF z = zone.rect.normalized();
        const double area = z.width() * z.height();
        // The negated form also skips an area that is not a number, which "area <= 0" would let
        // through.
        if (!(area > 0))
            continue;
        const double overlap = ZoneGeometry::overlapArea(z, normalizedFrame);
        if (overlap > 0 && overlap >= coverage * area)
            covered.append(zone);
    }
    return covered;
}

// The bounding rectangle, including any gaps between the zones. The list must not be empty,
// because first() is read without a check; both callers test for that beforehand.
QRectF unionOf(const QList<Zone> &zones)
{
    QRectF united = zones.first().rect.normalized();
    for (const Zone &zone : zones)
        united = united.united(zone.rect.normalized());
    return united;
}

// A snapped window with no zone beyond it in the direction goes on to the display there: into
// the zone it enters, else centred.
void stepToAdjacentDisplay(const ActionRun &run, const PlacementModel::Context &ctx, Direction direction)
{
    const PlacementModel &model = run.services.model;
    const auto target = model.adjacentScreen(ctx.screen, direction);
    if (!target)
        return;
    const auto layout = model.boundLayout(*target);
    // A display without a layout gives no entering zone and so ends in centring, the same as a
    // layout in which no zone is entered.
    const auto entering
        = layout ? PlacementModel::enteringZone(layout->zones, direction, ctx.normalizedFrame) : std::nullopt;
    if (entering) {
        run.place(*entering, *target);
        return;
    }
    run.centre(*target);
}

} // namespace

namespace ZoneHandlers {

void moveToZone(const ActionRun &run)
{
    // Numbers in the action start at 1 and list positions at 0, so zone 1 becomes index 0, and a 0
    // becomes -1, which the range check below rejects.
    const qint64 index = run.action.zone() - 1;
    const auto ctx = run.context();
    if (!ctx)
        return;
    if (index < 0 || index >= ctx->layout.zones.size())
        return;
    run.place(ctx->layout.zones.at(index), ctx->screen);
}

// Works without run.context(): the display number is a position in the display manager's list, and
// the layout is the one bound to that display, not the one the window is in now.
void moveToZoneOnDisplay(const ActionRun &run)
{
    const qint64 zoneIndex = run.action.zone() - 1;
    const qint64 displayIndex = run.action.display() - 1;
    const QList<Screen> &screens = run.services.displayManager.screens();
    if (displayIndex < 0 || displayIndex >= screens.size())
        return;
    const Screen target = screens.at(displayIndex);
    const auto layout = run.services.model.boundLayout(target);
    if (!layout)
        return;
    if (zoneIndex < 0 || zoneIndex >= layout->zones.size())
        return;
    run.place(layout->zones.at(zoneIndex), target);
}

// A snapped window steps from its zone and may go on to the next display. A loose window steps
// from its own centre and stays on its display, falling back to its current zone and then to the
// nearest one, so a press with no zone in that direction can still snap it.
void stepZone(const ActionRun &run)
{
    const Direction direction = run.action.direction();
    const auto ctx = run.context();
    if (!ctx) {
        Log::hotkeyActions().debug(QStringLiteral("stepZone: no context for window (no layout/screen)"));
        return;
    }
    const bool snapped = ctx->currentZone && run.services.model.isWindowSnapped(*ctx, *ctx->currentZone);
    const QPointF centre = ctx->normalizedFrame.normalized().center();
    Log::hotkeyActions().debug([&] {
        return QStringLiteral("stepZone %1: currentZone=%2 snapped=%3 frameNorm=(%4,%5) zones=%6")
            .arg(rawValue(direction),
                ctx->currentZone ? ctx->currentZone->id.toString(QUuid::WithoutBraces).toUpper()
                                 : QStringLiteral("nil"),
                Log::boolean(snapped), QString::number(centre.x(), 'f', 6), QString::number(centre.y(), 'f', 6))
            .arg(ctx->layout.zones.size());
    });

    if (snapped) {
        // The current zone is left out so that the search cannot answer with the zone the window
        // already fills.
        QList<Zone> candidates;
        for (const Zone &zone : ctx->layout.zones) {
            if (zone.id != ctx->currentZone->id)
                candidates.append(zone);
        }
        const auto next
            = PlacementModel::zoneInDirection(candidates, ctx->currentZone->rect.normalized().center(), direction);
        if (next)
            run.place(*next, ctx->screen);
        else
            stepToAdjacentDisplay(run, *ctx, direction);
        return;
    }

    // The current zone remains a candidate here, since a loose window does not fill it yet.
    std::optional<Zone> target = PlacementModel::zoneInDirection(ctx->layout.zones, centre, direction);
    if (!target)
        target = ctx->currentZone;
    if (!target)
        target = PlacementModel::nearestZone(ctx->normalizedFrame, ctx->layout.zones);
    if (target)
        run.place(*target, ctx->screen);
}

// The base is the union of the covered zones, or the current zone when none is covered by half.
// Its zones are excluded so that the block cannot grow into itself. With three equal columns and
// the window in the middle one, growing right takes 1/3..2/3 to 1/3..1.
void expandZone(const ActionRun &run)
{
    const Direction direction = run.action.direction();
    const auto ctx = run.context();
    if (!ctx)
        return;
    const QList<Zone> covered = coveredZones(ctx->layout.zones, ctx->normalizedFrame);
    QRectF base;
    QSet<QUuid> excluded;
    if (!covered.isEmpty()) {
        base = unionOf(covered);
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
    run.move(run.services.model.zoneFrame(target, ctx->screen));
}

// With three equal columns all covered, shrinking right compares the right edges 1/3, 2/3 and 1,
// drops the last column and leaves 0..2/3. A window over fewer than two zones has none to give up.
void shrinkZone(const ActionRun &run)
{
    const Direction direction = run.action.direction();
    const auto ctx = run.context();
    if (!ctx)
        return;
    const QList<Zone> covered = coveredZones(ctx->layout.zones, ctx->normalizedFrame);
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
    // Fractions grow rightwards and downwards, so the outermost edge is the smallest one for left
    // and up and the largest for right and down.
    const bool lowSide = direction == Direction::left || direction == Direction::up;
    double edge = edgeOf(covered.first());
    for (const Zone &zone : covered)
        edge = lowSide ? std::min(edge, edgeOf(zone)) : std::max(edge, edgeOf(zone));
    QList<Zone> kept;
    for (const Zone &zone : covered) {
        // Zones ending within the tolerance of the outermost edge go together, such as both halves
        // of a split right-hand column.
        if (std::abs(edgeOf(zone) - edge) > ZoneNavigation::tolerance)
            kept.append(zone);
    }
    // All the covered zones end at the same edge, as two stacked zones do when shrinking right.
    // The window stays as it is, and unionOf is not given an empty list.
    if (kept.isEmpty())
        return;
    run.move(run.services.model.zoneFrame(unionOf(kept), ctx->screen));
}

} // namespace ZoneHandlers
