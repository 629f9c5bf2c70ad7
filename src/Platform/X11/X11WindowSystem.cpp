/*
 * Answers questions about the windows on an X11 screen, sends requests to change them, and turns X
 * events into signals. Queries first take in what the server has sent, then answer from m_cache,
 * going to the server for what is not kept there. Requests to move or resize go through m_frames,
 * while fullscreen and activation are sent as messages to the window manager. Events come in
 * through handle(), which keeps m_known, m_knownSet and m_wmCheck up to date before it emits
 * signals, so that slots calling back see the new state.
 */
#include "Platform/X11/X11WindowSystem.h"

#include "Platform/X11/X11Id.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Connection.h"

#include <QSet>

#include <algorithm>

using X11Id::hex;

// Wires the parts together and, when connected, takes on the windows already managed. x.ewmh() is
// dereferenced before isConnected() is asked, so it must not be null even without a connection.
X11WindowSystem::X11WindowSystem(X11Connection &x)
    : m_x(x)
    , m_clientPids(x.xcb())
    , m_properties(*x.ewmh(), x.atoms())
    , m_cache(x.root(),
          {x.ewmh()->_NET_CLIENT_LIST, x.ewmh()->_NET_CLIENT_LIST_STACKING, x.ewmh()->_NET_ACTIVE_WINDOW,
              x.ewmh()->_NET_CURRENT_DESKTOP, x.ewmh()->_NET_SUPPORTING_WM_CHECK, x.ewmh()->_NET_SUPPORTED},
          [this](xcb_atom_t atom) { return m_properties.partsChangedBy(atom); })
    , m_frames(
          x, m_properties, m_clientPids, [this](WindowRef w) { return m_cache.frameWindow(w); }, this)
    , m_reader(x, m_properties, m_clientPids, m_cache, m_frames, this)
    , m_lists(x)
{
    m_observer = m_x.observe([this](const xcb_generic_event_t *e) { m_cache.observe(e); });
    connect(&m_x, &X11Connection::eventArrived, this, &X11WindowSystem::handle);
    if (m_x.isConnected()) {
        m_known = m_lists.readClientList(m_knownSet);
        m_knownSet = QSet<WindowRef>(m_known.cbegin(), m_known.cend());
        // Watching comes before track(), which passes over windows the cache does not watch.
        for (WindowRef w : std::as_const(m_known))
            m_cache.watch(w);
        select(m_known);
        m_reader.track(m_known);
        watchSupportingWindow();
        m_x.flush();
    }
}

// Answers from the kept value while there is one, else asks the server.
bool X11WindowSystem::isWindowManagerRunning() const
{
    if (!m_x.isConnected())
        return false;
    // Asked every few seconds, and it changes only with events: the root's two properties or the
    // end of the check window. While none of them has reached the program, the answer is kept
    // and costs no wait on the server.
    m_x.takeArrived();
    X11WindowCache::Root &root = m_cache.root();
    if (root.windowManager)
        return *root.windowManager;
    xcb_window_t check = 0;
    // Also fills in `check`, the window the answer rests on. When it differs from m_wmCheck, the
    // answer is returned but not kept, so the next call asks again.
    const bool running = m_lists.askWindowManagerRunning(check);
    // Kept only for the check window whose destruction is followed.
    if (check == m_wmCheck) {
        root.windowManager = running;
        root.windowManagerCheck = check;
    }
    return running;
}

QList<WindowRef> X11WindowSystem::managedWindows() const
{
    if (!m_x.isConnected())
        return {};
    // Comes before the look at the kept list, because the events it takes in may show that list to
    // be stale.
    m_reader.sync();
    std::optional<QList<WindowRef>> &kept = m_cache.root().clientList;
    if (!kept)
        kept = m_lists.readClientList(m_knownSet);
    return *kept;
}

// Returns the managed windows topmost first. The property lists them bottom to top, so a kept 1,
// 2, 3 is returned as 3, 2, 1.
QList<WindowRef> X11WindowSystem::stackingOrder() const
{
    if (!m_x.isConnected())
        return {};
    // Called even when the stacking order is kept: it syncs, and that can drop a stale order
    // before it is looked at.
    const QList<WindowRef> managed = managedWindows();
    std::optional<QList<WindowRef>> &kept = m_cache.root().stacking;
    if (!kept) {
        // The same windows as the client list (kept until either changes), so no id is asked
        // about twice.
        const QSet<WindowRef> windows(managed.cbegin(), managed.cend());
        QList<WindowRef> stacking = m_lists.read(m_x.ewmh()->_NET_CLIENT_LIST_STACKING);
        stacking.removeIf([&](WindowRef w) { return !windows.contains(w); });
        kept = std::move(stacking);
    }
    // Reversed in a copy, as the cache keeps the server's order.
    QList<WindowRef> list = *kept;
    std::reverse(list.begin(), list.end());
    return list;
}

