/*
 * Answers where a window is and where it could go, without moving anything. Window frames arrive
 * in AX space, are converted to screen space to find their display, and become fractions of its
 * visible area to be compared with zones. The directional searches first drop candidates that are
 * not clearly on the wanted side, then rank the rest by distance. Screens, layouts and preferences
 * are read on each call, so answers follow the present setup.
 */
#include "Hotkeys/PlacementModel.h"

#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Window/WindowOccupancy.h"
#include "Window/ZoneGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Dead band of the direction test between zone centres, and the width of the entry-edge band.
constexpr double zoneBand = 0.001;
// Dead band of the direction test between screen centres, in px.
constexpr double screenBand = 1.0;

// Distances from the origin, neither negative: `along` on the axis of travel, `across` sideways to
// it.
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
    // Sideways distance counts only when the distances along are exactly equal: (0.5, 0.1) beats
    // (0.5, 0.3), but (0.4, 0.9) beats both. A full tie returns false, which is what keeps the
    // earlier candidate.
    return candidate.along == current->along && candidate.across < current->across;
}

// Whether centre `c` lies in `direction` from origin `o` beyond `band`, in a space whose y grows
// downwards (zone fractions); with the distances along and across.
std::optional<Choice> inDirectionYDown(const QPointF &c, const QPointF &o, Direction direction, double band)
{
    // Going right from (0.25, 0.5), a centre at (0.75, 0.25) gives along 0.5 and across 0.25,
    // while one at x = 0.2505 is inside the 0.001 band and gives none. Up and down swap the roles
    // of the axes.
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

} // namespace

PlacementModel::PlacementModel(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences)
    : m_layoutStore(layoutStore)
    , m_displayManager(displayManager)
    , m_preferences(preferences)
{ }

// All or nothing up to the layout and the fractions, but the current zone may still be empty in a
// context that is returned, so callers must test it separately.
std::optional<PlacementModel::Context> PlacementModel::context(const QRectF &frameAX) const
{
    const auto on = screen(frameAX);
    if (!on)
        return std::nullopt;
    const auto uuid = DisplayManager::displayUUID(*on);
    if (!uuid)
        return std::nullopt;
    const auto layout = m_layoutStore.effectiveLayout(*uuid);
    if (!layout)
        return std::nullopt;
    // Fractions are taken of the visible area, the same rectangle zoneFrame() builds on, so the
    // window and the zones share one scale.
    const auto normalized = ZoneGeometry::fractionsOf(frameAX, visibleAXFrame(*on));
    if (!normalized)
        return std::nullopt;
    Context ctx{frameAX, *on, *layout, *normalized, std::nullopt};
    ctx.currentZone = WindowOccupancy::bestMatchingZone(ctx.normalizedFrame, layout->zones);
    return ctx;
}

// Needs neither a UUID nor a layout, so it can succeed for a window where context() gives none.
std::optional<PlacementModel::Placement> PlacementModel::placement(const QRectF &frameAX) const
{
    const auto on = screen(frameAX);
    if (!on)
        return std::nullopt;
    return Placement{frameAX, *on, visibleAXFrame(*on)};
}

std::optional<Screen> PlacementModel::screen(const QRectF &forAXRect) const
{
    // Screen frames are in screen space, so the AX rectangle must be converted before overlaps are
    // measured.
    const QRectF rect = cocoaRect(forAXRect);
    const QList<Screen> &screens = m_displayManager.screens();
    if (auto best = ZoneGeometry::screenOverlappingMost(screens, rect))
        return best;
    // A window overlapping no screen gets the first one; with this fallback the result is none
    // only when there are no screens.
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

QRectF PlacementModel::zoneFrame(const QRectF &zoneRect, const Screen &screen) const
{
    // Gap and margin are read from the preferences here, so a changed setting applies from the
    // next call.
    return ZoneGeometry::windowFrame(
        zoneRect, visibleAXFrame(screen), m_preferences.zoneGap(), m_preferences.screenMargin());
}

bool PlacementModel::isWindowSnapped(const Context &context, const Zone &zone) const
{
    // The comparison is with the frame the zone would give now, gap and margin included. After a
    // larger change of gap, a window placed earlier no longer counts as snapped.
    return approxEqual(zoneFrame(zone.rect, context.screen), context.frameAX, snappedTolerance);
}

QList<Screen> PlacementModel::screensLeftToRight() const
{
    QList<Screen> ordered = m_displayManager.screens();
    // Screens stacked one above the other can share a left edge; the stable sort keeps them in the
    // manager's order.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const Screen &a, const Screen &b) { return a.frame.normalized().left() < b.frame.normalized().left(); });
    return ordered;
}

// Gives none at the outer edge rather than wrapping round. From a centre at (960, 540), a screen
// centred at (2880, 600) is to the right with along 1920 and across 60. The vertical tests are the
// reverse of inDirectionYDown(), so the two cannot be merged as they stand.
std::optional<Screen> PlacementModel::adjacentScreen(const Screen &from, Direction direction) const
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
            // Both are set together, so `best` always describes the screen held in `chosen`.
            best = choice;
            chosen = screen;
        }
    }
    return chosen;
}

