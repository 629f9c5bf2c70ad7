#include "Platform/X11/X11WindowSystem.h"

#include "Logging/Log.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Reply.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QString hex(std::uint32_t id)
{
    return QStringLiteral("0x%1").arg(id, 0, 16);
}

} // namespace

X11WindowSystem::X11WindowSystem(X11Connection &x)
    : m_x(x)
    , m_clientPids(x.xcb())
    , m_properties(*x.ewmh(), x.atoms())
    , m_cache(x.root(),
          {x.ewmh()->_NET_CLIENT_LIST, x.ewmh()->_NET_CLIENT_LIST_STACKING, x.ewmh()->_NET_ACTIVE_WINDOW,
              x.ewmh()->_NET_CURRENT_DESKTOP, x.ewmh()->_NET_SUPPORTING_WM_CHECK, x.ewmh()->_NET_SUPPORTED},
          [this](xcb_atom_t atom) { return m_properties.partsChangedBy(atom); })
    , m_frames(x, m_properties, m_clientPids, this)
{
    m_observer = m_x.observe([this](const xcb_generic_event_t *e) { m_cache.observe(e); });
    connect(&m_x, &X11Connection::eventArrived, this, &X11WindowSystem::handle);
    if (m_x.isConnected()) {
        m_known = readClientList();
        m_knownSet = QSet<WindowRef>(m_known.cbegin(), m_known.cend());
        for (WindowRef w : std::as_const(m_known))
            m_cache.watch(w);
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
    // Asked every few seconds, and it changes only with events: the root's two properties or the
    // end of the check window. While none of them has reached the program, the answer is kept
    // and costs no wait on the server.
    m_x.takeArrived();
    X11WindowCache::Root &root = m_cache.root();
    if (root.windowManager)
        return *root.windowManager;
    xcb_window_t check = 0;
    const bool running = askWindowManagerRunning(check);
    // Kept only for the check window whose destruction is followed.
    if (check == m_wmCheck) {
        root.windowManager = running;
        root.windowManagerCheck = check;
    }
    return running;
}

bool X11WindowSystem::askWindowManagerRunning(xcb_window_t &checkWindow) const
{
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
    checkWindow = m_lastWindowManagerCheck;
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
    m_syncEnd.request();
}

void X11WindowSystem::sync() const
{
    if (!m_x.isConnected() || syncedRecently())
        return;
    finishSync(xcb_get_input_focus(m_x.xcb()), nullptr);
}

void X11WindowSystem::finishSync(xcb_get_input_focus_cookie_t cookie, X11WindowCache::Changes *changed) const
{
    // With one reply in, every event the server sent before it has reached xcb; taking them now
    // makes what is kept as new as the server's state when the reply was made.
    takeReply<xcb_get_input_focus_reply_t>(m_x.xcb(), xcb_get_input_focus_reply, cookie);
    m_cache.noteChanges(changed);
    m_x.catchUp();
    m_cache.noteChanges(nullptr);
    markSynced();
}

QList<WindowRef> X11WindowSystem::managedWindows() const
{
    if (!m_x.isConnected())
        return {};
    sync();
    std::optional<QList<WindowRef>> &kept = m_cache.root().clientList;
    if (!kept)
        kept = readClientList();
    return *kept;
}

QList<WindowRef> X11WindowSystem::stackingOrder() const
{
    if (!m_x.isConnected())
        return {};
    const QList<WindowRef> managed = managedWindows();
    std::optional<QList<WindowRef>> &kept = m_cache.root().stacking;
    if (!kept) {
        // The same windows as the client list (kept until either changes), so no id is asked
        // about twice.
        const QSet<WindowRef> windows(managed.cbegin(), managed.cend());
        QList<WindowRef> stacking = readWindowList(m_x.ewmh()->_NET_CLIENT_LIST_STACKING);
        stacking.removeIf([&](WindowRef w) { return !windows.contains(w); });
        kept = std::move(stacking);
    }
    QList<WindowRef> list = *kept;
    std::reverse(list.begin(), list.end());
    return list;
}

std::optional<WindowRef> X11WindowSystem::activeWindow() const
{
    if (!m_x.isConnected())
        return std::nullopt;
    sync();
    std::optional<std::optional<WindowRef>> &active = m_cache.root().active;
    if (!active) {
        const auto p = m_x.readProperty(m_x.root(), m_x.ewmh()->_NET_ACTIVE_WINDOW, XCB_ATOM_WINDOW, 1);
        const auto id = p ? p->first32() : std::nullopt;
        active = id && *id ? std::optional<WindowRef>(WindowRef(*id)) : std::nullopt;
    }
    return *active;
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

std::optional<X11WindowProperties::Values> X11WindowSystem::justRead(WindowRef window) const
{
    constexpr unsigned needed = X11WindowProperties::Place | X11WindowProperties::Extents | X11WindowProperties::State;
    if (!syncedRecently())
        return std::nullopt;
    const X11WindowCache::Entry *entry = m_cache.find(window);
    if (!entry || (entry->parts & needed) != needed)
        return std::nullopt;
    return *entry;
}

bool X11WindowSystem::requestFrame(WindowRef window, const QRectF &outerFrame)
{
    if (!m_x.isConnected())
        return false;
    const auto known = justRead(window);
    return m_frames.request(window, outerFrame, false, known ? &*known : nullptr);
}

bool X11WindowSystem::requestPosition(WindowRef window, const QPointF &outerOrigin)
{
    const QList<WindowInfo> current = read({window}, WindowInfo::Frame, true);
    if (current.isEmpty()) {
        Log::ax().info(QStringLiteral("Window %1 is gone; position request skipped").arg(hex(window.id)));
        return false;
    }
    const auto known = justRead(window);
    return m_frames.request(
        window, QRectF(outerOrigin, current.first().frame.size()), true, known ? &*known : nullptr);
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
    const std::vector<std::uint32_t> ids = p->values32();
    QSet<std::uint32_t> seen;
    seen.reserve(qsizetype(ids.size()));
    for (std::uint32_t id : ids) {
        if (id && !seen.contains(id)) {
            seen.insert(id);
            list.append(WindowRef(id));
        }
    }
    return list;
}

QList<WindowRef> X11WindowSystem::readClientList() const
{
    return windowsAmong(readWindowList(m_x.ewmh()->_NET_CLIENT_LIST));
}

QList<WindowRef> X11WindowSystem::windowsAmong(const QList<WindowRef> &listed) const
{
    xcb_connection_t *c = m_x.xcb();
    QSet<WindowRef> notWindows;
    QSet<WindowRef> left; // not asked this time
    std::vector<std::pair<WindowRef, xcb_get_window_attributes_cookie_t>> asked;
    for (WindowRef w : listed) {
        if (m_knownSet.contains(w))
            continue;
        if (m_notWindows.contains(w))
            notWindows.insert(w);
        else if (qsizetype(asked.size()) < maxAskedPerRead)
            asked.emplace_back(w, xcb_get_window_attributes(c, w.id));
        else
            left.insert(w);
    }
    std::optional<WindowRef> firstFound;
    qsizetype found = 0;
    for (const auto &[w, cookie] : asked) {
        xcb_generic_error_t *error = nullptr;
        X11Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(c, cookie, &error));
        // Only the server's word that there is no such window counts: a broken connection says
        // nothing about the id.
        if (!reply && error && error->error_code == XCB_WINDOW) {
            notWindows.insert(w);
            if (!firstFound)
                firstFound = w;
            ++found;
        }
        std::free(error);
    }
    if (!asked.empty())
        m_x.dispatchSoon();
    if (found && m_notWindows.isEmpty()) {
        Log::ax().error(QStringLiteral("The root's client list names %1 ids that are no windows (the first: %2); "
                                       "they are left out while it names them")
                            .arg(found)
                            .arg(hex(firstFound->id)));
    }
    if (!left.isEmpty() && !m_leftUnasked) {
        Log::ax().error(QStringLiteral("The root's client list names %1 ids; %2 of them wait for later reads, as "
                                       "a read asks about at most %3 ids it has not seen")
                            .arg(listed.size())
                            .arg(left.size())
                            .arg(maxAskedPerRead));
    }
    m_leftUnasked = !left.isEmpty();
    // Forgotten once the list no longer names them: a window made later may get the same id.
    m_notWindows = std::move(notWindows);
    QList<WindowRef> windows;
    windows.reserve(listed.size());
    for (WindowRef w : listed) {
        if (!m_notWindows.contains(w) && !left.contains(w))
            windows.append(w);
    }
    return windows;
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
        m_frames.setLandingOffset({});
    if (m_wmCheck) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x.xcb(), m_wmCheck, XCB_CW_EVENT_MASK, &mask);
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
        if (m_cache.isWatched(w) && !m_cache.isTracked(w))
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
            if (!m_cache.isAncestor(ancestor) && !m_cache.isWatched(WindowRef(ancestor)))
                xcb_change_window_attributes(c, ancestor, XCB_CW_EVENT_MASK, &mask);
        }
        m_cache.track(search.client, std::move(search.ancestors));
    }
}