std::optional<WindowRef> X11WindowSystem::activeWindow() const
{
    if (!m_x.isConnected())
        return std::nullopt;
    m_reader.sync();
    // The outer optional is empty while nothing is kept; the inner one is empty when no window is
    // active. That way "none" is remembered too and not asked for again.
    std::optional<std::optional<WindowRef>> &active = m_cache.root().active;
    if (!active) {
        const auto p = m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
        const auto id = p ? p->first32() : std::nullopt;
        // Id 0 is how the property says that no window has the focus.
        active = id && *id ? std::optional<WindowRef>(WindowRef(*id)) : std::nullopt;
    }
    return *active;
}

std::optional<WindowInfo> X11WindowSystem::windowInfo(WindowRef window, WindowInfo::Fields fields) const
{
    const QList<WindowInfo> infos = m_reader.read({window}, fields, true);
    if (infos.isEmpty())
        return std::nullopt;
    return infos.first();
}

QList<WindowInfo> X11WindowSystem::windowInfos(const QList<WindowRef> &windows, WindowInfo::Fields fields) const
{
    return m_reader.read(windows, fields, true);
}

// Passes on what a read in the last moments found, so m_frames gets null unless place, extents and
// state are all kept and freshly synced.
bool X11WindowSystem::requestFrame(WindowRef window, const QRectF &outerFrame)
{
    if (!m_x.isConnected())
        return false;
    const auto known = m_reader.justRead(window);
    return m_frames.request(window, outerFrame, false, known ? &*known : nullptr);
}

// Moves a window and leaves its size alone. The size comes from a read that prefers a frame still
// pending: after a request for 800x600 not yet confirmed, a move to (10, 20) asks for 800x600 at
// (10, 20), not for the old size.
bool X11WindowSystem::requestPosition(WindowRef window, const QPointF &outerOrigin)
{
    const QList<WindowInfo> current = m_reader.read({window}, WindowInfo::Frame, true);
    if (current.isEmpty()) {
        Log::x11().info(QStringLiteral("Window %1 is gone; position request skipped").arg(hex(window.id)));
        return false;
    }
    const auto known = m_reader.justRead(window);
    return m_frames.request(
        window, QRectF(outerOrigin, current.first().frame.size()), true, known ? &*known : nullptr);
}

// True means the message was sent; the window manager decides whether to follow it, and the
// outcome shows in a later change of _NET_WM_STATE.
bool X11WindowSystem::requestFullscreen(WindowRef window, bool fullscreen)
{
    if (!m_x.isConnected() || !window.isValid())
        return false;
    xcb_ewmh_request_change_wm_state(m_x.ewmh(), m_x.screenNumber(), window.id,
        fullscreen ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE, m_x.ewmh()->_NET_WM_STATE_FULLSCREEN, 0,
        XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    m_x.flush();
    return true;
}

bool X11WindowSystem::requestActivate(WindowRef window)
{
    if (!m_x.isConnected() || !window.isValid())
        return false;
    const auto active = activeWindow();
    // Names the window active now as well, which the window manager may weigh when it decides
    // whether to hand over the focus.
    xcb_ewmh_request_change_active_window(m_x.ewmh(), m_x.screenNumber(), window.id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        XCB_CURRENT_TIME, active ? active->id : XCB_NONE);
    m_x.flush();
    return true;
}

// Sets the whole event mask this program has on each window, replacing an earlier one, so both
// kinds of event must be named together.
void X11WindowSystem::select(const QList<WindowRef> &windows)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (WindowRef w : windows)
        xcb_change_window_attributes(m_x.xcb(), w.id, XCB_CW_EVENT_MASK, &mask);
}

// Follows the window manager's check window, whose destruction tells that the window manager has
// ended. m_wmCheck is 0 when the property is missing.
void X11WindowSystem::watchSupportingWindow()
{
    const auto p = m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    const xcb_window_t previous = m_wmCheck;
    m_wmCheck = p ? p->first32().value_or(0) : 0;
    // What was learnt about how a window manager places frames holds for that one only.
    if (m_wmCheck != previous)
        m_frames.setLandingOffset({});
    if (m_wmCheck) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x.xcb(), m_wmCheck, XCB_CW_EVENT_MASK, &mask);
    }
}

