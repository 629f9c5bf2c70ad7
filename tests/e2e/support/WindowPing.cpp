/*
 * Times how long a window's program takes to answer a _NET_WM_PING. The constructor selects the
 * root window's events before any ping goes out, because the answer is sent there and would be
 * lost to a connection that had not asked for it. Each ping then carries a new serial, and the
 * connection is polled until that serial comes back or the time is up. The longer measurements are
 * repeated single pings, so no more than one is being waited for at a time.
 */
#include "support/WindowPing.h"

#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

} // namespace

struct WindowPing::Connection
{
    xcb_connection_t *c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t protocols = XCB_ATOM_NONE;
    xcb_atom_t ping = XCB_ATOM_NONE;
};

WindowPing::WindowPing(const QString &display)
    : m_connection(std::make_unique<Connection>())
{
    Connection &k = *m_connection;
    k.c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // A failed connection is kept, not dropped: isConnected() reports it, and the destructor still
    // has to release it.
    if (xcb_connection_has_error(k.c))
        return;
    k.root = xcb_setup_roots_iterator(xcb_get_setup(k.c)).data->root;
    k.protocols = atom(k.c, "WM_PROTOCOLS");
    k.ping = atom(k.c, "_NET_WM_PING");
    // The toolkit answers with one or the other of these masks, depending on its version.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(k.c, k.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(k.c);
}

WindowPing::~WindowPing()
{
    if (m_connection->c)
        xcb_disconnect(m_connection->c);
}

bool WindowPing::isConnected() const
{
    return m_connection->c && !xcb_connection_has_error(m_connection->c);
}

std::optional<std::chrono::steady_clock::duration> WindowPing::once(
    std::uint32_t window, std::chrono::milliseconds giveUp)
{
    using Clock = std::chrono::steady_clock;
    if (!isConnected())
        return std::nullopt;
    Connection &k = *m_connection;
    // Tells this ping's answer from a late one to an earlier ping that was given up on. The
    // program sends the message's data back unchanged, so the serial can stand where a window
    // manager puts a timestamp.
    const std::uint32_t serial = ++m_serial;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = k.protocols;
    message.data.data32[0] = k.ping;
    message.data.data32[1] = serial;
    message.data.data32[2] = window;
    const Clock::time_point sent = Clock::now();
    // With an empty event mask the server hands the message to the client that created the window,
    // whatever events that client selected.
    xcb_send_event(k.c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(k.c);
    for (;;) {
        xcb_generic_event_t *event = xcb_poll_for_event(k.c);
        // The time is checked only once the queue is empty, so an answer that has already arrived
        // is still read after `giveUp` has passed. A null event may also mean a broken connection,
        // which would otherwise be polled until the time ran out.
        if (!event) {
            if (Clock::now() - sent > giveUp || xcb_connection_has_error(k.c))
                return std::nullopt;
            // Keeps the wait from taking a whole core; a measured time can be longer than the true
            // one by about this much.
            QThread::usleep(200);
            continue;
        }
        bool answered = false;
        // An event sent by a client has the top bit of its type set: a client message, 33, arrives
        // as 161, and the mask brings it back to 33. The root's other events fall through, are
        // freed and the loop goes on.
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto *answer = reinterpret_cast<const xcb_client_message_event_t *>(event);
            answered = answer->type == k.protocols && answer->data.data32[0] == k.ping
                && answer->data.data32[1] == serial;
        }
        std::free(event);
        if (answered)
            return Clock::now() - sent;
    }
}

std::optional<std::chrono::steady_clock::duration> WindowPing::longestWait(
    std::uint32_t window, std::chrono::milliseconds length, std::chrono::milliseconds giveUp)
{
    // The end is fixed before the first ping. A ping begun just before it is still waited for, so
    // the call can last up to about `giveUp` longer than `length`.
    const auto end = std::chrono::steady_clock::now() + length;
    return longestWaitWhile(window, [end] { return std::chrono::steady_clock::now() < end; }, giveUp);
}
