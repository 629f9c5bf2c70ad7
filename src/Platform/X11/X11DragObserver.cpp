/*
 * Follows window moves on an X server through a connection separate from the rest of the program's
 * X traffic. A caller runs start(), finds a client with windowUnderPointer() and passes it to
 * follow(), which records the client's root-level window in m_followed and the client itself in
 * m_clients. From then on handle() looks events up in these two tables and turns them into
 * frameReported and, through gone(), windowGone. Move requests are reported for windows nobody
 * follows too. Without a live connection the queries and follow() return nothing or false.
 */
#include "Platform/X11/X11DragObserver.h"

#include "Logging/Log.h"
#include "Platform/X11/X11ClientPids.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Reply.h"

#include <QCoreApplication>
#include <QSet>

#include <vector>

namespace {

// _NET_WM_MOVERESIZE directions that move the window rather than resize it.
constexpr std::uint32_t moveWithPointer = 8;
constexpr std::uint32_t moveWithKeyboard = 10;
// Window managers put a client at most a few windows deep inside its frame.
constexpr int searchDepth = 4;

// X gives a window's width and height without its border, while x and y are the border's outer
// corner. The border therefore counts twice in each size: width 100 with border 2 gives 104.
QRectF outer(std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height, std::uint16_t border)
{
    return QRectF(x, y, width + 2.0 * border, height + 2.0 * border);
}

} // namespace

X11DragObserver::X11DragObserver(const QByteArray &display)
    : m_display(display)
{ }

// Defined here because the header only forward-declares the two classes held by unique_ptr, and
// deleting them needs their full definitions.
X11DragObserver::~X11DragObserver() = default;

// A second call while running changes nothing and returns true. A failed connection leaves the
// members as they were, so the call can be repeated.
bool X11DragObserver::start()
{
    if (m_x)
        return true;
    // Kept in a local until the setup is done, because isRunning() reads m_x alone.
    auto x = std::make_unique<X11Connection>(m_display, X11Connection::Follow::Nothing, QStringLiteral("drag"));
    if (!x->isConnected())
        return false;
    // Only the root's children matter here: the rest of the desktop is the main connection's.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x->xcb(), x->root(), XCB_CW_EVENT_MASK, &mask);
    connect(x.get(), &X11Connection::eventArrived, this, &X11DragObserver::handle);
    // xcb only buffers requests; without the flush the event selection could stay unsent and no
    // event would come.
    x->flush();
    // Built on the raw connection, which stays the same when ownership moves into m_x on the next
    // line.
    m_pids = std::make_unique<X11ClientPids>(x->xcb());
    m_x = std::move(x);
    return true;
}

void X11DragObserver::stop()
{
    // The pid lookup was built on this connection, so it goes before the connection does.
    m_pids.reset();
    m_x.reset();
    m_followed.clear();
    m_clients.clear();
}

void X11DragObserver::forgetAll()
{
    // A window nobody follows costs no event of its own.
    if (m_x && m_x->isConnected() && !m_clients.isEmpty()) {
        // An event mask belongs to one connection, so this ends only our own selection on the
        // clients. The selection on the root stays, and the observer keeps running.
        const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        for (xcb_window_t client : std::as_const(m_clients))
            xcb_change_window_attributes(m_x->xcb(), client, XCB_CW_EVENT_MASK, &none);
        m_x->flush();
    }
    m_followed.clear();
    m_clients.clear();
}

// Removal from m_clients is the guard against double reports: a closing window may be unmapped and
// then destroyed, and only the first event gets past it. The signal comes last, when both tables
// no longer hold the client.
void X11DragObserver::gone(xcb_window_t client)
{
    if (!m_clients.remove(client))
        return;
    for (auto it = m_followed.begin(); it != m_followed.end();) {
        if (it.value() == client)
            it = m_followed.erase(it);
        else
            ++it;
    }
    Q_EMIT windowGone(WindowRef(client));
}

std::optional<WindowRef> X11DragObserver::windowUnderPointer()
{
    if (!m_x || !m_x->isConnected())
        return std::nullopt;
    xcb_connection_t *c = m_x->xcb();
    // Requested before the pointer query but collected after it, so both answers share one wait.
    const auto clientsCookie = m_x->requestProperty(m_x->root(), m_x->ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW, 65536);
    const auto pointer
        = takeReply<xcb_query_pointer_reply_t>(c, xcb_query_pointer_reply, xcb_query_pointer(c, m_x->root()));
    const auto clientList = m_x->property(clientsCookie);
    // The child is zero when the pointer is over the bare root or on another screen.
    if (!pointer || !pointer->child || !clientList)
        return std::nullopt;
    QSet<xcb_window_t> clients;
    for (std::uint32_t id : clientList->values32())
        clients.insert(id);

    // Down from the top-level window under the pointer, one level per round trip, to the first
    // window the window manager manages.
    const xcb_window_t top = pointer->child;
    std::vector<xcb_window_t> level{top};
    // With a depth of 4, the top window and three levels beneath it are compared with the client
    // list.
    for (int depth = 0; depth < searchDepth && !level.empty(); ++depth) {
        for (xcb_window_t w : level) {
            if (clients.contains(w))
                return WindowRef(w);
        }
        // A level's queries are all sent before the first reply is awaited, so ten windows cost
        // one wait instead of ten.
        std::vector<xcb_query_tree_cookie_t> cookies;
        cookies.reserve(level.size());
        for (xcb_window_t w : level)
            cookies.push_back(xcb_query_tree(c, w));
        std::vector<xcb_window_t> next;
        for (const auto &cookie : cookies) {
            const auto tree = takeReply<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, cookie);
            // A window may vanish between two levels; its siblings are still searched.
            if (!tree)
                continue;
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
        level = std::move(next);
    }
    return std::nullopt;
}

