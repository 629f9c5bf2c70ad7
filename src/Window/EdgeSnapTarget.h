#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

// Where a window dragged against a screen edge goes without the snap modifier: a half, a quarter
// or the whole display. There is no top half: the middle of the top edge maximises.
enum class EdgeSnapTarget { leftHalf, rightHalf, bottomHalf, maximize, topLeft, topRight, bottomLeft, bottomRight };

inline constexpr std::array<EdgeSnapTarget, 8> allEdgeSnapTargets{
    EdgeSnapTarget::leftHalf,
    EdgeSnapTarget::rightHalf,
    EdgeSnapTarget::bottomHalf,
    EdgeSnapTarget::maximize,
    EdgeSnapTarget::topLeft,
    EdgeSnapTarget::topRight,
    EdgeSnapTarget::bottomLeft,
    EdgeSnapTarget::bottomRight,
};

namespace EdgeSnap {

// Depth of the band along each edge that counts as the edge, and how far from a corner the
// band still means that corner.
inline constexpr double edgeBand = 22;
inline constexpr double cornerReach = 130;

// The target's rectangle in fractions of the visible frame (top-left origin, y down).
QRectF fractionRect(EdgeSnapTarget target);
// The case name, for log lines.
QString name(EdgeSnapTarget target);
// The target for a pointer at `cursor` on a screen whose full frame is `screenFrame`, both in
// screen space (y up), so the top band covers what panels reserve at the top. Every distance
// counts up to and including its limit; the top edge is tested first, then the bottom, the left
// and the right. None away from every edge.
std::optional<EdgeSnapTarget> target(const QPointF &cursor, const QRectF &screenFrame);

} // namespace EdgeSnap
