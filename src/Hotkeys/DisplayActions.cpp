// Sizing and placing the focused window relative to its display: fill (a toggle), centre,
// almost maximise, maximise height or width, thirds, the half/third/two-thirds cycle, make
// larger or smaller, and moving to the previous or next display.
#include "Hotkeys/WindowActions.h"

#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Settings/Preferences.h"
#include "Window/WindowMover.h"

#include <array>
#include <cmath>

namespace {

// How far a frame may be from the fill target and still count as filled; a window that settles a
// little off its requested frame can then still be toggled back.
constexpr double fillTolerance = 2.0;
constexpr double fillFallbackScale = 0.7;
constexpr double almostMaximizeScale = 0.9;
constexpr double sizeCycleTolerance = 2.0;
constexpr double sizeStep = 60.0;
// Smallest length make smaller aims for, as a share of the display's usable length on that axis:
// of 1000, 250.
constexpr double shrinkFloor = 0.25;
// An edge this close to the bounds counts as resting on them, so resizeAxis() holds it still.
constexpr double pinDistance = 4.0;
constexpr double unchangedTolerance = 0.5;

constexpr double third = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

// Fractions of the display in cycling order: half, third, two thirds. The rects of one direction
// share the outer edge, so cycling moves the inner edge alone; to the right, the two-thirds rect
// begins at one third and ends at 1.
std::array<QRectF, 3> sizeCycleRects(Direction direction)
{
    switch (direction) {
    case Direction::left:
        return {QRectF(0, 0, 0.5, 1), QRectF(0, 0, third, 1), QRectF(0, 0, twoThirds, 1)};
    case Direction::right:
        return {QRectF(0.5, 0, 0.5, 1), QRectF(twoThirds, 0, third, 1), QRectF(third, 0, twoThirds, 1)};
    case Direction::up:
        return {QRectF(0, 0, 1, 0.5), QRectF(0, 0, 1, third), QRectF(0, 0, 1, twoThirds)};
    case Direction::down:
        return {QRectF(0, 0.5, 1, 0.5), QRectF(0, twoThirds, 1, third), QRectF(0, third, 1, twoThirds)};
    }
    // Reached just for a value outside the four enumerators; the result is three null rects.
    return {};
}

// Shares the centre of v and takes the size as given, without limiting it to v. For v at 0,0 of
// 1000 by 800 and a size of 700 by 560, the result starts at 150,120.
QRectF centredIn(const QRectF &v, double width, double height)
{
    return QRectF(v.center().x() - width * 0.5, v.center().y() - height * 0.5, width, height);
}

// One axis of make larger/smaller: the new origin and length of [origin, origin + length] within
// [low, high].
std::pair<double, double> resizeAxis(double origin, double length, double low, double high, bool grow)
{
    const double bounds = high - low;
    const double wanted = length + (grow ? sizeStep : -sizeStep);
    // Growing stops at the bounds. Shrinking stops at a quarter of them, but a window already
    // shorter than that keeps its length instead of being enlarged: with bounds of 1000, 280
    // becomes 250 and 200 stays 200.
    const double newLength = grow ? std::min(wanted, bounds) : std::max(wanted, std::min(length, shrinkFloor * bounds));
    // Negative when shrinking, so the origin formulas below serve both ways.
    const double change = newLength - length;
    const bool lowPinned = std::abs(origin - low) <= pinDistance;
    const bool highPinned = std::abs(origin + length - high) <= pinDistance;
    double newOrigin = origin;
    // A single pinned edge stays put and the other one moves; with both or neither pinned, the
    // change is split evenly. For bounds 0 to 1000, growing 300 at 700 gives length 360 at 640, so
    // the right edge remains at 1000.
    if (lowPinned && !highPinned)
        newOrigin = origin;
    else if (highPinned && !lowPinned)
        newOrigin = origin - change;
    else
        newOrigin = origin - change * 0.5;
    // Pushes the result back inside the bounds. The high side is applied last and wins when the
    // length is still more than the bounds, as after one shrink step of an oversized window; the
    // excess then hangs over the low side.
    newOrigin = std::max(newOrigin, low);
    newOrigin = std::min(newOrigin, high - newLength);
    return {newOrigin, newLength};
}

} // namespace

// Whether to fill or go back is read from the window's present frame, not from a flag. A window
// moved away after a fill is therefore filled again, and its new frame is what the next toggle
// returns to.
void WindowActions::fillDisplay(WindowRef window)
{
    const auto at = placement(window);
    if (!at)
        return;
    const QRectF target = zoneFrame(QRectF(0, 0, 1, 1), at->screen);
    if (approxEqual(at->frame, target, fillTolerance)) {
        const auto stored = m_fillRestore.constFind(window);
        // Without a remembered frame, as for a window that was already this large, it goes to 70%
        // of the visible area, centred. The choice is copied into `back`, so removing the entry
        // below does not affect it.
        const QRectF back = stored != m_fillRestore.constEnd()
            ? *stored
            : centredIn(at->visible, at->visible.width() * fillFallbackScale, at->visible.height() * fillFallbackScale);
        m_mover.move(window, back, m_animation);
        // A remembered frame serves one return; the next fill stores a fresh one.
        m_fillRestore.remove(window);
        return;
    }
    m_fillRestore.insert(window, at->frame);
    m_mover.move(window, target, m_animation);
}

void WindowActions::centerOnDisplay(WindowRef window)
{
    const auto at = placement(window);
    if (!at)
        return;
    centre(window, at->frame.size(), at->screen);
}

// Scales the visible area itself and does not read the screen margin, unlike maximizeHeight() and
// maximizeWidth().
void WindowActions::almostMaximize(WindowRef window)
{
    const auto at = placement(window);
    if (!at)
        return;
    const QRectF &v = at->visible;
    m_mover.move(
        window, centredIn(v, v.width() * almostMaximizeScale, v.height() * almostMaximizeScale), m_animation);
}

