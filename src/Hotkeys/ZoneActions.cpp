// Moving the focused window into a zone: by number, by number on a given display, and stepping
// to the neighbouring zone (or display) in a direction.
#include "Hotkeys/WindowActions.h"

#include "Display/DisplayManager.h"
#include "Logging/Log.h"
#include "Persistence/LayoutStore.h"
#include "Window/WindowMover.h"

#include <cmath>

namespace {

// Dead band of the direction test between zone centres, and the width of the entry-edge band.
constexpr double zoneBand = 0.001;
// Dead band of the direction test between screen centres, in points.
constexpr double screenBand = 1.0;

// Distances from an origin to a candidate's centre, both as magnitudes. The unit is the caller's,
// fractions for zones and points for screens, so only choices from the same search may be
// compared.
struct Choice
{
    double along;
    double across;
};

// Smaller distance along first, then smaller distance across; ties keep the earlier choice.
bool better(const Choice &candidate, const std::optional<Choice> &current)
{
    if (!current)
        return true;
    if (candidate.along < current->along)
        return true;
    // The equality is exact, so the across distance only breaks true ties: along 0.499 with across
    // 0.4 still beats along 0.5 with across 0.
    return candidate.along == current->along && candidate.across < current->across;
}

// Whether centre `c` lies in `direction` from origin `o` beyond `band`, in a space whose y grows
// downwards (zone fractions); with the distances along and across.
std::optional<Choice> inDirectionYDown(const QPointF &c, const QPointF &o, Direction direction, double band)
{
    // The axis of the direction supplies the first distance and the other axis the second. The
    // band is strict, so a centre level with the origin is in no direction at all, and rounding
    // noise cannot make it a neighbour.
    switch (direction) {
    case Direction::left:
        if (c.x() < o.x() - band)
            return Choice{std::abs(c.x() - o.x()), std::abs(c.y() - o.y())};
        break;
    case Direction::right:
        if (c.x() > o.x() + band)
            return Choice{std::abs(c.x() - o.x()), std::abs(c.y() - o.y())};
        break;
    case Direction::up:
        if (c.y() < o.y() - band)
            return Choice{std::abs(c.y() - o.y()), std::abs(c.x() - o.x())};
        break;
    case Direction::down:
        if (c.y() > o.y() + band)
            return Choice{std::abs(c.y() - o.y()), std::abs(c.x() - o.x())};
        break;
    }
    return std::nullopt;
}

// The direction rule over zones: the candidate nearest along the direction from `origin`.
std::optional<Zone> chooseZone(const QList<Zone> &candidates, const QPointF &origin, Direction direction)
{
    std::optional<Zone> chosen;
    std::optional<Choice> best;
    for (const Zone &zone : candidates) {
        const auto choice = inDirectionYDown(zone.rect.normalized().center(), origin, direction, zoneBand);
        // From a left half centred at (0.25, 0.5) going right, quarters centred at (0.75, 0.25)
        // and (0.75, 0.75) both score 0.5 along and 0.25 across, so the one listed first wins.
        if (choice && better(*choice, best)) {
            best = choice;
            chosen = zone;
        }
    }
    return chosen;
}

QString name(Direction direction)
{
    return rawValue(direction);
}

} // namespace

// The index counts from zero in the layout's own zone order. An index past the end does nothing,
// so a key for a fifth zone is harmless in a layout of four.
void WindowActions::moveToZone(WindowRef window, qint64 index)
{
    const auto ctx = context(window);
    if (!ctx)
        return;
    if (index < 0 || index >= ctx->layout.zones.size())
        return;
    place(window, ctx->layout.zones.at(index), ctx->screen);
}

