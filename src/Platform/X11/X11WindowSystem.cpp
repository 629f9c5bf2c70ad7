#include "Platform/X11/X11WindowSystem.h"

#include "Logging/Log.h"
#include "Platform/FrameLimits.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Frames.h"
#include "Platform/X11/X11Reply.h"
#include "Platform/X11/X11SizeHints.h"
#include "Platform/X11/X11WindowTypes.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

PendingFrames::Duration monotonicNow()
{
    return std::chrono::duration_cast<PendingFrames::Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

QString hex(std::uint32_t id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

QString text(const X11Connection::Property &p, xcb_atom_t utf8)
{
    QByteArray bytes = p.data;
    // Lists (WM_CLASS) and C strings end in NUL.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return p.type == utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

} // namespace

X11WindowSystem::X11WindowSystem(X11Connection &x)
    : m_x(x)
    , m_clientPids(x.xcb())
{
    m_x.addObserver([this](const xcb_generic_event_t *e) { observe(e); });
    m_x.addListener([this](const xcb_generic_event_t *e) { handle(e); });
    if (m_x.isConnected()) {
        m_known = readWindowList(m_x.ewmh()->_NET_CLIENT_LIST);
        m_knownSet = QSet<WindowRef>(m_known.cbegin(), m_known.cend());
        m_watched = m_knownSet;
        select(m_known);
        track(m_known);
        watchSupportingWindow();
        m_x.flush();
    }
}

bool X11WindowSystem::isWindowManagerRunning() const
{
    if (!m_x.isConnected())
        return false;
    xcb_ewmh_connection_t *e = m_x.ewmh();
    // Asked every few seconds: the window manager's own check window is asked in the same round
    // trip as the root, on the guess that it is the one seen last time.
    auto checkCookie = m_x.requestProperty(m_x.root(), e->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    auto supportedCookie = m_x.requestProperty(m_x.root(), e->_NET_SUPPORTED, XCB_ATOM_ATOM, 4096);
    const xcb_window_t guess = m_lastWindowManagerCheck;
    std::optional<xcb_get_property_cookie_t> selfCookie;
    if (guess)
        selfCookie = m_x.requestProperty(guess, e->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    const auto check = m_x.property(checkCookie);
    const auto supported = m_x.property(supportedCookie);
    auto self = selfCookie ? m_x.property(*selfCookie) : std::nullopt;
    const auto wm = check ? check->first32() : std::nullopt;
    m_lastWindowManagerCheck = wm.value_or(0);
    if (!wm || !*wm)
        return false;
    // A window manager that died leaves the property behind, but not its window.
    if (*wm != guess)
        self = m_x.readProperty(*wm, e->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    if (!self || self->first32() != wm)
        return false;
    if (!supported)
        return false;
    const auto atoms = supported->values32();
    for (xcb_atom_t needed : {e->_NET_CLIENT_LIST_STACKING, e->_NET_ACTIVE_WINDOW, e->_NET_MOVERESIZE_WINDOW,
             e->_NET_FRAME_EXTENTS, e->_NET_WM_STATE}) {
        if (std::find(atoms.begin(), atoms.end(), needed) == atoms.end())
            return false;
    }
    return true;
}

bool X11WindowSystem::syncedRecently() const
{
    return m_syncedAt && std::chrono::steady_clock::now() - *m_syncedAt < syncLasts;
}

void X11WindowSystem::markSynced() const
{
    m_syncedAt = std::chrono::steady_clock::now();
    if (m_syncEndPosted)
        return;
    m_syncEndPosted = true;
    // Ends when the event loop next runs: a read after that syncs again.
    QMetaObject::invokeMethod(
        const_cast<X11WindowSystem *>(this),
        [this] {
            m_syncEndPosted = false;
            m_syncedAt.reset();
        },
        Qt::QueuedConnection);
}

void X11WindowSystem::sync() const
{
    if (!m_x.isConnected() || syncedRecently())
        return;
    finishSync(xcb_get_input_focus(m_x.xcb()), nullptr);
}

void X11WindowSystem::finishSync(xcb_get_input_focus_cookie_t cookie, ChangedDuringSync *changed) const
{
    // With one reply in, every event the server sent before it has reached xcb; taking them now
    // makes what is kept as new as the server's state when the reply was made.
    takeReply<xcb_get_input_focus_reply_t>(m_x.xcb(), xcb_get_input_focus_reply, cookie);
    m_changedDuringSync = changed;
    m_x.catchUp();
    m_changedDuringSync = nullptr;
    markSynced();
}

QList<WindowRef> X11WindowSystem::keptWindowList(xcb_atom_t property, std::optional<QList<WindowRef>> &kept) const
{
    if (!m_x.isConnected())
        return {};
    sync();
    if (!kept)
        kept = readWindowList(property);
    return *kept;
}

QList<WindowRef> X11WindowSystem::managedWindows() const
{
    return keptWindowList(m_x.ewmh()->_NET_CLIENT_LIST, m_clientList);
}

QList<WindowRef> X11WindowSystem::stackingOrder() const
{
    QList<WindowRef> list = keptWindowList(m_x.ewmh()->_NET_CLIENT_LIST_STACKING, m_stacking);
    std::reverse(list.begin(), list.end());
    return list;
}

std::optional<WindowRef> X11WindowSystem::activeWindow() const
{
    if (!m_x.isConnected())
        return std::nullopt;
    sync();
    if (!m_active) {
        const auto p = m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
        const auto id = p ? p->first32() : std::nullopt;
        m_active = id && *id ? std::optional<WindowRef>(WindowRef(*id)) : std::nullopt;
    }
    return *m_active;
}

std::optional<WindowInfo> X11WindowSystem::windowInfo(WindowRef window, WindowInfo::Fields fields) const
{
    const QList<WindowInfo> infos = read({window}, fields, true);
    if (infos.isEmpty())
        return std::nullopt;
    return infos.first();
}

QList<WindowInfo> X11WindowSystem::windowInfos(const QList<WindowRef> &windows, WindowInfo::Fields fields) const
{
    return read(windows, fields, true);
}

bool X11WindowSystem::requestFrame(WindowRef window, const QRectF &outerFrame)
{
    return request(window, outerFrame, false);
}

bool X11WindowSystem::requestPosition(WindowRef window, const QPointF &outerOrigin)
{
    const QList<WindowInfo> current = read({window}, WindowInfo::Frame, true);
    if (current.isEmpty()) {
        Log::ax().info(QStringLiteral("Window %1 is gone; position request skipped").arg(hex(window.id)));
        return false;
    }
    return request(window, QRectF(outerOrigin, current.first().frame.size()), true);
}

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
    xcb_ewmh_request_change_active_window(m_x.ewmh(), m_x.screenNumber(), window.id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
        XCB_CURRENT_TIME, active ? active->id : XCB_NONE);
    m_x.flush();
    return true;
}

QList<WindowRef> X11WindowSystem::readWindowList(xcb_atom_t property) const
{
    QList<WindowRef> list;
    if (!m_x.isConnected())
        return list;
    const auto p = m_x.readProperty(m_x.root(), property, XCB_ATOM_WINDOW, 65536);
    if (!p)
        return list;
    for (std::uint32_t id : p->values32()) {
        if (id)
            list.append(WindowRef(id));
    }
    return list;
}

void X11WindowSystem::select(const QList<WindowRef> &windows)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (WindowRef w : windows)
        xcb_change_window_attributes(m_x.xcb(), w.id, XCB_CW_EVENT_MASK, &mask);
}

void X11WindowSystem::watchSupportingWindow()
{
    const auto p = m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 1);
    const xcb_window_t previous = m_wmCheck;
    m_wmCheck = p ? p->first32().value_or(0) : 0;
    // What was learnt about how a window manager places frames holds for that one only.
    if (m_wmCheck != previous)
        m_landingOffset = {};
    if (m_wmCheck) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x.xcb(), m_wmCheck, XCB_CW_EVENT_MASK, &mask);
    }
}

