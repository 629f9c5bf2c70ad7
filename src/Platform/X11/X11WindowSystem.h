#pragma once

#include "Platform/WindowSystem.h"
#include "Platform/X11/X11ClientPids.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11FrameRequests.h"
#include "Platform/X11/X11NextTurn.h"
#include "Platform/X11/X11WindowCache.h"
#include "Platform/X11/X11WindowProperties.h"

#include <QList>
#include <QSet>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

// Managed windows through EWMH/ICCCM properties and requests to the window manager. Reads of
// many windows are pipelined (all requests first, then all replies), so reading the frames of a
// few hundred windows costs about one round trip; what was read is kept until an event says it
// changed (X11WindowCache).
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
    // Any client may write the root's window lists, with any ids, as long and as often as it
    // likes. Only windows count: ids the server says are none are left out (and not asked again
    // while the list names them), and a read asks about at most this many ids it has not seen,
    // far more than any desktop has windows; the rest wait for the next read (logged).
    static constexpr qsizetype maxAskedPerRead = 4096;
    // A root list: each id once, at its first place.
    QList<WindowRef> readWindowList(xcb_atom_t property) const;
    // The managed windows: the root's client list less the ids that are no windows.
    QList<WindowRef> readClientList() const;
    // Of `listed`, the ids that are windows, in their order: managed windows are known; ids
    // found to be none are known too; the others are asked, all at once.
    QList<WindowRef> windowsAmong(const QList<WindowRef> &listed) const;

    // What is kept is as new as the server's state when the last sync's reply came in. One sync
    // serves every read of the next moments until the event loop runs again: the reads of one
    // action (a hot key's focused window, its state, its frame) cost one round trip, not one
    // each; a read after the event loop ran, or later, syncs again.
    static constexpr std::chrono::microseconds syncLasts{2000};
    bool syncedRecently() const;
    void markSynced() const;
    void sync() const;
    // Takes the sync's reply and the events in front of it, noting in `changed` (if given) what
    // they made stale.
    void finishSync(xcb_get_input_focus_cookie_t cookie, X11WindowCache::Changes *changed) const;
    void select(const QList<WindowRef> &windows);
    void watchSupportingWindow();
    // Asks the server whether a window manager runs; `checkWindow` is its check window (0: none).
    bool askWindowManagerRunning(xcb_window_t &checkWindow) const;

    // All requests of all windows first, then all replies: one round trip for the lot.
    QList<WindowInfo> read(const QList<WindowRef> &windows, WindowInfo::Fields fields, bool withPending) const;
    // The place, extents and state of a window as kept, when a read has just synced (an action
    // reads its window before it moves it).
    std::optional<X11WindowProperties::Values> justRead(WindowRef window) const;
    void refreshClientList();
    void handle(const xcb_generic_event_t *event);

    // Finds the ancestors below the root of the managed windows not tracked yet and asks for
    // their structure events: a window manager puts a client a few windows deep into its frame.
    void track(const QList<WindowRef> &windows);

    X11Connection &m_x;
    X11ClientPids m_clientPids;
    X11WindowProperties m_properties;
    mutable X11WindowCache m_cache;
    mutable X11FrameRequests m_frames;
    QList<WindowRef> m_known;
    QSet<WindowRef> m_knownSet;
    // Ids the client list names that the server said are no windows, as long as it names them.
    mutable QSet<WindowRef> m_notWindows;
    // The last read left ids unasked (logged once until a read asks them all).
    mutable bool m_leftUnasked = false;
    mutable std::optional<std::chrono::steady_clock::time_point> m_syncedAt;
    // A sync lasts until the event loop next runs: a read after that syncs again.
    mutable X11NextTurn m_syncEnd{this, [this] { m_syncedAt.reset(); }};
    // The window manager's check window as last read (0: none).
    mutable xcb_window_t m_lastWindowManagerCheck = 0;
    xcb_window_t m_wmCheck = 0;
    X11Connection::Subscription m_observer;
};
