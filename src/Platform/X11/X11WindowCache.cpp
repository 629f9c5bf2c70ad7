/*
 * Holds the last read values of windows and of the root, marks what is still good, and clears
 * those marks as events arrive. store() fills entries, observe() sorts events by type and drops
 * what they make stale, and find() hands out what is left. Place and visibility hang on the
 * surrounding windows too, so m_ancestry and its reverse, m_inside, carry an ancestor's event to
 * the clients inside it; track() and untrack() must change both together.
 */
#include "Platform/X11/X11WindowCache.h"

#include <utility>

X11WindowCache::X11WindowCache(
    xcb_window_t root, RootAtoms rootAtoms, std::function<unsigned(xcb_atom_t)> partsChangedBy)
    : m_rootWindow(root)
    , m_rootAtoms(rootAtoms)
    , m_partsChangedBy(std::move(partsChangedBy))
{ }

void X11WindowCache::forget(WindowRef window)
{
    m_watched.remove(window);
    m_entries.remove(window);
    untrack(window);
}

// The entry may have lost some or all of its parts, so check them before using a value. The
// pointer is good only until store() or forget() next changes the hash.
const X11WindowCache::Entry *X11WindowCache::find(WindowRef window) const
{
    const auto it = m_entries.constFind(window);
    return it == m_entries.constEnd() ? nullptr : &*it;
}

void X11WindowCache::store(WindowRef window, const X11WindowProperties::Values &values, unsigned parts)
{
    if (!parts || !m_watched.contains(window))
        return;
    Entry &entry = m_entries[window];
    // The copy below replaces all values, not only the named parts, yet the marks of the kept
    // parts stay. So `values` must carry good values for those as well, as it does when it began
    // as a copy of the entry.
    const unsigned kept = entry.parts;
    static_cast<X11WindowProperties::Values &>(entry) = values;
    entry.parts = kept | parts;
}

// Expects a client that is not tracked: tracking it twice would leave its old ancestors in
// m_inside, where untrack() no longer finds them. The list runs from the parent outwards, as
// frameWindow() takes its last item.
void X11WindowCache::track(WindowRef client, std::vector<xcb_window_t> ancestors)
{
    for (xcb_window_t ancestor : ancestors)
        m_inside.insert(ancestor, client);
    m_ancestry.insert(client, std::move(ancestors));
}

xcb_window_t X11WindowCache::frameWindow(WindowRef client) const
{
    const auto it = m_ancestry.constFind(client);
    return it == m_ancestry.constEnd() || it->empty() ? xcb_window_t(0) : it->back();
}

void X11WindowCache::untrack(WindowRef client)
{
    const auto it = m_ancestry.find(client);
    if (it == m_ancestry.end())
        return;
    for (xcb_window_t ancestor : *it)
        m_inside.remove(ancestor, client);
    m_ancestry.erase(it);
    // Without the events of what lies around it, where it stands can change unseen.
    drop(client, X11WindowProperties::shape);
}

void X11WindowCache::drop(WindowRef window, unsigned parts)
{
    if (const auto it = m_entries.find(window); it != m_entries.end())
        it->parts &= ~parts;
}

void X11WindowCache::placeChanged(xcb_window_t window, unsigned parts)
{
    drop(WindowRef(window), parts);
    if (m_changes)
        m_changes->places.insert(WindowRef(window));
    // A multi-hash keeps equal keys next to each other, so the walk ends at the first other key.
    // drop() touches only m_entries, which leaves this iterator valid.
    for (auto it = m_inside.constFind(window); it != m_inside.constEnd() && it.key() == window; ++it) {
        drop(it.value(), parts);
        if (m_changes)
            m_changes->places.insert(it.value());
    }
}

void X11WindowCache::observe(const xcb_generic_event_t *event)
{
    using P = X11WindowProperties;
    switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (p->window == m_rootWindow) {
            // The stacking order keeps only windows of the client list.
            if (p->atom == m_rootAtoms.clientList) {
                m_root.clientList.reset();
                m_root.stacking.reset();
            } else if (p->atom == m_rootAtoms.stacking)
                m_root.stacking.reset();
            else if (p->atom == m_rootAtoms.active)
                m_root.active.reset();
            else if (p->atom == m_rootAtoms.supportingCheck || p->atom == m_rootAtoms.supported)
                m_root.windowManager.reset();
            else if (p->atom == m_rootAtoms.currentDesktop) {
                m_root.currentDesktop.reset();
                if (m_changes)
                    m_changes->currentDesktop = true;
            }
            return;
        }
        if (const unsigned parts = m_partsChangedBy(p->atom))
            drop(WindowRef(p->window), parts);
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *d = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        // The server reports to listeners on the window and to those on its parent; taking only
        // the former handles a change once.
        if (d->event != d->window)
            return;
        if (d->window == m_root.windowManagerCheck && m_root.windowManagerCheck)
            m_root.windowManager.reset();
        forget(WindowRef(d->window));
        // values() returns a copy, needed because untrack() removes from m_inside during the loop.
        for (WindowRef client : m_inside.values(d->window))
            untrack(client);
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *r = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        if (r->event != r->window)
            return;
        // The ancestors it had are no longer the ones around it.
        placeChanged(r->window, P::shape);
        // Only after placeChanged(), which finds the clients inside through m_inside and would
        // miss them once they are untracked.
        untrack(WindowRef(r->window));
        for (WindowRef client : m_inside.values(r->window))
            untrack(client);
        return;
    }
    // Each of these is seen only for a window whose own structure events were asked for (the
    // event window is the window itself): a client or one of its ancestors. A move or resize
    // leaves whether it is shown as it was.
    case XCB_CONFIGURE_NOTIFY: {
        const auto *c = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (c->event == c->window)
            placeChanged(c->window, P::Place);
        return;
    }
    case XCB_GRAVITY_NOTIFY: {
        const auto *g = reinterpret_cast<const xcb_gravity_notify_event_t *>(event);
        if (g->event == g->window)
            placeChanged(g->window, P::Place);
        return;
    }
    case XCB_MAP_NOTIFY: {
        const auto *m = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (m->event == m->window)
            placeChanged(m->window, P::shape);
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *u = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        if (u->event == u->window)
            placeChanged(u->window, P::shape);
        return;
    }
    default:
        return;
    }
}