unsigned X11WindowSystem::partsFor(WindowInfo::Fields fields)
{
    unsigned parts = 0;
    if (fields & WindowInfo::Frame)
        parts |= Kept::Extents | Kept::Hints;
    if (fields & WindowInfo::Title)
        parts |= Kept::Title;
    if (fields & WindowInfo::State)
        parts |= Kept::State | Kept::Desktop; // Iconic minimises only on the current desktop
    if (fields & WindowInfo::Frame)
        parts |= Kept::Place | Kept::Shown;
    if (fields & WindowInfo::State)
        parts |= Kept::Shown;
    if (fields & WindowInfo::Type)
        parts |= Kept::Type;
    if (fields & WindowInfo::Identity)
        parts |= Kept::Identity;
    if (fields & WindowInfo::Desktop)
        parts |= Kept::Desktop;
    return parts;
}

unsigned X11WindowSystem::partsChangedBy(xcb_atom_t atom) const
{
    xcb_ewmh_connection_t *e = m_x.ewmh();
    const X11Connection::Atoms &a = m_x.atoms();
    if (atom == e->_NET_WM_PID || atom == a.WM_CLIENT_MACHINE || atom == XCB_ATOM_WM_CLASS
        || atom == a.GTK_APPLICATION_ID || atom == a.KDE_NET_WM_DESKTOP_FILE)
        return Kept::Identity;
    if (atom == e->_NET_WM_WINDOW_TYPE || atom == XCB_ATOM_WM_TRANSIENT_FOR)
        return Kept::Type;
    if (atom == e->_NET_WM_STATE || atom == a.WM_STATE)
        return Kept::State;
    if (atom == e->_NET_WM_DESKTOP)
        return Kept::Desktop;
    if (atom == e->_NET_WM_NAME || atom == XCB_ATOM_WM_NAME)
        return Kept::Title;
    if (atom == e->_NET_FRAME_EXTENTS)
        return Kept::Extents;
    if (atom == XCB_ATOM_WM_NORMAL_HINTS)
        return Kept::Hints;
    return 0;
}

