#pragma once

#include "Display/Screen.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

class DisplaySystem;
struct PlatformScreen;

// Between window space and screen space, the two coordinate spaces of the placement code.
//
// Window space (the "AX" in names): global, top-left origin, y down; window frames are read and
// written in it, and scenes store them so. On X11 it is the root window's coordinates.
//
// Screen space (the "cocoa" in names): global, bottom-left origin, y up; Screen frames and visible
// frames are in it, and the placement rules that work on screens (which screen holds a point or
// overlaps a window most, where the snap palette goes) are written against it. It is window space
// flipped against the height H of the first screen of the platform's screen list, read at every
// call. Converting at these few functions keeps each rule in one form, whichever space its input
// came in. One pixel is one unit of both. ZoneGeometry offers the same functions to placement
// code.
namespace ScreenSpace {

// Monitors as the platform lists them (window space), as Screens in screen space, in the same
// order and with their display names and UUIDs.
QList<Screen> screensOf(const QList<PlatformScreen> &platformScreens);
// The monitors `displays` lists now, as Screens; for code that has no DisplayManager at hand.
QList<Screen> screensOf(const DisplaySystem &displays);

// H: the height of the first screen's frame; absent when there are no screens.
std::optional<double> flipHeight(const DisplaySystem &displays);

// The screen's visible frame in window space (H falls back to the visible frame's maximum y).
QRectF visibleAXFrame(const DisplaySystem &displays, const Screen &of);
// A window-space rectangle in screen space, and back (the same formula both ways; H = 0
// without screens).
QRectF cocoaRect(const DisplaySystem &displays, const QRectF &fromAX);
// A screen-space point in window space (H = 0 without screens).
QPointF axPoint(const DisplaySystem &displays, const QPointF &fromFlipped);

} // namespace ScreenSpace
