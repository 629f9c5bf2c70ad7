#include "Platform/X11/X11WindowReader.h"

#include "Platform/X11/X11Reply.h"

#include <algorithm>
#include <vector>

X11WindowReader::X11WindowReader(X11Connection &x, const X11WindowProperties &properties, const X11ClientPids &pids,
    X11WindowCache &cache, X11FrameRequests &frames, QObject *context)
    : m_x(x)
    , m_properties(properties)
    , m_clientPids(pids)
    , m_cache(cache)
    , m_frames(frames)
    , m_syncEnd(context, [this] { m_syncedAt.reset(); })
{ }

bool X11WindowReader::syncedRecently() const
{
    return m_syncedAt && std::chrono::steady_clock::now() - *m_syncedAt < syncLasts;
}

void X11WindowReader::markSynced() const
{
    m_syncedAt = std::chrono::steady_clock::now();
    m_syncEnd.request();
}

void X11WindowReader::sync() const
{
    if (!m_x.isConnected() || syncedRecently())
        return;
    finishSync(xcb_get_input_focus(m_x.xcb()), nullptr);
}

void X11WindowReader::finishSync(xcb_get_input_focus_cookie_t cookie, X11WindowCache::Changes *changed) const
{
    // With one reply in, every event the server sent before it has reached xcb; taking them now
    // makes what is kept as new as the server's state when the reply was made.
    takeReply<xcb_get_input_focus_reply_t>(m_x.xcb(), xcb_get_input_focus_reply, cookie);
    m_cache.noteChanges(changed);
    m_x.catchUp();
    m_cache.noteChanges(nullptr);
    markSynced();
}

std::optional<X11WindowProperties::Values> X11WindowReader::justRead(WindowRef window) const
{
    constexpr unsigned needed = X11WindowProperties::Place | X11WindowProperties::Extents | X11WindowProperties::State;
    if (!syncedRecently())
        return std::nullopt;
    const X11WindowCache::Entry *entry = m_cache.find(window);
    if (!entry || (entry->parts & needed) != needed)
        return std::nullopt;
    return *entry;
}

void X11WindowReader::track(const QList<WindowRef> &windows)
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

QList<WindowInfo> X11WindowReader::read(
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
        // The window manager's frame around it, when it has one.
        xcb_get_geometry_cookie_t frameGeometry{};
        xcb_window_t frameWindow = 0;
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
            r.frameWindow = m_cache.frameWindow(window);
            if (r.frameWindow)
                r.frameGeometry = xcb_get_geometry(c, r.frameWindow);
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
            r.values.frameWindow = QRect();
            if (r.frameWindow) {
                // Its parent is the root: its place is in root coordinates.
                if (auto frame = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, r.frameGeometry))
                    r.values.frameWindow = QRect(frame->x, frame->y, frame->width + 2 * frame->border_width,
                        frame->height + 2 * frame->border_width);
            }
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
        const bool keepShape
            = r.keepsShape && m_cache.isTracked(window) && !(r.askedWithSync && changed.places.contains(window));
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