void X11WindowSystem::observe(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto *p = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (p->window == m_x.root()) {
            xcb_ewmh_connection_t *e = m_x.ewmh();
            if (p->atom == e->_NET_CLIENT_LIST)
                m_clientList.reset();
            else if (p->atom == e->_NET_CLIENT_LIST_STACKING)
                m_stacking.reset();
            else if (p->atom == e->_NET_ACTIVE_WINDOW)
                m_active.reset();
            else if (p->atom == e->_NET_CURRENT_DESKTOP) {
                m_currentDesktop.reset();
                if (m_changedDuringSync)
                    m_changedDuringSync->currentDesktop = true;
            }
            return;
        }
        if (const unsigned parts = partsChangedBy(p->atom)) {
            const auto it = m_kept.find(WindowRef(p->window));
            if (it != m_kept.end())
                it->parts &= ~parts;
        }
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *d = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (d->event != d->window)
            return;
        const WindowRef w(d->window);
        m_kept.remove(w);
        m_watched.remove(w);
        untrack(w);
        for (WindowRef client : m_inside.values(d->window))
            untrack(client);
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto *r = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        if (r->event != r->window)
            return;
        // The ancestors it had are no longer the ones around it.
        placeChanged(r->window, Kept::Place | Kept::Shown);
        untrack(WindowRef(r->window));
        for (WindowRef client : m_inside.values(r->window))
            untrack(client);
        return;
    }
    // Each of these is seen only for a window whose own structure events we asked for (the
    // event window is the window itself): a client or one of its ancestors. A move or resize
    // leaves whether it is shown as it was.
    case XCB_CONFIGURE_NOTIFY: {
        const auto *c = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (c->event == c->window)
            placeChanged(c->window, Kept::Place);
        return;
    }
    case XCB_GRAVITY_NOTIFY: {
        const auto *g = reinterpret_cast<const xcb_gravity_notify_event_t *>(event);
        if (g->event == g->window)
            placeChanged(g->window, Kept::Place);
        return;
    }
    case XCB_MAP_NOTIFY: {
        const auto *m = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (m->event == m->window)
            placeChanged(m->window, Kept::Place | Kept::Shown);
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto *u = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        if (u->event == u->window)
            placeChanged(u->window, Kept::Place | Kept::Shown);
        return;
    }
    default:
        return;
    }
}

void X11WindowSystem::placeChanged(xcb_window_t window, unsigned parts)
{
    if (const auto it = m_kept.find(WindowRef(window)); it != m_kept.end())
        it->parts &= ~parts;
    if (m_changedDuringSync)
        m_changedDuringSync->places.insert(WindowRef(window));
    for (auto it = m_inside.constFind(window); it != m_inside.constEnd() && it.key() == window; ++it) {
        if (const auto kept = m_kept.find(it.value()); kept != m_kept.end())
            kept->parts &= ~parts;
        if (m_changedDuringSync)
            m_changedDuringSync->places.insert(it.value());
    }
}

