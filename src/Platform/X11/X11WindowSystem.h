#pragma once

#include "Platform/WindowSystem.h"
#include "Platform/X11/X11ClientPids.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11FrameRequests.h"
#include "Platform/X11/X11RootLists.h"
#include "Platform/X11/X11WindowCache.h"
#include "Platform/X11/X11WindowProperties.h"
#include "Platform/X11/X11WindowReader.h"

#include <QList>
#include <QSet>

#include <xcb/xcb.h>

#include <optional>

// Managed windows through EWMH/ICCCM properties and requests to the window manager: the root's
// lists as X11RootLists reads them, the windows' own properties through X11WindowReader (kept in
// X11WindowCache until an event says they changed), moves through X11FrameRequests.
class X11WindowSystem final : public WindowSystem
{
    Q_OBJECT
public:
    explicit X11WindowSystem(X11Connection &x);
    bool isConnected() const override { return m_x.isConnected(); }
    bool isWindowManagerRunning() const override;
    QList<WindowRef> managedWindows() const override;
    QList<WindowRef> stackingOrder() const override;
    std::optional<WindowRef> activeWindow() const override;
    std::optional<WindowInfo> windowInfo(WindowRef window, WindowInfo::Fields fields) const override;
    QList<WindowInfo> windowInfos(const QList<WindowRef> &windows, WindowInfo::Fields fields) const override;
    bool requestFrame(WindowRef window, const QRectF &outerFrame) override;
    bool requestPosition(WindowRef window, const QPointF &outerOrigin) override;
    QPointF landingOffset() const override { return m_frames.landingOffset(); }
    void setLandingOffset(const QPointF &offset) override { m_frames.setLandingOffset(offset); }
    bool requestFullscreen(WindowRef window, bool fullscreen) override;
    bool requestActivate(WindowRef window) override;

    // The managed windows as last read (the displays read their struts).
    QList<WindowRef> known() const { return m_known; }

private:
    void select(const QList<WindowRef> &windows);
    void watchSupportingWindow();
    void refreshClientList();
    void handle(const xcb_generic_event_t *event);

    X11Connection &m_x;
    X11ClientPids m_clientPids;
    X11WindowProperties m_properties;
    mutable X11WindowCache m_cache;
    mutable X11FrameRequests m_frames;
    QList<WindowRef> m_known;
    QSet<WindowRef> m_knownSet;
    X11WindowReader m_reader;
    X11RootLists m_lists;
    xcb_window_t m_wmCheck = 0;
    X11Connection::Subscription m_observer;
};
