/*
 * Does the arithmetic of an arrow nudge in display fractions: first the signed step, then the
 * moved or resized rectangle, then the optional rounding to the grid. The functions share no
 * state, so the caller carries the rectangle from one to the next. Each change touches one axis
 * and leaves the other as it came.
 */
#include "Editor/ZoneNudging.h"

#include "Editor/EditorGeometry.h"

#include <algorithm>

namespace ZoneNudging {

InspectorAxis axis(ArrowDirection direction)
{
    return direction == ArrowDirection::left || direction == ArrowDirection::right ? InspectorAxis::horizontal
                                                                                   : InspectorAxis::vertical;
}

double step(ArrowDirection direction, double referenceLength, std::optional<int> gridDivisions, Modifiers modifiers)
{
    double s = referenceLength > 0 ? 1 / referenceLength : 0.005;
    // The larger of pixel and cell wins before the modifiers multiply it: on a 1000 px axis with
    // 10 effective divisions, 0.001 becomes 0.1 and Shift makes it 0.5. Shift and Ctrl together
    // give a factor of 50.
    if (gridDivisions)
        s = std::max(s, 1.0 / EditorGeometry::effectiveGridDivisions(*gridDivisions));
    if (modifiers.shift)
        s *= 5;
    if (modifiers.ctrl)
        s *= 10;
    const bool negative = direction == ArrowDirection::left || direction == ArrowDirection::up;
    return negative ? -s : s;
}

QRectF nudged(const QRectF &r, ArrowDirection direction, double step, bool resize)
{
    const double m = minZoneSize;
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const bool horizontal = axis(direction) == InspectorAxis::horizontal;
    if (resize) {
        // The far edge stops at the display's: at x 0.7 and width 0.25, a step of 0.1 ends at
        // width 0.3.
        if (horizontal)
            w = std::max(m, std::min(w + step, 1 - x));
        else
            h = std::max(m, std::min(h + step, 1 - y));
    } else {
        if (horizontal)
            x = std::max(0.0, std::min(x + step, 1 - w));
        else
            y = std::max(0.0, std::min(y + step, 1 - h));
    }
    return QRectF(x, y, w, h);
}

QRectF applyGridSnap(const QRectF &r, bool isResize, InspectorAxis axis, int gridDivisions)
{
    const double m = minZoneSize;
    const double cell = 1.0 / EditorGeometry::effectiveGridDivisions(gridDivisions);
    const auto cells = [cell](double v) { return double(EditorGeometry::roundHalfAwayFromZero(v / cell)) * cell; };
    double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (isResize) {
        // A small size can round to no cells, hence the floor of one: with a cell of 0.25, a width
        // of 0.1 rounds to 0 and is raised to 0.25.
        if (axis == InspectorAxis::horizontal)
            w = std::max(m, std::min(std::max(cell, cells(w)), 1 - x));
        else
            h = std::max(m, std::min(std::max(cell, cells(h)), 1 - y));
    } else {
        if (axis == InspectorAxis::horizontal)
            x = std::max(0.0, std::min(cells(x), 1 - w));
        else
            y = std::max(0.0, std::min(cells(y), 1 - h));
    }
    return QRectF(x, y, w, h);
}

} // namespace ZoneNudging
