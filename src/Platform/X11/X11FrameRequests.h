#pragma once

#include "Platform/PendingFrames.h"
#include "Platform/WindowRef.h"
#include "Platform/X11/X11WindowProperties.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <chrono>
#include <functional>
#include <optional>

class X11ClientPids;
class X11Connection;

// Frames asked of the window manager (_NET_MOVERESIZE_WINDOW), and what the program knows of them
// until the server confirms: the frames still pending, requests held back while a window leaves
// its maximised state, and the offset a window manager that ignores the gravity of moves adds.
class X11FrameRequests
{
public:
    // `frameWindowOf` names the window manager's frame window around a client (0: none known).
    X11FrameRequests(X11Connection &x, const X11WindowProperties &properties, const X11ClientPids &pids,
        std::function<xcb_window_t(WindowRef)> frameWindowOf, QObject *context);

    // Asks for `outerFrame` (or only its origin). `known` holds the window's place, extents and
    // state when they were just read; else they are asked in one round trip.
    bool request(WindowRef window, const QRectF &outerFrame, bool positionOnly,
        const X11WindowProperties::Values *known = nullptr);

    // The frame asked for while the server has not confirmed it yet.
    std::optional<QRectF> pending(WindowRef window);
    bool isPending(WindowRef window) { return pending(window).has_value(); }
    // A configure event showed the window at `actual`.
    void confirm(WindowRef window, const QRectF &actual) { m_pending.confirm(window, actual); }
    // A property of the window changed: a request held back may go out now.
    void propertyChanged(WindowRef window, xcb_atom_t atom);
    // The window is gone.
    void forget(WindowRef window);

    QPointF landingOffset() const { return m_landingOffset; }
    void setLandingOffset(const QPointF &offset) { m_landingOffset = offset; }

private:
    bool request(WindowRef window, const QRectF &outerFrame, bool positionOnly, bool mayDefer,
        const X11WindowProperties::Values *known);
    void send(WindowRef window, long x, long y, long width, long height, bool positionOnly);
    // Sends a request held back for a maximised window once it is no longer maximised (or when
    // `anyway`), with the decorations it has now.
    void sendDeferred(WindowRef window, bool anyway);

    struct Deferred
    {
        QRectF frame;
        bool positionOnly = false;
    };
    static constexpr std::chrono::milliseconds restoreWait{50};

    X11Connection &m_x;
    const X11WindowProperties &m_properties;
    const X11ClientPids &m_pids;
    std::function<xcb_window_t(WindowRef)> m_frameWindowOf;
    QObject *m_context;
    QHash<WindowRef, Deferred> m_deferred;
    PendingFrames m_pending;
    QPointF m_landingOffset;
};
