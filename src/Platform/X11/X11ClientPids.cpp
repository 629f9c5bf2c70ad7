/*
 * Asks the server for a window's local client pid through the X-Resource extension. The
 * constructor settles once whether the server can answer; request() then sends without waiting and
 * pid() collects the reply. An unsent cookie carries that earlier refusal through to an empty
 * result.
 */
#include "Platform/X11/X11ClientPids.h"

#include "Platform/X11/X11Reply.h"

#include <cstring>

X11ClientPids::X11ClientPids(xcb_connection_t *connection)
    : m_c(connection)
{
    if (!m_c || xcb_connection_has_error(m_c))
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_c, &xcb_res_id);
    if (!extension || !extension->present)
        return;
    const auto version = takeReply<xcb_res_query_version_reply_t>(
        m_c, xcb_res_query_version_reply, xcb_res_query_version(m_c, 1, 2));
    // Client id queries came with X-Resource 1.2, so 1.1 leaves the object unavailable and 2.0
    // passes.
    if (version)
        m_available = version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2);
}

X11ClientPids::Cookie X11ClientPids::request(xcb_window_t window) const
{
    Cookie cookie;
    if (!m_available)
        return cookie;
    xcb_res_client_id_spec_t wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    cookie.cookie = xcb_res_query_client_ids(m_c, 1, &wanted);
    cookie.sent = true;
    return cookie;
}

std::optional<std::int32_t> X11ClientPids::pid(const Cookie &cookie) const
{
    if (!cookie.sent)
        return std::nullopt;
    const auto reply
        = takeReply<xcb_res_query_client_ids_reply_t>(m_c, xcb_res_query_client_ids_reply, cookie.cookie);
    if (!reply)
        return std::nullopt;
    std::optional<std::int32_t> result;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        const xcb_res_client_id_value_t *value = it.data;
        // The length counts bytes; fewer than four cannot fill the 32-bit pid copied below.
        if (!(value->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || value->length < 4)
            continue;
        std::uint32_t pid = 0;
        std::memcpy(&pid, xcb_res_client_id_value_value(value), sizeof pid);
        // Zero and values above the signed range, such as 0x80000000, give no pid.
        if (pid > 0 && pid <= 0x7fffffffu)
            result = std::int32_t(pid);
        break;
    }
    return result;
}