// Works from the target display's layout and not from the window's context, so the display the
// window is on now plays no part. Both indices count from zero, and one out of range leaves the
// window where it is.
void WindowActions::moveToZoneOnDisplay(WindowRef window, qint64 zoneIndex, qint64 displayIndex)
{
    const QList<Screen> &screens = m_displayManager.screens();
    if (displayIndex < 0 || displayIndex >= screens.size())
        return;
    const Screen target = screens.at(displayIndex);
    const auto uuid = DisplayManager::displayUUID(target);
    if (!uuid)
        return;
    const auto layout = m_layoutStore.layoutForDisplayUUID(*uuid);
    if (!layout)
        return;
    if (zoneIndex < 0 || zoneIndex >= layout->zones.size())
        return;
    place(window, layout->zones.at(zoneIndex), target);
}

// A snapped window steps from its zone to the neighbouring zone, or to the next display when there
// is none. A window standing free is first brought into a zone of its own display and never leaves
// that display in this step.
void WindowActions::stepZone(WindowRef window, Direction direction)
{
    const auto ctx = context(window);
    if (!ctx) {
        Log::hotkey().debug(QStringLiteral("stepZone: no context for window (no layout/screen)"));
        return;
    }
    // The current zone alone is not enough: a window can have one without being snapped to it, and
    // then it takes the free-standing path below.
    const bool snapped = ctx->currentZone && isWindowSnapped(*ctx, *ctx->currentZone);
    const QPointF centre = ctx->normalizedFrame.normalized().center();
    Log::hotkey().debug([&] {
        return QStringLiteral("stepZone %1: currentZone=%2 snapped=%3 frameNorm=(%4,%5) zones=%6")
            .arg(name(direction),
                ctx->currentZone ? ctx->currentZone->id.toString(QUuid::WithoutBraces).toUpper()
                                 : QStringLiteral("nil"),
                Log::boolean(snapped), QString::number(centre.x(), 'f', 6), QString::number(centre.y(), 'f', 6))
            .arg(ctx->layout.zones.size());
    });

    if (snapped) {
        QList<Zone> candidates;
        for (const Zone &zone : ctx->layout.zones) {
            if (zone.id != ctx->currentZone->id)
                candidates.append(zone);
        }
        // Measured from the zone's centre and not the window's, so a window that does not fill its
        // zone exactly still steps as the zone would.
        const auto next = chooseZone(candidates, ctx->currentZone->rect.normalized().center(), direction);
        if (next)
            place(window, *next, ctx->screen);
        else
            stepToAdjacentDisplay(window, *ctx, direction);
        return;
    }

    // The current zone is a candidate here too. With halves centred at x 0.25 and 0.75 and a
    // window centred at x 0.4, left snaps it into the left half and right into the right half.
    std::optional<Zone> target = chooseZone(ctx->layout.zones, centre, direction);
    if (!target)
        target = ctx->currentZone;
    // Reached when no zone lies that way and the window has no current zone. The nearest centre
    // then decides, so the key still places the window unless the layout has no zones.
    if (!target)
        target = nearestZone(ctx->normalizedFrame, ctx->layout.zones);
    if (target)
        place(window, *target, ctx->screen);
}

// Goes by the straight distance between centres, whatever the overlap; equal distances keep the
// earlier zone, and an empty list gives nullopt.
std::optional<Zone> WindowActions::nearestZone(const QRectF &to, const QList<Zone> &in)
{
    const QPointF centre = to.normalized().center();
    std::optional<Zone> nearest;
    double best = 0;
    for (const Zone &zone : in) {
        const QPointF c = zone.rect.normalized().center();
        const double distance = std::hypot(c.x() - centre.x(), c.y() - centre.y());
        if (!nearest || distance < best) {
            nearest = zone;
            best = distance;
        }
    }
    return nearest;
}

