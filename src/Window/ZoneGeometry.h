#pragma once

#include "Display/Screen.h"
#include "Display/ScreenSpace.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

// The coordinate conversions and the zone-to-frame rule that every placement shares.
//
// Window space (top-left origin, "AX" in names) and the flipped screen space (bottom-left
// origin) are those of Display/ScreenSpace.h.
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

// Width × height of the intersection of the two (normalised) rectangles; 0 when they do not
// overlap.
double overlapArea(const QRectF &a, const QRectF &b);
// The screen whose frame overlaps `rect` (screen space) most, the first of equals; none when no
// screen overlaps it at all (callers choose their own fallback).
std::optional<Screen> screenOverlappingMost(const QList<Screen> &screens, const QRectF &rect);

// A window frame (window space) as a fractional rectangle of the visible frame, unclamped; none
// when the visible frame is empty.
std::optional<QRectF> fractionsOf(const QRectF &axFrame, const QRectF &visibleAXFrame);

// The window frame for a fractional rectangle: scaled into the visible frame, each edge inset by
// the margin where it touches the display edge and by half the gap elsewhere, never narrower or
// shorter than 1 px.
QRectF windowFrame(const QRectF &forZoneRect, const QRectF &visibleAXFrame, double gap, double margin);

} // namespace ZoneGeometry
