#pragma once

#include "Editor/ArrowDirection.h"
#include "Editor/InspectorAxis.h"

#include <QRectF>

#include <optional>

// Arrow-key nudges of the selected zone: 1 px of the reference display per press (Shift
// ×5, Ctrl ×10), at least one grid cell with grid snapping on, then rounded to the grid.
namespace ZoneNudging {

inline constexpr double minZoneSize = 0.05;

struct Modifiers
{
    bool shift = false;
    bool ctrl = false;
    bool alt = false; // resizes the trailing edge instead of moving
};

InspectorAxis axis(ArrowDirection direction);

// The signed step in display fractions. `referenceLength` is the reference display's width or
// height in px (the axis's); a length of 0 or less steps by 0.005. `gridDivisions` is given
// while grid snapping is on.
double step(ArrowDirection direction, double referenceLength, std::optional<int> gridDivisions, Modifiers modifiers);

// `rect` moved (or, with `resize`, its trailing edge moved) by `step` along the direction's axis,
// kept on the display and no smaller than the minimum.
QRectF nudged(const QRectF &rect, ArrowDirection direction, double step, bool resize);

// The nudged rectangle rounded to the grid along `axis`: a resized size to whole cells (at least
// one, at most what fits), a moved origin to the nearest grid line (flush with the far edge when
// that line would push the zone off the display). Halves round away from zero.
QRectF applyGridSnap(const QRectF &rect, bool isResize, InspectorAxis axis, int gridDivisions);

} // namespace ZoneNudging
