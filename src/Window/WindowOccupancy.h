#pragma once

#include "Display/Screen.h"
#include "Models/Zone.h"
#include "Platform/WindowRef.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

class DisplaySystem;
class WindowSystem;

// Which windows stand on a display and which zone a window is in. Stateless: every call reads the
// live windows again (nothing is cached), so its cost grows with the number of applications and
// windows.
//
// A window belongs to the display whose visible frame holds its centre (edges included), so a
// window straddling two displays belongs to one of them at most. Only ordinary applications
// count (Applications.h: a standard window that does not skip the task bar), never this program,
// and never minimised, full-screen or degenerate (1 px or less) windows.
//
// Windows are read from the WindowSystem given and placed on the display in the space the
// DisplaySystem defines (Display/ScreenSpace.h).
//
// `restrictedTo` holds window numbers (XIDs); pass SpaceManager::windowIDsOnActiveSpace() to
// leave out the windows of other desktops. Without a set nothing is left out; an empty set (a
// desktop without windows) leaves out every window.
//
//     const auto onSpace = SpaceManager::windowIDsOnActiveSpace(windows, desktops);
//     for (const auto &w : WindowOccupancy::occupants(windows, displays, zone.rect, screen, onSpace)) ...
//     std::optional<Zone> current = WindowOccupancy::bestMatchingZone(window.normalizedRect, layout.zones);
namespace WindowOccupancy {

struct OccupantWindow
{
    WindowRef element;
    std::int32_t pid = 0;
    std::optional<QString> title; // none when unreadable
    // Index in the application's window list (AXWindow::windows), counting every window of it,
    // also those left out here.
    int ordinal = 0;
    // The window's frame as fractions of the display's visible frame, origin top-left.
    QRectF normalizedRect;

    friend bool operator==(const OccupantWindow &, const OccupantWindow &) = default;
};

// The windows on the screen, in the order of the running applications and, within one, in its
// window order.
QList<OccupantWindow> windows(const WindowSystem &system, const DisplaySystem &displays, const Screen &on,
    const std::optional<QSet<std::uint32_t>> &restrictedTo = {});

// Those windows whose normalised centre lies in the fractional rectangle: minimum edges in,
// maximum edges out, so a centre on an edge shared by two zones belongs to the right-hand or
// lower one.
QList<OccupantWindow> occupants(const WindowSystem &system, const DisplaySystem &displays, const QRectF &ofZoneRect,
    const Screen &on, const std::optional<QSet<std::uint32_t>> &restrictedTo = {});

// The zone whose rectangle overlaps the rectangle with the largest area; ties keep the earlier
// zone; none when no zone overlaps with a positive area (touching edges do not count).
std::optional<Zone> bestMatchingZone(const QRectF &forRect, const QList<Zone> &in);

} // namespace WindowOccupancy