void WindowActions::stepToAdjacentDisplay(WindowRef window, const Context &ctx, Direction direction)
{
    const auto target = adjacentScreen(ctx.screen, direction);
    if (!target)
        return;
    const auto uuid = DisplayManager::displayUUID(*target);
    // A display without a UUID, without a layout or with an empty layout ends in the same place:
    // no entering zone, and the window is centred there instead.
    const auto layout = uuid ? m_layoutStore.layoutForDisplayUUID(*uuid) : std::nullopt;
    const auto entering = layout ? enteringZone(layout->zones, direction, ctx.normalizedFrame) : std::nullopt;
    if (entering) {
        place(window, *entering, *target);
        return;
    }
    centre(window, ctx.frameAX.size(), *target);
}

// Same ranking as for zones, but the y tests are reversed against inDirectionYDown(), which
// therefore cannot be used here. Returns nullopt when no other screen's centre lies more than
// screenBand that way.
std::optional<Screen> WindowActions::adjacentScreen(const Screen &from, Direction direction) const
{
    // Screen space: y grows upwards, so "up" is a larger centre y.
    const QPointF f = from.frame.normalized().center();
    std::optional<Screen> chosen;
    std::optional<Choice> best;
    for (const Screen &screen : m_displayManager.screens()) {
        if (screen == from)
            continue;
        const QPointF s = screen.frame.normalized().center();
        std::optional<Choice> choice;
        switch (direction) {
        case Direction::right:
            if (s.x() > f.x() + screenBand)
                choice = Choice{s.x() - f.x(), std::abs(s.y() - f.y())};
            break;
        case Direction::left:
            if (s.x() < f.x() - screenBand)
                choice = Choice{f.x() - s.x(), std::abs(s.y() - f.y())};
            break;
        case Direction::up:
            if (s.y() > f.y() + screenBand)
                choice = Choice{s.y() - f.y(), std::abs(s.x() - f.x())};
            break;
        case Direction::down:
            if (s.y() < f.y() - screenBand)
                choice = Choice{f.y() - s.y(), std::abs(s.x() - f.x())};
            break;
        }
        if (choice && better(*choice, best)) {
            best = choice;
            chosen = screen;
        }
    }
    return chosen;
}

// Picks the zone a window meets first when it crosses onto a display: of the zones along the edge
// it comes in by, the one best in line with the window. The window's fractions of the old display
// are compared directly with the new one's, so a window at mid-height stays near mid-height even
// if the displays differ in size.
std::optional<Zone> WindowActions::enteringZone(const QList<Zone> &in, Direction direction, const QRectF &aligningTo)
{
    if (in.isEmpty())
        return std::nullopt;
    // Smaller means closer to the entry edge. Moving left enters from the right, hence the minus:
    // centres at x 0.25 and 0.75 give -0.25 and -0.75, and the right-hand zone wins. Moving up
    // enters from the bottom likewise, as y grows downwards in zone fractions.
    auto key = [direction](const Zone &zone) {
        const QPointF c = zone.rect.normalized().center();
        switch (direction) {
        case Direction::left:
            return -c.x();
        case Direction::right:
            return c.x();
        case Direction::up:
            return -c.y();
        case Direction::down:
            return c.y();
        }
        return 0.0;
    };
    double smallest = key(in.first());
    for (const Zone &zone : in)
        smallest = std::min(smallest, key(zone));

    const bool horizontal = direction == Direction::left || direction == Direction::right;
    const QPointF windowCentre = aligningTo.normalized().center();
    const double aim = horizontal ? windowCentre.y() : windowCentre.x();
    std::optional<Zone> chosen;
    double best = 0;
    for (const Zone &zone : in) {
        // The band keeps zones of one column or row together when their centres differ only by
        // rounding. Centres are compared, not edges, so a wider zone touching the same edge can
        // fall outside it.
        if (!(key(zone) <= smallest + zoneBand))
            continue;
        const QPointF c = zone.rect.normalized().center();
        const double distance = std::abs((horizontal ? c.y() : c.x()) - aim);
        if (!chosen || distance < best) {
            chosen = zone;
            best = distance;
        }
    }
    return chosen;
}
