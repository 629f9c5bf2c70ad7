#pragma once

#include "Platform/WindowRef.h"
#include "Platform/X11/X11WindowProperties.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QSet>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// What was last read of the managed windows and of the root, kept until an event says it changed.
// It sees every event as soon as it reaches the program (observe()), also in the middle of a read,
// so a value the server changed before a reply arrived is never answered from here.
//
// Only watched windows are kept: those whose property changes and destruction were asked for.
// No event tells a client window that the frame around it moved or was hidden, so a window's
// place and whether it is shown are kept only while it is tracked: while its ancestors below the
// root are known and their structure events asked for.
//
//     X11WindowCache cache(root, {clientList, stacking, active, currentDesktop}, partsChangedBy);
//     cache.watch(window);
//     cache.store(window, values, X11WindowProperties::Title);
//     cache.observe(event);      // a PropertyNotify of WM_NAME drops the title
//     cache.find(window)->parts; // no Title
class X11WindowCache
{
public:
    using Part = X11WindowProperties::Part;
    struct Entry : X11WindowProperties::Values
    {
        unsigned parts = 0; // which of the values are still good
    };

    // The root's properties whose values are kept.
    struct RootAtoms
    {
        xcb_atom_t clientList = 0, stacking = 0, active = 0, currentDesktop = 0;
        // The window manager's check window and what it supports.
        xcb_atom_t supportingCheck = 0, supported = 0;
    };
    // The root's values as last read; absent once their property changed.
    struct Root
    {
        std::optional<QList<WindowRef>> clientList, stacking;
        std::optional<std::optional<WindowRef>> active;
        std::optional<std::optional<std::uint32_t>> currentDesktop;
        // Whether a window manager runs, found with its check window (whose destruction is
        // followed): absent once either root property changes or that window goes.
        std::optional<bool> windowManager;
        xcb_window_t windowManagerCheck = 0;
    };

    X11WindowCache(xcb_window_t root, RootAtoms rootAtoms, std::function<unsigned(xcb_atom_t)> partsChangedBy);

    // Drops what `event` makes stale.
    void observe(const xcb_generic_event_t *event);

    Root &root() { return m_root; }

    void watch(WindowRef window) { m_watched.insert(window); }
    bool isWatched(WindowRef window) const { return m_watched.contains(window); }
    // Forgets all of a window that is no longer managed.
    void forget(WindowRef window);

    // The kept values of a watched window, or null.
    const Entry *find(WindowRef window) const;
    // Keeps `parts` of `values` for a watched window (others are ignored), beside the parts kept.
    void store(WindowRef window, const X11WindowProperties::Values &values, unsigned parts);

    bool isTracked(WindowRef client) const { return m_ancestry.contains(client); }
    // Whether events of structure are asked for `window` on behalf of a tracked client.
    bool isAncestor(xcb_window_t window) const { return m_inside.contains(window); }
    // The outermost ancestor below the root of a tracked client: the window manager's frame
    // window; 0 when the client is untracked or the root is its parent.
    xcb_window_t frameWindow(WindowRef client) const;
    // Notes the ancestors of a client below the root (none when the root is its parent).
    void track(WindowRef client, std::vector<xcb_window_t> ancestors);
    void untrack(WindowRef client);

    // What the events seen while noting changed (a read's sync takes events in; the answers asked
    // along with it may be older than those events).
    struct Changes
    {
        QSet<WindowRef> places;
        bool currentDesktop = false;
    };
    void noteChanges(Changes *changes) { m_changes = changes; }

private:
    // Drops the kept `parts` of `window` and of every client inside it.
    void placeChanged(xcb_window_t window, unsigned parts);
    void drop(WindowRef window, unsigned parts);

    xcb_window_t m_rootWindow;
    RootAtoms m_rootAtoms;
    std::function<unsigned(xcb_atom_t)> m_partsChangedBy;
    Root m_root;
    QSet<WindowRef> m_watched;
    QHash<WindowRef, Entry> m_entries;
    // Each tracked client's ancestors below the root, and the clients inside each such ancestor.
    QHash<WindowRef, std::vector<xcb_window_t>> m_ancestry;
    QMultiHash<xcb_window_t, WindowRef> m_inside;
    Changes *m_changes = nullptr;
};