// Compares the new client list with m_known and reports the difference. The lists, the cache and
// the event masks are all updated before the first signal. A window that left the list is reported
// as destroyed even if it still exists on the server.
void X11WindowSystem::refreshClientList()
{
    const QList<WindowRef> now = m_lists.readClientList(m_knownSet);
    m_cache.root().clientList = now;
    const QSet<WindowRef> before(m_known.cbegin(), m_known.cend());
    const QSet<WindowRef> after(now.cbegin(), now.cend());
    QList<WindowRef> added;
    for (WindowRef w : now) {
        if (!before.contains(w))
            added.append(w);
    }
    // Before track(), so that changes made while places are being read already arrive as events.
    select(added);
    const QList<WindowRef> previous = m_known;
    m_known = now;
    m_knownSet = after;
    for (WindowRef w : added)
        m_cache.watch(w);
    // New windows, and those a window manager took on again since (it put them in new frames).
    m_reader.track(now);
    m_x.flush();
    // A window whose DestroyNotify was handled earlier is no longer in m_known, so it is not
    // reported twice.
    for (WindowRef w : previous) {
        if (!after.contains(w)) {
            m_cache.forget(w);
            m_frames.forget(w);
            Q_EMIT windowDestroyed(w);
        }
    }
    for (WindowRef w : added)
        Q_EMIT windowCreated(w);
    Q_EMIT managedWindowsChanged();
}

void X11WindowSystem::handle(const xcb_generic_event_t *event)
{
    xcb_ewmh_connection_t *e = m_x.ewmh();
    // The top bit marks events sent by another client. Masking it off lets the ConfigureNotify a
    // window manager sends to a client count like one from the server.
    switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (p->window == m_x.root()) {
            if (p->atom == e->_NET_CLIENT_LIST)
                refreshClientList();
            else if (p->atom == e->_NET_CLIENT_LIST_STACKING)
                Q_EMIT stackingOrderChanged();
            else if (p->atom == e->_NET_ACTIVE_WINDOW)
                Q_EMIT activeWindowChanged();
            else if (p->atom == e->_NET_SUPPORTING_WM_CHECK || p->atom == e->_NET_SUPPORTED) {
                watchSupportingWindow();
                Q_EMIT windowManagerChanged();
            }
            return;
        }
        const WindowRef w(p->window);
        m_frames.propertyChanged(w, p->atom);
        // New extents change the outer frame even when the client itself has not moved.
        if (p->atom == e->_NET_FRAME_EXTENTS)
            Q_EMIT windowFrameChanged(w);
        else if (p->atom == e->_NET_WM_STATE || p->atom == e->_NET_WM_NAME || p->atom == XCB_ATOM_WM_NAME
            || p->atom == e->_NET_WM_DESKTOP || p->atom == m_x.atoms().WM_STATE || p->atom == e->_NET_WM_WINDOW_TYPE)
            Q_EMIT windowPropertiesChanged(w);
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto *c = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        const WindowRef w(c->window);
        // Ancestors of managed windows are followed too, so their events arrive here and are
        // dropped.
        if (c->window == m_x.root() || !m_knownSet.contains(w))
            return;
        if (m_frames.isPending(w)) {
            // Read without pending frames, as otherwise the frame asked for would come back and
            // confirm itself. The event's own position is not used, since it can be relative to
            // the parent instead of the root.
            const QList<WindowInfo> actual = m_reader.read({w}, WindowInfo::Frame, false);
            if (!actual.isEmpty())
                m_frames.confirm(w, actual.first().frame);
        }
        Q_EMIT windowFrameChanged(w);
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *d = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        // What was learnt about frame placement goes with the window manager, as in
        // watchSupportingWindow().
        if (d->window == m_wmCheck && m_wmCheck) {
            m_wmCheck = 0;
            m_frames.setLandingOffset({});
            Q_EMIT windowManagerChanged();
        }
        const WindowRef w(d->window);
        m_frames.forget(w);
        m_knownSet.remove(w);
        // Finds nothing for ancestors, the check window, or a window a list refresh has already
        // dropped, so no signal is sent for those.
        if (m_known.removeAll(w) > 0) {
            Q_EMIT windowDestroyed(w);
            Q_EMIT managedWindowsChanged();
        }
        return;
    }
    default:
        return;
    }
}