std::optional<Layout> PlacementModel::boundLayout(const Screen &on) const
{
    const auto uuid = DisplayManager::displayUUID(on);
    // This asks for the layout bound to the display, whereas context() asks the store for the
    // effective one.
    return uuid ? m_layoutStore.layoutForDisplayUUID(*uuid) : std::nullopt;
}

// The origin must be in zone fractions. When it is a zone's own centre, that zone falls inside the
// dead band and is never its own neighbour.
std::optional<Zone> PlacementModel::zoneInDirection(const QList<Zone> &in, const QPointF &origin, Direction direction)
{
    std::optional<Zone> chosen;
    std::optional<Choice> best;
    for (const Zone &zone : in) {
        const auto choice = inDirectionYDown(zone.rect.normalized().center(), origin, direction, zoneBand);
        if (choice && better(*choice, best)) {
            best = choice;
            chosen = zone;
        }
    }
    return chosen;
}

// Compares centres only, so a zone's size has no influence, and the first of several equally near
// zones wins. None only for an empty list.
std::optional<Zone> PlacementModel::nearestZone(const QRectF &to, const QList<Zone> &in)
{
    const QPointF centre = to.normalized().center();
    std::optional<Zone> nearest;
    // Has no meaning until a zone is held; the test of `nearest` lets the first zone in regardless
    // of this value.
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

// Picks the zone met first when coming in from another display: moving right enters at the left
// side. One pass finds the entry edge, a second chooses among the zones along it the one best in
// line with the window. `aligningTo` must be in zone fractions, as its centre is compared with
// theirs.
std::optional<Zone> PlacementModel::enteringZone(const QList<Zone> &in, Direction direction, const QRectF &aligningTo)
{
    if (in.isEmpty())
        return std::nullopt;
    // The sign is turned so that the smallest key is at the entry side for each direction. Moving
    // left, centres at x = 0.25 and 0.75 give -0.25 and -0.75, so the right-hand zone is entered.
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
    // Alignment is judged on the axis that the move does not change.
    const double aim = horizontal ? windowCentre.y() : windowCentre.x();
    std::optional<Zone> chosen;
    double best = 0;
    for (const Zone &zone : in) {
        // The band lets centres that differ by rounding share the edge. Moving right with zones
        // centred at (0.25, 0.25), (0.25, 0.75) and (0.75, 0.5) and a window at y = 0.7, the first
        // two stay, and the second wins with 0.05 against 0.45.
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

QRectF PlacementModel::cocoaRect(const QRectF &fromAX) const
{
    return ZoneGeometry::cocoaRect(m_displayManager.displaySystem(), fromAX);
}

QRectF PlacementModel::visibleAXFrame(const Screen &of) const
{
    return ZoneGeometry::visibleAXFrame(m_displayManager.displaySystem(), of);
}

bool PlacementModel::approxEqual(const QRectF &a, const QRectF &b, double tolerance)
{
    // Normalising lets two descriptions of the same area match even if one has a negative width or
    // height. Each of the four values is then held to the tolerance by itself, with the limit
    // included: at a tolerance of 2, a left edge off by 2 passes and one off by 3 fails.
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    // `!(d > t)` would let NaN through; `d <= t` does not.
    return std::abs(p.x() - q.x()) <= tolerance && std::abs(p.y() - q.y()) <= tolerance
        && std::abs(p.width() - q.width()) <= tolerance && std::abs(p.height() - q.height()) <= tolerance;
}
