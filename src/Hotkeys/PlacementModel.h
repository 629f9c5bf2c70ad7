#pragma once

#include "Display/Screen.h"
#include "Hotkeys/HotkeyAction.h"
#include "Models/Layout.h"
#include "Models/Zone.h"

#include <QList>
#include <QRectF>

#include <optional>

class DisplayManager;
class LayoutStore;
class Preferences;

// Where the window actions put a window, worked out from frames alone: the screen a frame lies
// on, the window's situation in its display's layout, the frame of a zone with the current gap
// and margin, and which zone or screen lies in a direction. It reads the library, the displays and
// the preferences, never a window: callers pass the frame they read, so every rule here can be
// checked without a desktop.
//
// Geometry follows the two spaces of Window/ZoneGeometry.h: window frames ("AX") in window
// space (top-left origin, y down), screen frames in screen space (bottom-left origin, y up), zone
// rectangles and normalised frames as fractions with a top-left origin. Every rule is evaluated
// in the space it is stated in, so "up" is a smaller y for zones and a larger y for screens.
class PlacementModel
{
public:
    // The window's situation as every zone action sees it.
    struct Context
    {
        QRectF frameAX;
        Screen screen;
        Layout layout; // the effective layout of the screen's display
        QRectF normalizedFrame; // frameAX in fractions of the screen's visible frame
        std::optional<Zone> currentZone; // the best-matching zone of `layout`
    };
    // A frame and its screen, for the actions that size against the display rather than a zone.
    struct Placement
    {
        QRectF frame;
        Screen screen;
        QRectF visible;
    };

    static constexpr double snappedTolerance = 8.0;

    // The stores must outlive the model.
    PlacementModel(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences);

    // None when the frame's screen has no display identity or no layout, or its visible frame is
    // empty.
    std::optional<Context> context(const QRectF &frameAX) const;
    // None without screens.
    std::optional<Placement> placement(const QRectF &frameAX) const;
    // The screen whose full frame overlaps the rectangle most (ties to the earlier screen); the
    // first screen when none overlaps; none without screens.
    std::optional<Screen> screen(const QRectF &forAXRect) const;
    // The zone rule on a screen's visible frame with the current gap and margin.
    QRectF zoneFrame(const QRectF &zoneRect, const Screen &screen) const;
    bool isWindowSnapped(const Context &context, const Zone &zone) const;
    // The screens ordered by the minX of their frames (stable).
    QList<Screen> screensLeftToRight() const;
    // The nearest screen whose centre lies in `direction` from that of `from`, in screen space.
    std::optional<Screen> adjacentScreen(const Screen &from, Direction direction) const;
    // The zones of a display's own (bound) layout; none without one.
    std::optional<Layout> boundLayout(const Screen &on) const;

    // The zone whose centre lies nearest along `direction` from `origin` (fractions), then nearest
    // across it; none when no centre lies that way.
    static std::optional<Zone> zoneInDirection(const QList<Zone> &in, const QPointF &origin, Direction direction);
    // The zone whose centre is nearest to that of `to`; the earlier of equals.
    static std::optional<Zone> nearestZone(const QRectF &to, const QList<Zone> &in);
    // Arriving from `direction`: of the zones on the side the window enters, the one best aligned
    // with `aligningTo` across the direction.
    static std::optional<Zone> enteringZone(const QList<Zone> &in, Direction direction, const QRectF &aligningTo);
    // The conversions of Display/ScreenSpace.h, against the display system the screens come from.
    QRectF cocoaRect(const QRectF &fromAX) const;
    QRectF visibleAXFrame(const Screen &of) const;
    // Per coordinate of the normalised rectangles, inclusive; NaN compares unequal.
    static bool approxEqual(const QRectF &a, const QRectF &b, double tolerance);

private:
    LayoutStore &m_layoutStore;
    DisplayManager &m_displayManager;
    Preferences &m_preferences;
};
