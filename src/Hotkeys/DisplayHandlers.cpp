/*
 * Computes target frames for one window and hands them to the ActionRun it is called with, which
 * supplies the window, the action and the services. Handlers that need the window's frame or zone
 * take a placement or context from the run and compute in local variables; without a placement,
 * nothing is moved. The result leaves through run.move(), run.centre() or run.place(). No state is
 * held here: fill frames and restore points are kept in the services' RestorePoints, so a toggle
 * works across separate runs. The handlers for thirds and for larger or smaller share one helper
 * each.
 */
#include "Hotkeys/DisplayHandlers.h"

#include "Hotkeys/ActionRun.h"
#include "Hotkeys/RestorePoints.h"
#include "Settings/Preferences.h"

#include <array>
#include <cmath>

namespace {

// Allowed difference when deciding that a window already fills its display; it decides which way
// the toggle goes.
constexpr double fillTolerance = 2.0;
constexpr double fillFallbackScale = 0.7;
constexpr double almostMaximizeScale = 0.9;
constexpr double sizeCycleTolerance = 2.0;
// Length added or taken per step on each axis, in frame units; a centred window moves each edge by
// 30.
constexpr double sizeStep = 60.0;
constexpr double shrinkFloor = 0.25;
constexpr double pinDistance = 4.0;
// Below this difference a resize counts as no change, and changeSize() leaves the window alone.
constexpr double unchangedTolerance = 0.5;

constexpr double third = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

// The order in each row is the order sizeCycle() steps through, and the first entry is where it
// starts. All entries of a row touch the edge the direction names: downwards they begin at 0.5,
// two thirds and one third, and end at 1.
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
    return {};
}

// Places a size around the middle of v; a size larger than v would stick out equally on opposite
// sides.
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
    // The inner minimum keeps shrinking from ever lengthening a window: with bounds of 800 the
    // floor is 200, so 240 goes to 200 while 150 remains 150.
    const double newLength = grow ? std::min(wanted, bounds) : std::max(wanted, std::min(length, shrinkFloor * bounds));
    const double change = newLength - length;
    const bool lowPinned = std::abs(origin - low) <= pinDistance;
    const bool highPinned = std::abs(origin + length - high) <= pinDistance;
    double newOrigin = origin;
    // Decides which edge takes the change. Shrinking 400 at 600 within 0 to 1000 gives 340, a
    // change of -60, so the origin moves to 660 and the right edge keeps touching 1000. A window
    // touching both edges or neither gives up 30 on each side.
    if (lowPinned && !highPinned)
        newOrigin = origin;
    else if (highPinned && !lowPinned)
        newOrigin = origin - change;
    else
        newOrigin = origin - change * 0.5;
    // Needed since a free window near an edge can be pushed over it by its half of the change:
    // growing 300 at 10 within 0 to 1000 gives -20, which is brought back to 0. The length is
    // settled by now, so just the position shifts.
    newOrigin = std::max(newOrigin, low);
    newOrigin = std::min(newOrigin, high - newLength);
    return {newOrigin, newLength};
}

// Shared by the three thirds handlers; the fraction counts from the display's top left corner,
// with 1 for its full width or height.
void snapFraction(const ActionRun &run, const QRectF &fraction)
{
    const auto at = run.placement();
    if (!at)
        return;
    run.move(run.services.model.zoneFrame(fraction, at->screen));
}

void changeSize(const ActionRun &run, bool grow)
{
    const auto at = run.placement();
    if (!at)
        return;
    const double margin = run.services.preferences.screenMargin();
    // The bounds are the visible area less the screen margin on all sides, so growth stops at the
    // margin and an edge resting on it counts as pinned.
    const QRectF bounds = at->visible.adjusted(margin, margin, -margin, -margin);
    const QRectF f = at->frame.normalized();
    const auto [x, width] = resizeAxis(f.x(), f.width(), bounds.left(), bounds.right(), grow);
    const auto [y, height] = resizeAxis(f.y(), f.height(), bounds.top(), bounds.bottom(), grow);
    const QRectF target(x, y, width, height);
    // Compares with the frame as it was read, so a step that hits the limits on both axes ends
    // here.
    if (PlacementModel::approxEqual(target, at->frame, unchangedTolerance))
        return;
    run.move(target);
}

// The display before or after the window's in left-to-right order; none at either end.
std::optional<Screen> neighbourInRow(const PlacementModel &model, const Screen &of, Direction direction)
{
    const QList<Screen> ordered = model.screensLeftToRight();
    const qsizetype index = ordered.indexOf(of);
    // A screen that is not in the list has no neighbours.
    if (index < 0)
        return std::nullopt;
    const qsizetype targetIndex = direction == Direction::left ? index - 1 : index + 1;
    if (targetIndex < 0 || targetIndex >= ordered.size())
        return std::nullopt;
    // Returned by value, as the list ends with this call.
    return ordered.at(targetIndex);
}

// A window outside every layout still crosses to the next display, centred there.
void relocateAcrossDisplays(const ActionRun &run, Direction direction)
{
    const auto at = run.placement();
    if (!at)
        return;
    // At the end of the row there is no target, and the window stays.
    if (const auto target = neighbourInRow(run.services.model, at->screen, direction))
        run.centre(*target);
}

} // namespace

