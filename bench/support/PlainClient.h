#pragma once

// A plain X client of the benchmarks' own, beside the program: it makes the bare requests a
// floor is measured with, and reads windows back the same way for the program's runs and the
// floor's.
#include <QCoreApplication>
#include <QMargins>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

class PlainClient
{
public:
    explicit PlainClient(const QString &display)
        : m_c(xcb_connect(display.toLocal8Bit().constData(), nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root)
        , m_moveResize(atom("_NET_MOVERESIZE_WINDOW"))
    { }
    ~PlainClient() { xcb_disconnect(m_c); }
    PlainClient(const PlainClient &) = delete;
    PlainClient &operator=(const PlainClient &) = delete;

    bool ok() const { return !xcb_connection_has_error(m_c) && m_moveResize; }
    xcb_connection_t *connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // The first key that types `symbol` on the server's keyboard; 0 for none.
    xcb_keycode_t keycode(xcb_keysym_t symbol)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_c);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, symbol);
        const xcb_keycode_t result = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return result;
    }

    // From now on the window's ConfigureNotify events come to this client.
    void watch(xcb_window_t window)
    {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }

    // The request the platform itself makes: outer origin, client size, gravity NorthWest,
    // source "pager".
    void bareMove(xcb_window_t window, const QRect &client, const QMargins &extents)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_moveResize;
        event.data.data32[0] = 1u | (0xfu << 8) | (2u << 12);
        event.data.data32[1] = static_cast<std::uint32_t>(client.x() - extents.left());
        event.data.data32[2] = static_cast<std::uint32_t>(client.y() - extents.top());
        event.data.data32[3] = static_cast<std::uint32_t>(client.width());
        event.data.data32[4] = static_cast<std::uint32_t>(client.height());
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }

    // The window's client area in root coordinates, one round trip.
    QRect clientArea(xcb_window_t window)
    {
        auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        auto *translated
            = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0), nullptr);
        QRect r;
        if (geometry && translated)
            r = QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(translated);
        return r;
    }

    // Reads every event that has arrived; whether a ConfigureNotify was among them.
    bool configured()
    {
        bool seen = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY)
                seen = true;
            std::free(event);
        }
        return seen;
    }

    void drain() { configured(); }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_atom_t m_moveResize;
};

// A plain client watching one window: the bare move of it, and waiting until it stands
// somewhere.
class WatchedWindow : public PlainClient
{
public:
    WatchedWindow(const QString &display, xcb_window_t window)
        : PlainClient(display)
        , m_window(window)
    {
        watch(window);
    }

    void bareMove(const QRect &client, const QMargins &extents) { PlainClient::bareMove(m_window, client, extents); }
    QRect clientArea() { return PlainClient::clientArea(m_window); }

    // Turns the program's event loop and waits for a ConfigureNotify after which the client area
    // is `client`; false after three seconds (a loaded machine stalls now and then).
    bool waitForClientArea(const QRect &client)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (configured() && clientArea() == client)
                return true;
        }
        return false;
    }

private:
    xcb_window_t m_window;
};
