#pragma once

#include "Platform/DragObserver.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <xcb/xcb.h>

#include <memory>

class X11ClientPids;
class X11Connection;

// The drag observation on a real X server, on a connection of its own that selects
// SubstructureNotify on the root window while it runs. That brings the ConfigureNotify of every
// top-level window, the window manager's frames among them, and the _NET_WM_MOVERESIZE messages
// that clients drawing their own title bar send to the root. A followed window is known by its
// top-level window (its frame, or itself under a window manager that does not reparent), whose
// geometry is the frame the user sees. A followed client's own structure events are selected as
// well, so that its going is seen at once.
class X11DragObserver final : public DragObserver
{
    Q_OBJECT

public:
    explicit X11DragObserver(const QByteArray &display);
    ~X11DragObserver() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_x != nullptr; }
    std::optional<WindowRef> windowUnderPointer() override;
    bool isOwnPanelUnderPointer() override;
    std::optional<QRectF> follow(WindowRef window) override;
    void forgetAll() override;

private:
    void handle(const xcb_generic_event_t *event);
    // The root's child that holds the window; 0 when the window is gone.
    xcb_window_t topLevel(xcb_window_t window) const;

    QByteArray m_display;
    std::unique_ptr<X11Connection> m_x;
    std::unique_ptr<X11ClientPids> m_pids;
    // The followed window is gone: reported once, and forgotten.
    void gone(xcb_window_t client);

    // Followed top-level windows and the client each stands for.
    QHash<xcb_window_t, xcb_window_t> m_followed;
    // The followed clients, whose own structure events this connection selects: their
    // destruction and withdrawal arrive whatever the window manager does with its frames.
    QSet<xcb_window_t> m_clients;
};