namespace DisplayHandlers {

// The frame decides the direction of the toggle: near the fill target it goes back, otherwise its
// present frame is remembered and it is filled. Resizing a filled window by hand thus makes the
// next run a fill again.
void fillDisplay(const ActionRun &run)
{
    const auto at = run.placement();
    if (!at)
        return;
    RestorePoints &memory = run.services.restorePoints;
    const QRectF target = run.services.model.zoneFrame(QRectF(0, 0, 1, 1), at->screen);
    if (PlacementModel::approxEqual(at->frame, target, fillTolerance)) {
        const auto stored = memory.takeFill(run.window);
        // With no remembered frame the window still leaves the filled state, for a centred 70% of
        // the visible area; otherwise the toggle would seem to do nothing.
        run.move(stored ? *stored
                        : centredIn(at->visible, at->visible.width() * fillFallbackScale,
                            at->visible.height() * fillFallbackScale));
        return;
    }
    memory.rememberFill(run.window, at->frame);
    run.move(target);
}

// The placement is needed just for the screen; no size is passed on.
void centerOnDisplay(const ActionRun &run)
{
    const auto at = run.placement();
    if (!at)
        return;
    run.centre(at->screen);
}

void almostMaximize(const ActionRun &run)
{
    const auto at = run.placement();
    if (!at)
        return;
    const QRectF &v = at->visible;
    run.move(centredIn(v, v.width() * almostMaximizeScale, v.height() * almostMaximizeScale));
}

void maximizeHeight(const ActionRun &run)
{
    const auto at = run.placement();
    if (!at)
        return;
    const double margin = run.services.preferences.screenMargin();
    // At least 1, so margins larger than the display cannot produce a zero or negative height.
    const double height = std::max(at->visible.height() - 2 * margin, 1.0);
    run.move(QRectF(at->frame.x(), at->visible.top() + margin, at->frame.width(), height));
}

void maximizeWidth(const ActionRun &run)
{
    const auto at = run.placement();
    if (!at)
        return;
    const double margin = run.services.preferences.screenMargin();
    // Same lower limit as for the height: a visible width of 30 with a margin of 20 would come to
    // -10 and becomes 1.
    const double width = std::max(at->visible.width() - 2 * margin, 1.0);
    run.move(QRectF(at->visible.left() + margin, at->frame.y(), width, at->frame.height()));
}

void firstThird(const ActionRun &run)
{
    snapFraction(run, QRectF(0, 0, third, 1));
}

void centerThird(const ActionRun &run)
{
    snapFraction(run, QRectF(third, 0, third, 1));
}

void lastThird(const ActionRun &run)
{
    snapFraction(run, QRectF(twoThirds, 0, third, 1));
}

// Takes the edge from the action's direction and the step from the window's frame, so repeated
// runs advance without a counter.
void sizeCycle(const ActionRun &run)
{
    const auto at = run.placement();
    if (!at)
        return;
    const auto rects = sizeCycleRects(run.action.direction());
    std::array<QRectF, 3> candidates;
    for (std::size_t i = 0; i < rects.size(); ++i)
        candidates[i] = run.services.model.zoneFrame(rects[i], at->screen);
    // Stays 0, the half, when the frame is close to none of the candidates, for example after a
    // manual resize.
    std::size_t next = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (PlacementModel::approxEqual(at->frame, candidates[i], sizeCycleTolerance)) {
            // Half leads to a third, a third to two thirds, and the modulo brings two thirds back
            // to the half.
            next = (i + 1) % candidates.size();
            break;
        }
    }
    run.move(candidates[next]);
}

void makeLarger(const ActionRun &run)
{
    changeSize(run, true);
}

void makeSmaller(const ActionRun &run)
{
    changeSize(run, false);
}

// Works in three stages: find the neighbouring display, find its layout, choose a zone there. Each
// stage has its own way out: no neighbour leaves the window alone, no usable layout centres it,
// and no matching zone falls back to the nearest.
void moveToDisplay(const ActionRun &run)
{
    const Direction direction = run.action.direction();
    // Displays are ordered from left to right, so up and down have no meaning here.
    if (direction == Direction::up || direction == Direction::down)
        return;
    const auto ctx = run.context();
    if (!ctx) {
        relocateAcrossDisplays(run, direction);
        return;
    }
    const auto target = neighbourInRow(run.services.model, ctx->screen, direction);
    if (!target)
        return;

    const auto layout = run.services.model.boundLayout(*target);
    if (!layout || layout->zones.isEmpty()) {
        run.centre(*target);
        return;
    }

    // Zones are matched by position in the list, not by identifier. From index 3 to a layout of
    // three zones there is no counterpart, and the nearest zone is taken.
    std::optional<Zone> zone;
    if (ctx->currentZone) {
        const qsizetype same = ctx->layout.zones.indexOf(*ctx->currentZone);
        if (same >= 0 && same < layout->zones.size())
            zone = layout->zones.at(same);
    }
    if (!zone)
        zone = PlacementModel::nearestZone(ctx->normalizedFrame, layout->zones);
    run.place(*zone, *target);
}

// Needs no placement, since the stored point is already the target frame; without one nothing
// moves. The action's leavesRestorePoint trait in HotkeyAction.cpp marks it as recording no point
// of its own.
void restoreLastPosition(const ActionRun &run)
{
    if (const auto point = run.services.restorePoints.takeRestorePoint(run.window))
        run.move(*point);
}

} // namespace DisplayHandlers
