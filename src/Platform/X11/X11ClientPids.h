#pragma once

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

// The process id of the client that created a window, as the X server knows it from the local
// connection's credentials (X-Resource 1.2). It serves for windows that do not publish
// _NET_WM_PID (many Xt and Athena clients); the server only knows pids of local clients.
// Requests and replies come in two halves so that a read of many windows stays one round trip.
class X11ClientPids
{
public:
    explicit X11ClientPids(xcb_connection_t *connection);

    bool isAvailable() const { return m_available; }

    struct Cookie
    {
        xcb_res_query_client_ids_cookie_t cookie{};
        bool sent = false;
    };
    Cookie request(xcb_window_t window) const;
    // Takes the reply (always call it for a sent cookie); absent when the server knows no pid.
    std::optional<std::int32_t> pid(const Cookie &cookie) const;

private:
    xcb_connection_t *m_c = nullptr;
    bool m_available = false;
};
