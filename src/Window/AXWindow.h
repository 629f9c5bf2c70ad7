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

// The read side of window control: finds the focused window, lists an application's windows and
// reads a window's frame, title, flags and window number, plus lookups in the on-screen window
// list. Stateless; every call asks the installed WindowSystem (Platform/Platform.h) again. All
// positions and rectangles are in window space. Nothing throws or logs: a window that is gone
// reads as absent, false or an empty list.
//
// Reading several attributes of one window, or the frames of many windows, is cheaper through
// frame() or Platform::windows().windowInfos(), which fetch everything in one pass.
namespace AXWindow {

// The managed windows of a process, in the order the window manager mapped them; desktop
// elements (docks, the desktop) are not windows of an application.
QList<WindowRef> windows(std::int32_t forPID);
std::optional<QString> title(WindowRef of);
// "AXStandardWindow" (normal, or untyped and not transient), "AXDialog", "AXFloatingWindow"
// (utility and tool bars) or "AXUnknown"; absent when the window is gone.
std::optional<QString> subrole(WindowRef of);
// The outer frame's origin and size.
std::optional<QPointF> position(WindowRef of);
std::optional<QSizeF> size(WindowRef of);
std::optional<QRectF> frame(WindowRef of);
bool isMinimized(WindowRef window);
bool isFullscreen(WindowRef window);
// The window's process id; absent when it is gone or has none.
std::optional<std::int32_t> pid(WindowRef of);
// The window number links a window to the window list; absent when the window is gone.
std::optional<std::uint32_t> windowNumber(WindowRef of);

// The window to act on: the active window; else the window of the frontmost application (the
// owner of the topmost ordinary window): its topmost shown window, else its first window that is
// not minimised, else its first window. None while the desktop or a dock has the focus: those are
// never the target of an action.
std::optional<WindowRef> focusedWindow();
// The first window of the process whose window number is `withID`.
std::optional<WindowRef> window(std::uint32_t withID, std::int32_t pid);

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
QList<WindowListEntry> onScreenWindowList();
// The window-list origin and rectangle of one window.
std::optional<QPointF> cgPosition(WindowRef of);
std::optional<QRectF> cgBounds(std::uint32_t forWindowID);

struct FrontmostWindowHit
{
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    QRectF bounds;
};
// The frontmost window of the ordinary layer whose bounds contain the point (minimum edges in,
// maximum edges out), skipping windows without a process id and those of `excludingPID`.
std::optional<FrontmostWindowHit> frontmostWindow(const QPointF &at, std::int32_t excludingPID);

// Requests: full screen on or off, and raising and focusing a window.
bool setFullscreen(WindowRef window, bool fullscreen);
bool raise(WindowRef window);

} // namespace AXWindow
