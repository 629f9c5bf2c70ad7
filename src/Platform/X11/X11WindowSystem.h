#pragma once

#include "Platform/PendingFrames.h"
#include "Platform/WindowSystem.h"
#include "Platform/X11/X11ClientPids.h"
#include "Platform/X11/X11Connection.h"

#include <QHash>
#include <QPoint>
#include <QSet>
#include <QSize>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <vector>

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
    QList<WindowRef> managedWindows() const override;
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
    // A root list as kept since the last read of it, or read now.
    QList<WindowRef> keptWindowList(xcb_atom_t property, std::optional<QList<WindowRef>> &kept) const;

    // What is kept is as new as the server's state when the last sync's reply came in. One sync
    // serves every read of the next moments until the event loop runs again: the reads of one
    // action (a hot key's focused window, its state, its frame) cost one round trip, not one
    // each; a read after the event loop ran, or later, syncs again.
    static constexpr std::chrono::microseconds syncLasts{2000};
    bool syncedRecently() const;
    void markSynced() const;
    void sync() const;
    struct ChangedDuringSync;
    // Takes the sync's reply and the events in front of it, noting in `changed` (if given) what
    // they made stale.
    void finishSync(xcb_get_input_focus_cookie_t cookie, ChangedDuringSync *changed) const;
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
    // Drops what is kept of a window when an event says it changed.
    void observe(const xcb_generic_event_t *event);

    struct Deferred
    {
        QRectF frame;
        bool positionOnly = false;
    };
    static constexpr std::chrono::milliseconds restoreWait{50};

    // What the properties of a managed window said when last read, part by part. A part is
    // dropped by the property-change event that makes it stale, which the connection shows us
    // (observe()) as soon as it has reached the program; and since a read first waits for one
    // reply and takes the events in front of it, a change the server made before the read began
    // is never answered from here. Only managed windows are kept: we ask the server for their
    // property changes and their destruction.
    struct Kept
    {
        enum Part : unsigned {
            Identity = 1u << 0,
            Type = 1u << 1,
            State = 1u << 2,
            Desktop = 1u << 3,
            Title = 1u << 4,
            Extents = 1u << 5,
            Hints = 1u << 6,
            // Where the client window stands in root coordinates, and its size and border.
            Place = 1u << 7,
            // Whether it is viewable (it and every window around it mapped).
            Shown = 1u << 8,
        };
        unsigned parts = 0;
        // Identity and Type, as in WindowInfo.
        std::int32_t pid = 0;
        QString clientMachine, wmClassInstance, wmClassClass, gtkApplicationId, kdeDesktopFile;
        WindowType type = WindowType::Untyped;
        bool transient = false;
        // State: what _NET_WM_STATE says, and whether WM_STATE is Iconic (which minimises only on
        // the current desktop, known at the time of the read).
        bool hidden = false, fullscreen = false, maximizedVert = false, maximizedHorz = false, above = false,
             below = false, skipTaskbar = false, iconic = false;
        std::optional<std::uint32_t> desktop;
        std::optional<QString> title;
        QMarginsF extents;
        WindowInfo::SizeHints hints;
        QPoint origin;
        QSize size;
        std::uint16_t border = 0;
        bool viewable = false;
    };
    static unsigned partsFor(WindowInfo::Fields fields);
    unsigned partsChangedBy(xcb_atom_t atom) const;

    // No event tells a client window that the frame around it moved or was hidden; its place is
    // kept only for a client whose ancestors below the root we know and get the structure events
    // of (its frame and what lies between). Found once for each managed window.
    void track(const QList<WindowRef> &windows);
    void untrack(WindowRef client);
    // Drops the kept `parts` (Place, Shown) of `window`, and of every client inside it.
    void placeChanged(xcb_window_t window, unsigned parts);

    X11Connection &m_x;
    X11ClientPids m_clientPids;
    QList<WindowRef> m_known;
    QSet<WindowRef> m_knownSet;
    // The managed windows we asked for events of, less those destroyed since.
    QSet<WindowRef> m_watched;
    mutable QHash<WindowRef, Kept> m_kept;
    // Each tracked client's ancestors below the root (none when the root is its parent), and
    // the clients inside each such ancestor.
    QHash<WindowRef, std::vector<xcb_window_t>> m_ancestry;
    QMultiHash<xcb_window_t, WindowRef> m_inside;
    // The root's lists, active window and current desktop as last read; dropped by the change
    // of their property.
    mutable std::optional<QList<WindowRef>> m_clientList, m_stacking;
    mutable std::optional<std::optional<WindowRef>> m_active;
    mutable std::optional<std::optional<std::uint32_t>> m_currentDesktop;
    mutable std::optional<std::chrono::steady_clock::time_point> m_syncedAt;
    // What the events taken in by a read's sync changed, while it takes them in.
    struct ChangedDuringSync
    {
        QSet<WindowRef> places;
        bool currentDesktop = false;
    };
    mutable ChangedDuringSync *m_changedDuringSync = nullptr;
    mutable bool m_syncEndPosted = false;
    QHash<WindowRef, Deferred> m_deferred;
    mutable PendingFrames m_pending;
    // The window manager's check window as last read (0: none).
    mutable xcb_window_t m_lastWindowManagerCheck = 0;
    xcb_window_t m_wmCheck = 0;
    QPointF m_landingOffset;
};
