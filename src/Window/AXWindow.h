#pragma once

#include "Platform/WindowInfo.h"
#include "Platform/WindowRef.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

class DesktopSystem;
class WindowSystem;

// The read side of window control: finds the focused window, lists an application's windows and
// reads a window's frame, title, flags and window number, plus lookups in the on-screen window
// list. Stateless; every call asks the WindowSystem it is given again, so a caller reads the
// windows of the desktop it was built for and a test hands in its simulated one. All
// positions and rectangles are in window space. Nothing throws or logs: a window that is gone
// reads as absent, false or an empty list.
//
// Reading several attributes of one window, or the frames of many windows, is cheaper through
// frame() or WindowSystem::windowInfos(), which fetch everything in one pass.
namespace AXWindow {

// The managed windows of a process, in the order the window manager mapped them; desktop
// elements (docks, the desktop) are not windows of an application.
QList<WindowRef> windows(const WindowSystem &system, std::int32_t forPID);
std::optional<QString> title(const WindowSystem &system, WindowRef of);
// "AXStandardWindow" (normal, or untyped and not transient), "AXDialog", "AXFloatingWindow"
// (utility and tool bars) or "AXUnknown"; absent when the window is gone.
std::optional<QString> subrole(const WindowSystem &system, WindowRef of);
// The outer frame's origin and size.
std::optional<QPointF> position(const WindowSystem &system, WindowRef of);
std::optional<QSizeF> size(const WindowSystem &system, WindowRef of);
std::optional<QRectF> frame(const WindowSystem &system, WindowRef of);
bool isMinimized(const WindowSystem &system, WindowRef window);
bool isFullscreen(const WindowSystem &system, WindowRef window);
// The window's process id; absent when it is gone or has none.
std::optional<std::int32_t> pid(const WindowSystem &system, WindowRef of);
// The window number links a window to the window list; absent when the window is gone.
std::optional<std::uint32_t> windowNumber(const WindowSystem &system, WindowRef of);

// The window to act on: the active window; else the window of the frontmost application (the
// owner of the topmost ordinary window): its topmost shown window, else its first window that is
// not minimised, else its first window. None while the desktop or a dock has the focus: those are
// never the target of an action.
std::optional<WindowRef> focusedWindow(const WindowSystem &system, const DesktopSystem &desktops);
// The first window of the process whose window number is `withID`.
std::optional<WindowRef> window(const WindowSystem &system, std::uint32_t withID, std::int32_t pid);

// One entry of the on-screen window list.
struct WindowListEntry
{
    std::uint32_t id = 0;
    std::optional<std::int32_t> pid; // absent for a window without a (local) process id
    int layer = 0; // 0: the ordinary application layer
    QRectF bounds;
};
// The windows shown now (on the current desktop, not minimised), front to back, without docks and
// the desktop.
QList<WindowListEntry> onScreenWindowList(const WindowSystem &system);
// The window-list origin and rectangle of one window.
std::optional<QPointF> cgPosition(const WindowSystem &system, WindowRef of);
std::optional<QRectF> cgBounds(const WindowSystem &system, std::uint32_t forWindowID);

struct FrontmostWindowHit
{
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    QRectF bounds;
};
// The frontmost window of the ordinary layer whose bounds contain the point (minimum edges in,
// maximum edges out), skipping windows without a process id and those of `excludingPID`.
std::optional<FrontmostWindowHit> frontmostWindow(const WindowSystem &system, const QPointF &at, std::int32_t excludingPID);

// Requests: full screen on or off, and raising and focusing a window.
bool setFullscreen(WindowSystem &system, WindowRef window, bool fullscreen);
bool raise(WindowSystem &system, WindowRef window);

} // namespace AXWindow