QList<WindowInfo> X11WindowSystem::read(
    const QList<WindowRef> &windows, WindowInfo::Fields fields, bool withPending) const
{
    using P = X11WindowProperties;
    QList<WindowInfo> result;
    if (!m_x.isConnected() || windows.isEmpty())
        return result;
    xcb_connection_t *c = m_x.xcb();
    xcb_ewmh_connection_t *e = m_x.ewmh();
    const size_t count = size_t(windows.size());
    const bool withState = fields & WindowInfo::State;
    const unsigned wanted = P::partsFor(fields);
    const unsigned wantedShape = wanted & P::shape;
    const bool mayKeep = wanted != 0
        && std::any_of(windows.begin(), windows.end(), [this](WindowRef w) { return m_cache.isWatched(w); });
    // The current desktop is kept like the windows' parts (the root's property changes are
    // events), and asked with the sync when it is not.
    std::optional<std::optional<std::uint32_t>> &keptDesktop = m_cache.root().currentDesktop;
    std::optional<xcb_get_property_cookie_t> currentDesktopCookie;
    if (withState && (!mayKeep || !keptDesktop))
        currentDesktopCookie = m_x.requestProperty(m_x.root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    std::optional<xcb_get_input_focus_cookie_t> sync;
    if (mayKeep && !syncedRecently())
        sync = xcb_get_input_focus(c);

    // What is asked of one window and what its replies say.
    struct Read
    {
        xcb_get_window_attributes_cookie_t attributes{};
        xcb_get_geometry_cookie_t geometry{};
        xcb_translate_coordinates_cookie_t translate{};
        bool askedAttributes = false;
        // Where it stands and whether it is shown were asked; they may be kept when the events
        // that would make them stale were asked for before (it is tracked); asked along with the
        // sync, they may be older than the events the sync takes in.
        bool askedShape = false, keepsShape = false, askedWithSync = false;
        unsigned need = 0;
        P::Pending properties;
        P::Values values;
    };
    std::vector<Read> reads(count);
    bool syncTaken = false;
    const auto askAttributes = [&](Read &r, WindowRef window) {
        r.attributes = xcb_get_window_attributes(c, window.id);
        r.askedAttributes = true;
    };
    const auto askShape = [&](Read &r, WindowRef window) {
        r.askedShape = true;
        r.keepsShape = m_cache.isTracked(window);
        r.askedWithSync = !syncTaken;
        askAttributes(r, window);
        if (wantedShape & P::Place) {
            r.geometry = xcb_get_geometry(c, window.id);
            r.translate = xcb_translate_coordinates(c, window.id, m_x.root(), 0, 0);
        }
    };
    const auto kept = [&](WindowRef window) { return mayKeep ? m_cache.find(window) : nullptr; };
    // Where a window stands and whether it is shown are asked in the same round trip as the
    // sync, unless they are kept; whether a managed window still exists needs no asking: its
    // destruction is an event. An unwatched window is asked whether it exists at all.
    for (size_t i = 0; i < count; ++i) {
        const WindowRef window = windows[qsizetype(i)];
        const X11WindowCache::Entry *have = kept(window);
        if (wantedShape && !(have && (have->parts & wantedShape) == wantedShape))
            askShape(reads[i], window);
        else if (!(mayKeep && m_cache.isWatched(window)))
            askAttributes(reads[i], window);
    }
    // The answers to what was asked along with the sync may be older than some of the events
    // the sync takes in (xcb reads whatever has arrived): what those events changed is answered
    // from the replies but not kept.
    X11WindowCache::Changes changed;
    if (sync)
        finishSync(*sync, &changed);
    syncTaken = true;

    // The properties: from what is kept where it is still good, from the server for the rest.
    for (size_t i = 0; i < count; ++i) {
        const WindowRef window = windows[qsizetype(i)];
        Read &r = reads[i];
        const X11WindowCache::Entry *have = kept(window);
        r.need = wanted & ~(have ? have->parts : 0u);
        // A place the sync's events made stale is asked now, a place already asked is taken.
        if (r.askedShape)
            r.need |= wantedShape;
        else if (r.need & P::shape)
            askShape(r, window);
        // Only what is asked again needs a copy to fill in.
        if (r.need && have)
            r.values = *have;
        r.properties = m_properties.request(m_x, m_clientPids, window.id, r.need & ~P::shape);
    }
    std::optional<std::uint32_t> currentDesktop;
    if (withState) {
        // Dropped by the sync's events: asked now.
        if (!currentDesktopCookie && !keptDesktop)
            currentDesktopCookie = m_x.requestProperty(m_x.root(), e->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
        if (currentDesktopCookie) {
            auto reply = m_x.property(*currentDesktopCookie);
            currentDesktop = reply ? reply->first32() : std::nullopt;
            if (mayKeep && !changed.currentDesktop)
                keptDesktop = currentDesktop;
        } else {
            currentDesktop = *keptDesktop;
        }
    }

    result.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const WindowRef window = windows[qsizetype(i)];
        Read &r = reads[i];
        // Every reply is taken, also for a window that turns out to be gone, so none is left
        // waiting in xcb.
        bool exists = m_cache.isWatched(window); // not destroyed since we last heard
        if (r.askedAttributes) {
            auto attributes
                = takeReply<xcb_get_window_attributes_reply_t>(c, xcb_get_window_attributes_reply, r.attributes);
            exists = bool(attributes);
            if (attributes)
                r.values.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        }
        if (r.askedShape && (wantedShape & P::Place)) {
            auto geometry = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, r.geometry);
            auto translate
                = takeReply<xcb_translate_coordinates_reply_t>(c, xcb_translate_coordinates_reply, r.translate);
            if (!geometry || !translate) {
                exists = false;
            } else {
                r.values.origin = QPoint(translate->dst_x, translate->dst_y);
                r.values.size = QSize(geometry->width, geometry->height);
                r.values.border = geometry->border_width;
            }
        }
        m_properties.take(m_x, m_clientPids, r.properties, r.values);
        if (!exists)
            continue;
        // A place asked for a window tracked since is not kept: its events may have been missed.
        const bool keepShape = r.keepsShape && m_cache.isTracked(window)
            && !(r.askedWithSync && changed.places.contains(window));
        m_cache.store(window, r.values, r.askedShape && !keepShape ? r.need & ~P::shape : r.need);
        // What was not asked again is read where it is kept.
        const P::Values *source = &r.values;
        if (!r.need && mayKeep) {
            if (const X11WindowCache::Entry *entry = m_cache.find(window))
                source = entry;
        }
        WindowInfo info;
        info.window = window;
        info.fields = fields;
        P::fill(info, *source, fields, currentDesktop);
        if ((fields & WindowInfo::Frame) && withPending) {
            if (auto pending = m_frames.pending(window))
                info.frame = *pending;
        }
        result.append(std::move(info));
    }
    m_x.dispatchSoon();
    return result;
}

void X11WindowSystem::refreshClientList()
{
    const QList<WindowRef> now = readClientList();
    m_cache.root().clientList = now;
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
        m_cache.watch(w);
    // New windows, and those a window manager took on again since (it put them in new frames).
    track(now);
    m_x.flush();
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
        if (m_frames.isPending(w)) {
            const QList<WindowInfo> actual = read({w}, WindowInfo::Frame, false);
            if (!actual.isEmpty())
                m_frames.confirm(w, actual.first().frame);
        }
        Q_EMIT windowFrameChanged(w);
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *d = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        if (d->window == m_wmCheck && m_wmCheck) {
            m_wmCheck = 0;
            m_frames.setLandingOffset({});
            Q_EMIT windowManagerChanged();
        }
        const WindowRef w(d->window);
        m_frames.forget(w);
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