void WindowActions::maximizeHeight(WindowRef window)
{
    const auto at = placement(window);
    if (!at)
        return;
    const double margin = m_preferences.screenMargin();
    // The floor of 1 keeps the height positive when the two margins use up the display: a visible
    // height of 20 with a margin of 12 would give -4.
    const double height = std::max(at->visible.height() - 2 * margin, 1.0);
    // Horizontal position and width are passed on as they are.
    m_mover.move(
        window, QRectF(at->frame.x(), at->visible.top() + margin, at->frame.width(), height), m_animation);
}

void WindowActions::maximizeWidth(WindowRef window)
{
    const auto at = placement(window);
    if (!at)
        return;
    const double margin = m_preferences.screenMargin();
    const double width = std::max(at->visible.width() - 2 * margin, 1.0);
    m_mover.move(
        window, QRectF(at->visible.left() + margin, at->frame.y(), width, at->frame.height()), m_animation);
}

// The fraction is in shares of the display, 0 to 1 on each axis; zoneFrame() turns it into a frame
// on the window's screen.
void WindowActions::snapFraction(WindowRef window, const QRectF &fraction)
{
    const auto at = placement(window);
    if (!at)
        return;
    m_mover.move(window, zoneFrame(fraction, at->screen), m_animation);
}

// Keeps no record of the last step: the place in the cycle is found by comparing the frame with
// the three candidates on the current screen.
void WindowActions::sizeCycle(WindowRef window, Direction direction)
{
    const auto at = placement(window);
    if (!at)
        return;
    const auto rects = sizeCycleRects(direction);
    std::array<QRectF, 3> candidates;
    for (std::size_t i = 0; i < rects.size(); ++i)
        candidates[i] = zoneFrame(rects[i], at->screen);
    // A frame that matches no candidate starts the cycle at the half.
    std::size_t next = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (approxEqual(at->frame, candidates[i], sizeCycleTolerance)) {
            // Wraps around: from the two-thirds rect at index 2, (2 + 1) % 3 leads back to the
            // half at index 0.
            next = (i + 1) % candidates.size();
            break;
        }
    }
    m_mover.move(window, candidates[next], m_animation);
}

// Resizes both axes independently, so a window pinned to the left edge but free vertically grows
// to the right and equally up and down.
void WindowActions::changeSize(WindowRef window, bool grow)
{
    const auto at = placement(window);
    if (!at)
        return;
    const double margin = m_preferences.screenMargin();
    const QRectF bounds = at->visible.adjusted(margin, margin, -margin, -margin);
    // Gives a rect with negative width or height positive lengths, which resizeAxis() counts on.
    const QRectF f = at->frame.normalized();
    const auto [x, width] = resizeAxis(f.x(), f.width(), bounds.left(), bounds.right(), grow);
    const auto [y, height] = resizeAxis(f.y(), f.height(), bounds.top(), bounds.bottom(), grow);
    const QRectF target(x, y, width, height);
    // At the limit on both axes nothing changes, and no move is requested.
    if (approxEqual(target, at->frame, unchangedTolerance))
        return;
    m_mover.move(window, target, m_animation);
}

void WindowActions::moveToDisplay(WindowRef window, Direction direction)
{
    if (direction == Direction::up || direction == Direction::down)
        return;
    const auto ctx = context(window);
    if (!ctx) {
        // Without a layout context the window can still change displays, but by its placement
        // alone and without a zone.
        relocateAcrossDisplays(window, direction);
        return;
    }
    const QList<Screen> ordered = screensLeftToRight();
    const qsizetype index = ordered.indexOf(ctx->screen);
    if (index < 0)
        return;
    const qsizetype targetIndex = direction == Direction::left ? index - 1 : index + 1;
    // The row of displays does not wrap; at either end the window stays where it is.
    if (targetIndex < 0 || targetIndex >= ordered.size())
        return;
    const Screen &target = ordered.at(targetIndex);

    const auto uuid = DisplayManager::displayUUID(target);
    const auto layout = uuid ? m_layoutStore.layoutForDisplayUUID(*uuid) : std::nullopt;
    // With no zones to land in, whether for want of an identifier, a layout or zones in it, the
    // window is centred at its present size.
    if (!layout || layout->zones.isEmpty()) {
        centre(window, ctx->frameAX.size(), target);
        return;
    }

    // The zone at the same position in the target's list is preferred: from the second zone to the
    // second zone. If the target has fewer zones, or the window is in none, the zone nearest to
    // its normalized frame is used. The list is not empty here, as the check above has returned.
    std::optional<Zone> zone;
    if (ctx->currentZone) {
        const qsizetype same = ctx->layout.zones.indexOf(*ctx->currentZone);
        if (same >= 0 && same < layout->zones.size())
            zone = layout->zones.at(same);
    }
    if (!zone)
        zone = nearestZone(ctx->normalizedFrame, layout->zones);
    place(window, *zone, target);
}

// Finds the neighbouring display as moveToDisplay() does, but starts from the placement and ends
// in centring, never in a zone.
void WindowActions::relocateAcrossDisplays(WindowRef window, Direction direction)
{
    const auto at = placement(window);
    if (!at)
        return;
    const QList<Screen> ordered = screensLeftToRight();
    const qsizetype index = ordered.indexOf(at->screen);
    if (index < 0)
        return;
    const qsizetype targetIndex = direction == Direction::left ? index - 1 : index + 1;
    if (targetIndex < 0 || targetIndex >= ordered.size())
        return;
    centre(window, at->frame.size(), ordered.at(targetIndex));
}
