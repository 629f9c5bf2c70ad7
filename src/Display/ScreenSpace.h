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
// Window space (names with "AX": frameAX, axPoint): global, top-left origin, y down; window frames
// are read and written in it, and scenes store them so. On X11 it is the root window's
// coordinates.
//
// Screen space (screen rectangles without "AX" in their names): global, bottom-left origin,
// y up. This is the program's own flipped space: Screen frames and visible
// frames are in it, and the placement rules that work on screens (which screen holds a point or
// overlaps a window most, where the snap palette goes, which display is "above" another) are
// stated against it, as the layout library and the settings file store "up" as a larger y. It is
// window space flipped against the height H of the first screen that the DisplaySystem given
// lists, read at every call, so a change of monitors takes effect at once. Converting at these
// few functions keeps each rule in one form, whichever space its input came in. Both count in
// px. ZoneGeometry offers the same functions to placement code.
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
// A point of the flipped screen space in window space (H = 0 without screens).
QPointF axPoint(const DisplaySystem &displays, const QPointF &fromScreenSpace);

} // namespace ScreenSpace