bool X11DragObserver::isOwnPanelUnderPointer()
{
    if (!m_x || !m_x->isConnected())
        return false;
    xcb_connection_t *c = m_x->xcb();
    const auto clientsCookie = m_x->requestProperty(m_x->root(), m_x->ewmh()->_NET_CLIENT_LIST, XCB_ATOM_WINDOW, 65536);
    const auto pointer
        = takeReply<xcb_query_pointer_reply_t>(c, xcb_query_pointer_reply, xcb_query_pointer(c, m_x->root()));
    const auto clientList = m_x->property(clientsCookie);
    // Unlike in windowUnderPointer(), a missing client list does not end the search; it only skips
    // the test for managed windows.
    if (!pointer || !pointer->child)
        return false;
    // A window manager that does not reparent leaves managed windows on the root: those are
    // windows like anyone's, ours included.
    const xcb_window_t top = pointer->child;
    if (clientList) {
        for (std::uint32_t id : clientList->values32()) {
            if (id == top)
                return false;
        }
    }
    // The server knows who made the window; where it cannot say, the toolkit's _NET_WM_PID does.
    const auto ownPid = std::int32_t(QCoreApplication::applicationPid());
    // A pid from the server settles the answer either way. Only when there is none does the
    // property get read.
    if (m_pids && m_pids->isAvailable()) {
        if (const std::optional<std::int32_t> pid = m_pids->pid(m_pids->request(top)))
            return *pid == ownPid;
    }
    const auto pid = m_x->readProperty(top, m_x->ewmh()->_NET_WM_PID, XCB_ATOM_CARDINAL, 1);
    const std::optional<std::uint32_t> published = pid ? pid->first32() : std::nullopt;
    return published && std::int32_t(*published) == ownPid;
}

// Climbs from the window to the one whose parent is the root. For a client inside a frame the
// first query yields the frame as parent, the second yields the root, and the frame is returned. A
// window nested deeper than the loop climbs also gives 0. The caller must have checked m_x.
xcb_window_t X11DragObserver::topLevel(xcb_window_t window) const
{
    xcb_connection_t *c = m_x->xcb();
    for (int depth = 0; depth <= searchDepth; ++depth) {
        const auto tree = takeReply<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, window));
        if (!tree)
            return 0;
        if (tree->parent == tree->root || tree->parent == XCB_NONE)
            return window;
        window = tree->parent;
    }
    return 0;
}

// Returns the frame as it is now, in root coordinates because the top-level window's parent is the
// root; later positions arrive through frameReported.
std::optional<QRectF> X11DragObserver::follow(WindowRef window)
{
    if (!m_x || !m_x->isConnected() || !window.isValid())
        return std::nullopt;
    const xcb_window_t top = topLevel(window.id);
    if (!top)
        return std::nullopt;
    xcb_connection_t *c = m_x->xcb();
    const auto geometry = takeReply<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, xcb_get_geometry(c, top));
    if (!geometry)
        return std::nullopt;
    m_followed.insert(top, window.id);
    // A client may be followed again, for example after it got a new frame. The new top-level
    // window is then recorded, but its events are not selected a second time.
    if (!m_clients.contains(window.id)) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, window.id, XCB_CW_EVENT_MASK, &mask);
        m_x->flush();
        m_clients.insert(window.id);
    }
    return outer(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width);
}

void X11DragObserver::handle(const xcb_generic_event_t *event)
{
    switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        // The selection on a followed client delivers its own ConfigureNotify as well. A client
        // that sits directly on the root would then be reported twice for one move.
        if (e->event != m_x->root())
            return;
        const auto it = m_followed.constFind(e->window);
        if (it != m_followed.cend())
            Q_EMIT frameReported(WindowRef(*it), outer(e->x, e->y, e->width, e->height, e->border_width));
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window;
        // The client itself, or the frame that held it.
        if (m_clients.contains(window))
            gone(window);
        else if (const auto it = m_followed.constFind(window); it != m_followed.cend())
            gone(*it);
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        // A client unmaps when it is withdrawn (closed without being destroyed); frames unmap for
        // other reasons, such as a switch of workspace.
        const xcb_window_t window = reinterpret_cast<const xcb_unmap_notify_event_t *>(event)->window;
        // Only clients are looked up here, so a frame's unmapping passes without effect.
        if (m_clients.contains(window))
            gone(window);
        return;
    }
    case XCB_REPARENT_NOTIFY: {
        // A top-level window that went into another window is no frame any more.
        const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(event);
        // Only the frame entry goes. The client stays in m_clients, so its end is still reported,
        // while moves of a new frame are reported once follow() has recorded it.
        if (e->parent != m_x->root())
            m_followed.remove(e->window);
        return;
    }
    case XCB_CLIENT_MESSAGE: {
        const auto *e = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (e->type != m_x->ewmh()->_NET_WM_MOVERESIZE || e->format != 32)
            return;
        // The third value of this message is the direction; the format check before it ensures
        // that the data really are 32-bit values.
        const std::uint32_t direction = e->data.data32[2];
        if (direction == moveWithPointer || direction == moveWithKeyboard)
            Q_EMIT moveRequested(WindowRef(e->window));
        return;
    }
    default:
        return;
    }
}
