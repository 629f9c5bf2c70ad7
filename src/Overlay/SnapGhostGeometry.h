#pragma once

#include <QRectF>

// Where a snap ghost goes. Frames are in window space (top-left origin, y down), which is also
// where our own panels are placed.
namespace SnapGhostGeometry {

// A move of at most this much in position and in size is too small to mark.
inline constexpr double threshold = 4.0;
// The ghost's panel reaches this far beyond both frames, room for the ghost's shadow and
// overshoot.
inline constexpr double margin = 12.0;

// Whether the move from `from` to `to` is worth a ghost: x, y, width or height changes by more
// than the threshold.
bool isWorthAGhost(const QRectF &from, const QRectF &to);

// The panel over both frames, grown by the margin on every side.
QRectF panelFrame(const QRectF &from, const QRectF &to);

} // namespace SnapGhostGeometry
