#pragma once

#include "Display/Screen.h"
#include "Display/ScreenSpace.h"

#include <QPointF>
#include <QRectF>

#include <optional>

// The coordinate conversions and the zone-to-frame rule that every placement shares.
//
// Window space ("AX") and screen space ("Cocoa") are those of Display/ScreenSpace.h.
//
// A fractional rectangle is x, y, width, height as fractions of a display's visible frame, origin
// top-left; a whole display is (0, 0, 1, 1).
namespace ZoneGeometry {

// A zone edge within this distance of 0 or 1 touches the display edge.
inline constexpr double edgeLow = 0.0005;
inline constexpr double edgeHigh = 0.9995;

// The conversions between window and screen space (Display/ScreenSpace.h).
using ScreenSpace::axPoint;
using ScreenSpace::cocoaRect;
using ScreenSpace::flipHeight;
using ScreenSpace::visibleAXFrame;

// The window frame for a fractional rectangle: scaled into the visible frame, each edge inset by
// the margin where it touches the display edge and by half the gap elsewhere, never narrower or
// shorter than 1 point.
QRectF windowFrame(const QRectF &forZoneRect, const QRectF &visibleAXFrame, double gap, double margin);

} // namespace ZoneGeometry
