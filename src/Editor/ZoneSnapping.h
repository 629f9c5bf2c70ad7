#pragma once

#include "Editor/Corner.h"
#include "Models/Layout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <optional>

// How a dragged zone's edges are pulled onto nearby lines: the display's edges and centre, the
// other zones' edges and, with grid snapping on, the grid lines. Distances are display
// fractions, so snapping feels the same however large the canvas is drawn.
namespace ZoneSnapping {

inline constexpr double snapThreshold = 0.018;
inline constexpr double minZoneSize = 0.05;

struct Candidates
{
    QList<double> x;
    QList<double> y;
};

// The candidate lines of each axis, in priority order (duplicates kept): 0, 0.5 and 1; the
// leading and trailing edge of every zone of `layout` but `excluding`; then, when
// `gridDivisions` is given, k/n for k = 0 … n (n at least 2). Without a layout only the first
// three lines count.
Candidates candidates(const Layout *layout, const QUuid &excluding, std::optional<int> gridDivisions);

// The candidate within the threshold (inclusive) nearest to `value`; ties go to the earlier one.
std::optional<double> nearest(double value, const QList<double> &candidates);

// `rect` moved so that its left edge, else its right edge, lies on a candidate, and likewise its
// top edge, else its bottom edge. The size never changes.
QRectF snapForMove(const QRectF &rect, const Candidates &candidates);
// The two edges that `corner` moves snapped, then the whole rectangle kept on the display and
// no smaller than the minimum.
QRectF snapForResize(const QRectF &rect, Corner corner, const Candidates &candidates);

// One pointer update of a drag, from the zone's rectangle at the start and the total
// translation in display fractions. Always computed from the start, so snapping never builds up.
QRectF moveStep(const QRectF &original, const QPointF &translation, const Candidates &candidates);
QRectF resizeStep(const QRectF &original, Corner corner, const QPointF &translation, const Candidates &candidates);

} // namespace ZoneSnapping
