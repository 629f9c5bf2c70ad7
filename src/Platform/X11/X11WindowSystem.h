#pragma once

#include "Platform/PendingFrames.h"
#include "Platform/WindowSystem.h"
#include "Platform/X11/X11ClientPids.h"
#include "Platform/X11/X11Connection.h"

#include <QHash>

#include <xcb/xcb.h>

#include <chrono>

// Managed windows through EWMH/ICCCM properties and requests to the window manager. Reads of
// many windows are pipelined (all requests first, then all replies), so reading the frames of a
// few hundred windows costs about one round trip.
class X11WindowSystem final : public WindowSystem
{
    Q_OBJECT
public:
    explicit X11WindowSystem(X11Connection &x);
    bool isConnected() const override { return m_x.isConnected(); }
    bool isWindowManagerRunning() const override;
    QList<WindowRef> managedWindows() const override { return readWindowList(m_x.ewmh()->_NET_CLIENT_LIST); }
    QList<WindowRef> stackingOrder() const override;
    std::optional<WindowRef> activeWindow() const override;
    std::optional<WindowInfo> windowInfo(WindowRef window, WindowInfo::Fields fields) const override;
    QList<WindowInfo> windowInfos(const QList<WindowRef> &windows, WindowInfo::Fields fields) const override;
    bool requestFrame(WindowRef window, const QRectF &outerFrame) override;
    bool requestPosition(WindowRef window, const QPointF &outerOrigin) override;
    QPointF landingOffset() const override { return m_landingOffset; }
    void setLandingOffset(const QPointF &offset) override { m_landingOffset = offset; }
    bool requestFullscreen(WindowRef window, bool fullscreen) override;
    bool requestActivate(WindowRef window) override;

    // The managed windows as last read (the displays read their struts).
    QList<WindowRef> known() const { return m_known; }

private:
    QList<WindowRef> readWindowList(xcb_atom_t property) const;
    void select(const QList<WindowRef> &windows);
    void watchSupportingWindow();

    struct Cookies
    {
        xcb_get_window_attributes_cookie_t attributes{};
        xcb_get_geometry_cookie_t geometry{};
        xcb_translate_coordinates_cookie_t translate{};
        xcb_get_property_cookie_t extents{}, normalHints{}, netName{}, wmName{}, netState{}, wmState{}, type{},
            transient{}, pid{}, machine{}, wmClass{}, gtk{}, kde{}, desktop{};
        X11ClientPids::Cookie clientPid{};
    };

    // All requests of all windows first, then all replies: one round trip for the lot.
    QList<WindowInfo> read(const QList<WindowRef> &windows, WindowInfo::Fields fields, bool withPending) const;
    bool request(WindowRef window, const QRectF &outerFrame, bool positionOnly, bool mayDefer = true);
    void send(WindowRef window, long x, long y, long width, long height, bool positionOnly);

    // Sends a request held back for a maximised window once it is no longer maximised (or when
    // `anyway`), with the decorations it has now.
    void sendDeferred(WindowRef window, bool anyway);
    void refreshClientList();
    void handle(const xcb_generic_event_t *event);

    struct Deferred
    {
        QRectF frame;
        bool positionOnly = false;
    };
    static constexpr std::chrono::milliseconds restoreWait{50};

    X11Connection &m_x;
    X11ClientPids m_clientPids;
    QList<WindowRef> m_known;
    QHash<WindowRef, Deferred> m_deferred;
    mutable PendingFrames m_pending;
    // The window manager's check window as last read (0: none).
    mutable xcb_window_t m_lastWindowManagerCheck = 0;
    xcb_window_t m_wmCheck = 0;
    QPointF m_landingOffset;
};