void X11WindowSystem::track(const QList<WindowRef> &windows)
{
    if (!m_x.isConnected() || windows.isEmpty())
        return;
    xcb_connection_t *c = m_x.xcb();
    // Window managers put a client at most a few windows deep; one round trip per level, for
    // all windows at once.
    constexpr int maxDepth = 4;
    struct Search
    {
        WindowRef client;
        xcb_window_t at = 0;
        std::vector<xcb_window_t> ancestors;
    };
    std::vector<Search> open;
    for (WindowRef w : windows) {
        if (m_watched.contains(w) && !m_ancestry.contains(w))
            open.push_back(Search{w, w.id, {}});
    }
    std::vector<Search> found;
    for (int depth = 0; depth <= maxDepth && !open.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(open.size());
        for (const Search &search : open)
            cookies.push_back(xcb_query_tree(c, search.at));
        std::vector<Search> next;
        for (size_t i = 0; i < open.size(); ++i) {
            auto tree = takeReply<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, cookies[i]);
            if (!tree) // gone
                continue;
            Search search = std::move(open[i]);
            if (tree->parent == m_x.root() || tree->parent == XCB_NONE) {
                found.push_back(std::move(search));
            } else if (depth < maxDepth) {
                search.ancestors.push_back(tree->parent);
                search.at = tree->parent;
                next.push_back(std::move(search));
            }
        }
        open = std::move(next);
    }
    // Asked before any place is read and kept, so that every later change of them is an event.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (Search &search : found) {
        for (xcb_window_t ancestor : search.ancestors) {
            // A managed window has its own wider mask already.
            if (!m_inside.contains(ancestor) && !m_watched.contains(WindowRef(ancestor)))
                xcb_change_window_attributes(c, ancestor, XCB_CW_EVENT_MASK, &mask);
            m_inside.insert(ancestor, search.client);
        }
        m_ancestry.insert(search.client, std::move(search.ancestors));
    }
}

void X11WindowSystem::untrack(WindowRef client)
{
    const auto it = m_ancestry.find(client);
    if (it == m_ancestry.end())
        return;
    for (xcb_window_t ancestor : *it)
        m_inside.remove(ancestor, client);
    m_ancestry.erase(it);
    if (const auto kept = m_kept.find(client); kept != m_kept.end())
        kept->parts &= ~(Kept::Place | Kept::Shown);
}

