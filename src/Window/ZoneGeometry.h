#pragma once

#include "Display/Screen.h"

#include <QPointF>
#include <QRectF>

#include <optional>

// The coordinate conversions and the zone-to-frame rule that every placement shares.
//
// Window space ("AX" below): global, top-left origin, y down; window frames are read and written
// in it (on X11 the root window's coordinates). Screen space ("Cocoa" below): global, bottom-left
// origin, y up; Screen frames and visible frames are in it. The two are flipped against the height
// H of the first screen of the platform's screen list, read at every call. One point is one pixel.
//
// A fractional rectangle is x, y, width, height as fractions of a display's visible frame, origin
// top-left; a whole display is (0, 0, 1, 1).
namespace ZoneGeometry {

// A zone edge within this distance of 0 or 1 touches the display edge.
inline constexpr double edgeLow = 0.0005;
inline constexpr double edgeHigh = 0.9995;

// H: the height of the first screen's frame; absent when there are no screens.
std::optional<double> flipHeight();

// The screen's visible frame in window space (H falls back to the visible frame's maximum y).
QRectF visibleAXFrame(const Screen &of);
// A window-space rectangle in screen space, and back (the same formula both ways; H = 0
// without screens).
QRectF cocoaRect(const QRectF &fromAX);
// A screen-space point in window space (H = 0 without screens).
QPointF axPoint(const QPointF &fromCocoa);

// The window frame for a fractional rectangle: scaled into the visible frame, each edge inset by
// the margin where it touches the display edge and by half the gap elsewhere, never narrower or
// shorter than 1 point.
QRectF windowFrame(const QRectF &forZoneRect, const QRectF &visibleAXFrame, double gap, double margin);

} // namespace ZoneGeometry
