#pragma once

#include "Platform/DisplaySystem.h"
#include "Platform/WindowRef.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11NextTurn.h"
#include "Platform/X11/X11Struts.h"

#include <QHash>

#include <xcb/xcb.h>

#include <optional>
#include <vector>

class X11WindowSystem;

// Monitors through RandR 1.5 (one whole-root screen without it), their visible frames from the
// struts of the managed windows and the window manager's work area (X11WorkArea says how the two
// combine), and the EDID of each monitor's first output.
class X11DisplaySystem final : public DisplaySystem
{
    Q_OBJECT
public:
    X11DisplaySystem(X11Connection &x, X11WindowSystem &windows);
    QList<PlatformScreen> screens() const override { return m_screens; }
    void refresh();

private:
    // Several events of one change (RandR sends a burst) give one refresh, on a later turn of the
    // event loop.
    void scheduleRefresh();
    void handle(const xcb_generic_event_t *event);
    void observe(const xcb_generic_event_t *event);
    QList<PlatformScreen> read() const;
    std::vector<X11Struts::Strut> readStruts(const QSizeF &root) const;
    // The window manager's work area of the current desktop, for the panels it draws itself.
    std::optional<QRectF> readWorkArea(const QSizeF &root) const;

    X11Connection &m_x;
    X11WindowSystem &m_windows;
    QList<PlatformScreen> m_screens;
    X11NextTurn m_refreshSoon{this, [this] { refresh(); }};
    // The strut properties of each managed window as last read; they are read again only when
    // they change (the connection's observers see that as soon as the event is in), so a new
    // window does not cost a read of every other window's.
    struct StrutProperties
    {
        std::vector<std::uint32_t> partial, plain;
    };
    mutable QHash<WindowRef, StrutProperties> m_strutProperties;
    // The last work area logged as implausible.
    mutable std::vector<std::uint32_t> m_loggedWorkArea;
    X11Connection::Subscription m_observer;
};
