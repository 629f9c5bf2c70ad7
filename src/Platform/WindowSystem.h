#pragma once

#include "Platform/WindowInfo.h"
#include "Platform/WindowRef.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>

// The desktop's windows as the window manager manages them: what exists, in which order, what
// each window looks like, and the few requests the program makes of the window manager. Reads
// are synchronous; requests return at once and the window manager applies them later. Until the
// server confirms a requested frame, reads of that window return the requested frame, so code
// that reads right after it writes sees its own write.
//
// Core code rarely calls this directly: AXWindow (reads) and WindowMover (frame writes) are the
// ways in. Event consumers (occupancy caches, the app-rule engine, hot keys) connect to the
// signals. All of it lives on the main thread.
class WindowSystem : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~WindowSystem() override = default;

    // Whether there is a connection to the display at all.
    virtual bool isConnected() const = 0;
    // Whether a window manager that supports what the program needs runs now (the trust check):
    // asks the server on every call, so a window manager that starts or dies is noticed.
    virtual bool isWindowManagerRunning() const = 0;

    // Managed windows in the order the window manager mapped them (_NET_CLIENT_LIST).
    virtual QList<WindowRef> managedWindows() const = 0;
    // Managed windows from the frontmost to the backmost (_NET_CLIENT_LIST_STACKING reversed).
    virtual QList<WindowRef> stackingOrder() const = 0;
    // The window that has the keyboard focus (_NET_ACTIVE_WINDOW), if any.
    virtual std::optional<WindowRef> activeWindow() const = 0;

    // Reads one window; absent when it does not exist (any more).
    virtual std::optional<WindowInfo> windowInfo(
        WindowRef window, WindowInfo::Fields fields = WindowInfo::All) const = 0;
    // Reads many windows in one pass; windows that do not exist are left out, the others keep
    // the order of `windows`.
    virtual QList<WindowInfo> windowInfos(
        const QList<WindowRef> &windows, WindowInfo::Fields fields = WindowInfo::All) const = 0;

    // Asks the window manager to give the window this outer frame (window space). A maximised
    // window is un-maximised first. Returns false, and logs, when the request was not made: the
    // window is gone or the frame is not a usable one.
    virtual bool requestFrame(WindowRef window, const QRectF &outerFrame) = 0;
    // As requestFrame, keeping the size.
    virtual bool requestPosition(WindowRef window, const QPointF &outerOrigin) = 0;
    // Some window managers apply the position of a move to the client window, ignoring the
    // request's NorthWest gravity, so frames land off by the decoration. The mover measures that
    // offset (landed origin minus asked origin) and sets it here; later requests go out with their
    // origin moved against it, while reads still answer the frame asked for. It holds for the
    // window manager that runs now: one that starts later begins without it.
    virtual QPointF landingOffset() const { return {}; }
    virtual void setLandingOffset(const QPointF &offset) { Q_UNUSED(offset) }
    // Asks the window manager to put the window into full screen or take it out.
    virtual bool requestFullscreen(WindowRef window, bool fullscreen) = 0;
    // Asks the window manager to raise the window and give it the focus.
    virtual bool requestActivate(WindowRef window) = 0;

Q_SIGNALS:
    // A window joined the managed windows.
    void windowCreated(WindowRef window);
    // A window left the managed windows (closed, withdrawn or destroyed). Drop per-window state.
    void windowDestroyed(WindowRef window);
    // The managed windows changed (after the created/destroyed signals of the change).
    void managedWindowsChanged();
    void stackingOrderChanged();
    void activeWindowChanged();
    // The server confirmed a new frame for the window (it was moved or resized, by anyone).
    void windowFrameChanged(WindowRef window);
    // A window's title, state, type or desktop changed.
    void windowPropertiesChanged(WindowRef window);
    // A window manager started, stopped or was replaced (as far as events tell; the trust check
    // polls isWindowManagerRunning() as well).
    void windowManagerChanged();
};