QList<WindowInfo> X11WindowSystem::read(
    const QList<WindowRef> &windows, WindowInfo::Fields fields, bool withPending) const
{
    QList<WindowInfo> result;
    if (!m_x.isConnected() || windows.isEmpty())
        return result;
    xcb_connection_t *c = m_x.xcb();
    xcb_ewmh_connection_t *e = m_x.ewmh();
    const X11Connection::Atoms &a = m_x.atoms();
    const size_t count = size_t(windows.size());
    std::vector<Cookies> cookies(count);
    // ICCCM window managers (openbox among them) also put the windows of other desktops in
    // the Iconic state; only an Iconic window on the current desktop is really minimised.
    const bool withState = fields & WindowInfo::State;
    const unsigned wanted = partsFor(fields);
    const bool mayKeep = wanted != 0
        && std::any_of(windows.begin(), windows.end(), [this](WindowRef w) { return m_watched.contains(w); });
    // The current desktop is kept like the windows' parts (the root's property changes are
    // events), and asked with the sync when it is not.
    std::optional<xcb_get_property_cookie_t> currentDesktopCookie;
    if (withState && (!mayKeep || !m_currentDesktop))
        currentDesktopCookie = m_x.requestProperty(m_x.root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    constexpr unsigned shape = Kept::Place | Kept::Shown;
    const unsigned wantedShape = wanted & shape;
    std::optional<xcb_get_input_focus_cookie_t> sync;
    if (mayKeep && !syncedRecently())
        sync = xcb_get_input_focus(c);
    // Where a window stands and whether it is shown are asked in the same round trip as the
    // sync, unless they are kept; whether a managed window still exists needs no asking: its
    // destruction is an event. An unwatched window is asked whether it exists at all.
    std::vector<bool> askedShape(count, false), askedAttributes(count, false), keepsShape(count, false),
        askedWithSync(count, false);
    bool syncTaken = false;
    const auto askShape = [&](size_t i) {
        const WindowRef window = windows[qsizetype(i)];
        Cookies &k = cookies[i];
        askedShape[i] = true;
        // Kept only if the events that would make it stale were asked for before this request.
        keepsShape[i] = m_ancestry.contains(window);
        askedWithSync[i] = !syncTaken;
        k.attributes = xcb_get_window_attributes(c, window.id);
        askedAttributes[i] = true;
        if (wantedShape & Kept::Place) {
            k.geometry = xcb_get_geometry(c, window.id);
            k.translate = xcb_translate_coordinates(c, window.id, m_x.root(), 0, 0);
        }
    };
    const auto shapeKept = [&](WindowRef window) {
        if (!mayKeep || !m_watched.contains(window))
            return false;
        const auto it = m_kept.constFind(window);
        return it != m_kept.constEnd() && (it->parts & wantedShape) == wantedShape;
    };
    for (size_t i = 0; i < count; ++i) {
        const WindowRef window = windows[qsizetype(i)];
        if (wantedShape && !shapeKept(window)) {
            askShape(i);
        } else if (!(mayKeep && m_watched.contains(window))) {
            cookies[i].attributes = xcb_get_window_attributes(c, window.id);
            askedAttributes[i] = true;
        }
    }
    // The answers to what was asked along with the sync may be older than some of the events
    // the sync takes in (xcb reads whatever has arrived): what those events changed is answered
    // from the replies but not kept.
    ChangedDuringSync changed;
    if (sync)
        finishSync(*sync, &changed);
    syncTaken = true;

    // The properties: from what is kept where it is still good, from the server for the rest.
    std::vector<Kept> known(count);
    std::vector<unsigned> asked(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const WindowRef window = windows[qsizetype(i)];
        const xcb_window_t w = window.id;
        Cookies &k = cookies[i];
        const Kept *have = nullptr;
        if (mayKeep) {
            if (const auto it = m_kept.constFind(window); it != m_kept.constEnd())
                have = &*it;
        }
        unsigned need = wanted & ~(have ? have->parts : 0u);
        // A place the sync's events made stale is asked now, a place already asked is taken.
        if (askedShape[i])
            need |= wantedShape;
        else if (need & shape)
            askShape(i);
        asked[i] = need;
        // Only what is asked again needs a copy to fill in.
        if (need && have)
            known[i] = *have;
        if (need & Kept::Extents)
            k.extents = m_x.requestProperty(w, e->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
        if (need & Kept::Hints)
            k.normalHints = m_x.requestProperty(w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
        if (need & Kept::Title) {
            k.netName = m_x.requestProperty(w, e->_NET_WM_NAME, e->UTF8_STRING);
            k.wmName = m_x.requestProperty(w, XCB_ATOM_WM_NAME);
        }
        if (need & Kept::State) {
            k.netState = m_x.requestProperty(w, e->_NET_WM_STATE, XCB_ATOM_ATOM, 64);
            k.wmState = m_x.requestProperty(w, a.WM_STATE, a.WM_STATE, 2);
        }
        if (need & Kept::Type) {
            k.type = m_x.requestProperty(w, e->_NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 64);
            k.transient = m_x.requestProperty(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        }
        if (need & Kept::Identity) {
            k.pid = m_x.requestProperty(w, e->_NET_WM_PID, XCB_ATOM_CARDINAL, 1);
            k.machine = m_x.requestProperty(w, a.WM_CLIENT_MACHINE);
            k.wmClass = m_x.requestProperty(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            k.gtk = m_x.requestProperty(w, a.GTK_APPLICATION_ID);
            k.kde = m_x.requestProperty(w, a.KDE_NET_WM_DESKTOP_FILE);
            k.clientPid = m_clientPids.request(w);
        }
        if (need & Kept::Desktop)
            k.desktop = m_x.requestProperty(w, e->_NET_WM_DESKTOP, XCB_ATOM_CARDINAL, 1);
    }
    std::optional<std::uint32_t> currentDesktop;
    if (withState) {
        // Dropped by the sync's events: asked now.
        if (!currentDesktopCookie && !m_currentDesktop)
            currentDesktopCookie = m_x.requestProperty(m_x.root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
        if (currentDesktopCookie) {
            auto reply = m_x.property(*currentDesktopCookie);
            currentDesktop = reply ? reply->first32() : std::nullopt;
            if (mayKeep && !changed.currentDesktop)
                m_currentDesktop = currentDesktop;
        } else {
            currentDesktop = *m_currentDesktop;
        }
    }

    const auto now = monotonicNow();
    result.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const WindowRef window = windows[qsizetype(i)];
        Cookies &k = cookies[i];
        Kept &fresh = known[i];
        const unsigned need = asked[i];
        WindowInfo info;
        info.window = window;
        info.fields = fields;
        // Every reply is taken, also for a window that turns out to be gone, so none is left
        // waiting in xcb.
        bool exists = m_watched.contains(window); // not destroyed since we last heard
        if (askedAttributes[i]) {
            auto attributes
                = takeReply<xcb_get_window_attributes_reply_t>(c, xcb_get_window_attributes_reply, k.attributes);
            exists = bool(attributes);
            if (attributes)
                fresh.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        }
        if (askedShape[i] && (wantedShape & Kept::Place)) {
            auto geometry = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, k.geometry);
            auto translate
                = takeReply<xcb_translate_coordinates_reply_t>(c, xcb_translate_coordinates_reply, k.translate);
            if (!geometry || !translate) {
                exists = false;
            } else {
                fresh.origin = QPoint(translate->dst_x, translate->dst_y);
                fresh.size = QSize(geometry->width, geometry->height);
                fresh.border = geometry->border_width;
            }
        }
        if (need & Kept::Extents) {
            auto extents = m_x.property(k.extents);
            fresh.extents
                = X11Frames::extentsFromProperty(extents ? extents->values32() : std::vector<std::uint32_t>{});
        }
        if (need & Kept::Hints) {
            auto normalHints = m_x.property(k.normalHints);
            fresh.hints = normalHints ? X11SizeHints::parse(normalHints->values32()) : WindowInfo::SizeHints{};
        }
        if (need & Kept::Title) {
            auto netName = m_x.property(k.netName);
            auto wmName = m_x.property(k.wmName);
            fresh.title.reset();
            if (netName && netName->exists())
                fresh.title = text(*netName, e->UTF8_STRING);
            else if (wmName && wmName->exists())
                fresh.title = text(*wmName, e->UTF8_STRING);
        }
        if (need & Kept::Desktop) {
            auto desktop = m_x.property(k.desktop);
            fresh.desktop = desktop ? desktop->first32() : std::nullopt;
        }
        if (need & Kept::State) {
            auto netState = m_x.property(k.netState);
            auto wmState = m_x.property(k.wmState);
            fresh.hidden = fresh.fullscreen = fresh.maximizedVert = fresh.maximizedHorz = false;
            fresh.above = fresh.below = fresh.skipTaskbar = false;
            for (std::uint32_t atom : netState ? netState->values32() : std::vector<std::uint32_t>{}) {
                if (atom == e->_NET_WM_STATE_HIDDEN)
                    fresh.hidden = true;
                else if (atom == e->_NET_WM_STATE_FULLSCREEN)
                    fresh.fullscreen = true;
                else if (atom == e->_NET_WM_STATE_MAXIMIZED_VERT)
                    fresh.maximizedVert = true;
                else if (atom == e->_NET_WM_STATE_MAXIMIZED_HORZ)
                    fresh.maximizedHorz = true;
                else if (atom == e->_NET_WM_STATE_ABOVE)
                    fresh.above = true;
                else if (atom == e->_NET_WM_STATE_BELOW)
                    fresh.below = true;
                else if (atom == e->_NET_WM_STATE_SKIP_TASKBAR)
                    fresh.skipTaskbar = true;
            }
            fresh.iconic = wmState && wmState->first32() == 3u; // IconicState
        }
        if (need & Kept::Type) {
            auto type = m_x.property(k.type);
            auto transient = m_x.property(k.transient);
            fresh.type = X11WindowTypes::fromAtoms(type ? type->values32() : std::vector<std::uint32_t>{}, *e);
            fresh.transient = transient && transient->first32().value_or(0) != 0;
        }
        if (need & Kept::Identity) {
            auto pid = m_x.property(k.pid);
            auto machine = m_x.property(k.machine);
            auto wmClass = m_x.property(k.wmClass);
            auto gtk = m_x.property(k.gtk);
            auto kde = m_x.property(k.kde);
            fresh.clientMachine = machine && machine->exists() ? text(*machine, e->UTF8_STRING) : QString();
            // A pid means something only on the host it came from.
            const bool local = !fresh.clientMachine.isEmpty()
                && fresh.clientMachine.compare(m_x.hostName(), Qt::CaseInsensitive) == 0;
            const auto serverPid = m_clientPids.pid(k.clientPid);
            fresh.pid = 0;
            if (local && pid && pid->first32())
                fresh.pid = std::int32_t(*pid->first32());
            else if (local && serverPid) // a client that does not publish its pid
                fresh.pid = *serverPid;
            fresh.wmClassInstance.clear();
            fresh.wmClassClass.clear();
            if (wmClass && wmClass->exists()) {
                const QList<QByteArray> parts = wmClass->data.split('\0');
                fresh.wmClassInstance = QString::fromLatin1(parts.value(0));
                fresh.wmClassClass = QString::fromLatin1(parts.value(1));
            }
            fresh.gtkApplicationId = gtk && gtk->exists() ? text(*gtk, e->UTF8_STRING) : QString();
            fresh.kdeDesktopFile = kde && kde->exists() ? text(*kde, e->UTF8_STRING) : QString();
        }
        if (!exists)
            continue;
        // A place asked for a window tracked since is not kept: its events may have been missed.
        const bool keepShape
            = keepsShape[i] && m_ancestry.contains(window) && !(askedWithSync[i] && changed.places.contains(window));
        const unsigned keep = askedShape[i] && !keepShape ? need & ~shape : need;
        if (keep && m_watched.contains(window)) {
            Kept stored = fresh;
            stored.parts |= keep;
            m_kept.insert(window, stored);
        }
        // What was not asked again is read where it is kept (looked up now: the inserts above
        // may have moved it).
        const Kept *source = &fresh;
        if (!need && mayKeep) {
            if (const auto it = m_kept.constFind(window); it != m_kept.constEnd())
                source = &*it;
        }
        const Kept &kept = *source;

        if (wantedShape)
            info.viewable = kept.viewable;
        if (fields & WindowInfo::Frame) {
            info.frameExtents = kept.extents;
            info.sizeHints = kept.hints;
            info.frame = X11Frames::outerFrame(QPointF(kept.origin), QSizeF(kept.size), kept.border, info.frameExtents);
            if (withPending) {
                if (auto pending = m_pending.frame(window, now))
                    info.frame = *pending;
            }
        }
        if (fields & WindowInfo::Title)
            info.title = kept.title;
        if (fields & WindowInfo::State) {
            info.minimized = kept.hidden;
            info.fullscreen = kept.fullscreen;
            info.maximizedVert = kept.maximizedVert;
            info.maximizedHorz = kept.maximizedHorz;
            info.above = kept.above;
            info.below = kept.below;
            info.skipTaskbar = kept.skipTaskbar;
            const std::optional<std::uint32_t> &d = kept.desktop;
            const bool onCurrentDesktop
                = !d || !currentDesktop || *d == WindowInfo::allDesktops || *d == *currentDesktop;
            if (kept.iconic && onCurrentDesktop)
                info.minimized = true;
        }
        if (fields & WindowInfo::Type) {
            info.type = kept.type;
            info.transient = kept.transient;
        }
        if (fields & WindowInfo::Identity) {
            info.pid = kept.pid;
            info.clientMachine = kept.clientMachine;
            info.wmClassInstance = kept.wmClassInstance;
            info.wmClassClass = kept.wmClassClass;
            info.gtkApplicationId = kept.gtkApplicationId;
            info.kdeDesktopFile = kept.kdeDesktopFile;
        }
        if (fields & WindowInfo::Desktop)
            info.desktop = kept.desktop;
        result.append(std::move(info));
    }
    m_x.dispatchSoon();
    return result;
}

bool X11WindowSystem::request(WindowRef window, const QRectF &outerFrame, bool positionOnly, bool mayDefer)
{
    if (!m_x.isConnected())
        return false;
    if (!FrameLimits::isUsable(outerFrame)) {
        Log::ax().error(QStringLiteral("Rejected an unusable frame request for window %1").arg(hex(window.id)));
        return false;
    }
    xcb_ewmh_connection_t *e = m_x.ewmh();
    // The border, the decorations and whether it is maximised: kept, if a read has just synced
    // (an action reads its window before it moves it), or asked in one round trip.
    constexpr unsigned needed = Kept::Place | Kept::Extents | Kept::State;
    std::optional<Kept> kept;
    if (syncedRecently() && m_watched.contains(window)) {
        if (const auto it = m_kept.constFind(window); it != m_kept.constEnd() && (it->parts & needed) == needed)
            kept = *it;
    }
    if (!kept) {
        xcb_connection_t *c = m_x.xcb();
        auto geometryCookie = xcb_get_geometry(c, window.id);
        auto extentsCookie = m_x.requestProperty(window.id, e->_NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 4);
        auto stateCookie = m_x.requestProperty(window.id, e->_NET_WM_STATE, XCB_ATOM_ATOM, 64);
        auto geometry = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, geometryCookie);
        auto extents = m_x.property(extentsCookie);
        auto state = m_x.property(stateCookie);
        if (!geometry) {
            Log::ax().info(QStringLiteral("Window %1 is gone; frame request skipped").arg(hex(window.id)));
            m_pending.forget(window);
            return false;
        }
        kept.emplace();
        kept->border = geometry->border_width;
        kept->extents = X11Frames::extentsFromProperty(extents ? extents->values32() : std::vector<std::uint32_t>{});
        for (std::uint32_t s : state ? state->values32() : std::vector<std::uint32_t>{}) {
            kept->maximizedVert = kept->maximizedVert || s == e->_NET_WM_STATE_MAXIMIZED_VERT;
            kept->maximizedHorz = kept->maximizedHorz || s == e->_NET_WM_STATE_MAXIMIZED_HORZ;
        }
    }
    const X11Frames::ClientRequest r = X11Frames::clientRequest(outerFrame, kept->extents, kept->border, positionOnly);
    if (r.clamped) {
        Log::ax().info(QStringLiteral("Clamped the frame request for window %1 to %2, %3, %4 x %5")
                           .arg(hex(window.id))
                           .arg(r.outer.x())
                           .arg(r.outer.y())
                           .arg(r.outer.width())
                           .arg(r.outer.height()));
    }

    const bool maximized = kept->maximizedVert || kept->maximizedHorz;
    m_pending.request(window, r.outer, monotonicNow());
    // A window manager that ignores the gravity of moves is sent the origin it needs to put the
    // frame where it was asked.
    const long sx = std::clamp(r.x - std::lround(m_landingOffset.x()), -32768L, 32767L);
    const long sy = std::clamp(r.y - std::lround(m_landingOffset.y()), -32768L, 32767L);
    if (maximized && !mayDefer) {
        xcb_ewmh_request_change_wm_state(e, m_x.screenNumber(), window.id, XCB_EWMH_WM_STATE_REMOVE,
            e->_NET_WM_STATE_MAXIMIZED_VERT, e->_NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else if (maximized) {
        // A maximised window ignores geometry requests, and its decorations change size when
        // it leaves that state; the request goes out once the window manager has restored
        // it (or after a short wait, should it never say so).
        xcb_ewmh_request_change_wm_state(e, m_x.screenNumber(), window.id, XCB_EWMH_WM_STATE_REMOVE,
            e->_NET_WM_STATE_MAXIMIZED_VERT, e->_NET_WM_STATE_MAXIMIZED_HORZ, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        m_x.flush();
        m_deferred.insert(window, Deferred{outerFrame, positionOnly});
        QTimer::singleShot(restoreWait, this, [this, window] { sendDeferred(window, true); });
        return true;
    }
    send(window, sx, sy, r.width, r.height, positionOnly);
    return true;
}

void X11WindowSystem::send(WindowRef window, long x, long y, long width, long height, bool positionOnly)
{
    auto flags = xcb_ewmh_moveresize_window_opt_flags_t(XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y);
    if (!positionOnly)
        flags = xcb_ewmh_moveresize_window_opt_flags_t(
            flags | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH | XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    xcb_ewmh_request_moveresize_window(m_x.ewmh(), m_x.screenNumber(), window.id, XCB_GRAVITY_NORTH_WEST,
        XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, std::uint32_t(std::int32_t(x)), std::uint32_t(std::int32_t(y)),
        std::uint32_t(width), std::uint32_t(height));
    m_x.flush();
}

void X11WindowSystem::sendDeferred(WindowRef window, bool anyway)
{
    auto it = m_deferred.find(window);
    if (it == m_deferred.end())
        return;
    if (!anyway) {
        const auto state = m_x.readProperty(window.id, m_x.ewmh()->_NET_WM_STATE, XCB_ATOM_ATOM, 64);
        const auto states = state ? state->values32() : std::vector<std::uint32_t>{};
        xcb_ewmh_connection_t *e = m_x.ewmh();
        if (std::any_of(states.begin(), states.end(), [e](std::uint32_t s) {
                return s == e->_NET_WM_STATE_MAXIMIZED_VERT || s == e->_NET_WM_STATE_MAXIMIZED_HORZ;
            }))
            return;
    }
    const Deferred deferred = *it;
    m_deferred.erase(it);
    request(window, deferred.frame, deferred.positionOnly, false);
}

void X11WindowSystem::refreshClientList()
{
    const QList<WindowRef> now = readWindowList(m_x.ewmh()->_NET_CLIENT_LIST);
    m_clientList = now;
    const QSet<WindowRef> before(m_known.cbegin(), m_known.cend());
    const QSet<WindowRef> after(now.cbegin(), now.cend());
    QList<WindowRef> added;
    for (WindowRef w : now) {
        if (!before.contains(w))
            added.append(w);
    }
    select(added);
    const QList<WindowRef> previous = m_known;
    m_known = now;
    m_knownSet = after;
    for (WindowRef w : added)
        m_watched.insert(w);
    // New windows, and those a window manager took on again since (it put them in new frames).
    track(now);
    m_x.flush();
    for (WindowRef w : previous) {
        if (!after.contains(w)) {
            m_watched.remove(w);
            m_kept.remove(w);
            untrack(w);
            m_pending.forget(w);
            m_deferred.remove(w);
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
        if ((p->atom == e->_NET_WM_STATE || p->atom == e->_NET_FRAME_EXTENTS) && m_deferred.contains(w))
            sendDeferred(w, false);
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
        if (c->window == m_x.root() || !m_knownSet.contains(w))
            return;
        if (m_pending.frame(w, monotonicNow())) {
            const QList<WindowInfo> actual = read({w}, WindowInfo::Frame, false);
            if (!actual.isEmpty())
                m_pending.confirm(w, actual.first().frame);
        }
        Q_EMIT windowFrameChanged(w);
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *d = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (d->window == m_wmCheck && m_wmCheck) {
            m_wmCheck = 0;
            m_landingOffset = {};
            Q_EMIT windowManagerChanged();
        }
        const WindowRef w(d->window);
        m_pending.forget(w);
        m_deferred.remove(w);
        m_knownSet.remove(w);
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
