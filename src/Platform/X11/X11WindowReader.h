#pragma once

#include "Platform/WindowInfo.h"
#include "Platform/WindowRef.h"
#include "Platform/X11/X11ClientPids.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11FrameRequests.h"
#include "Platform/X11/X11NextTurn.h"
#include "Platform/X11/X11WindowCache.h"
#include "Platform/X11/X11WindowProperties.h"

#include <QList>
#include <QObject>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

// Reads of managed windows. Reads of many windows are pipelined (all requests first, then all
// replies), so reading the frames of a few hundred windows costs about one round trip; what was
// read is kept in the cache until an event says it changed.
//
//     X11WindowReader reader(x, properties, pids, cache, frames, this);
//     reader.track(managed);   // before their places can be kept
//     const QList<WindowInfo> infos = reader.read(managed, WindowInfo::Frame, true);
class X11WindowReader
{
public:
    // `context` bounds the life of the task that ends a sync (the owner of this reader).
    X11WindowReader(X11Connection &x, const X11WindowProperties &properties, const X11ClientPids &pids,
        X11WindowCache &cache, X11FrameRequests &frames, QObject *context);

    // All requests of all windows first, then all replies: one round trip for the lot. With
    // `withPending`, a frame asked for and not yet confirmed is reported instead of the server's.
    QList<WindowInfo> read(const QList<WindowRef> &windows, WindowInfo::Fields fields, bool withPending) const;
    // The place, extents and state of a window as kept, when a read has just synced (an action
    // reads its window before it moves it).
    std::optional<X11WindowProperties::Values> justRead(WindowRef window) const;

    // What is kept is as new as the server's state when the last sync's reply came in. One sync
    // serves every read of the next moments until the event loop runs again: the reads of one
    // action (a hot key's focused window, its state, its frame) cost one round trip, not one
    // each; a read after the event loop ran, or later, syncs again.
    void sync() const;

    // Finds the ancestors below the root of the watched windows not tracked yet and asks for
    // their structure events: a window manager puts a client a few windows deep into its frame.
    void track(const QList<WindowRef> &windows);

private:
    static constexpr std::chrono::microseconds syncLasts{2000};
    bool syncedRecently() const;
    void markSynced() const;
    // Takes the sync's reply and the events in front of it, noting in `changed` (if given) what
    // they made stale.
    void finishSync(xcb_get_input_focus_cookie_t cookie, X11WindowCache::Changes *changed) const;

    X11Connection &m_x;
    const X11WindowProperties &m_properties;
    const X11ClientPids &m_clientPids;
    X11WindowCache &m_cache;
    X11FrameRequests &m_frames;
    mutable std::optional<std::chrono::steady_clock::time_point> m_syncedAt;
    // A sync lasts until the event loop next runs: a read after that syncs again.
    mutable X11NextTurn m_syncEnd;
};
