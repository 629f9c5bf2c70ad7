#pragma once

// The program's main window on a benchmark's X session, found as a window manager sees it.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The shown client window of the window manager's titled "Paneloom", if there is one.
inline xcb_window_t shownMainWindow(xcb_connection_t *c, xcb_window_t root, xcb_atom_t clientList)
{
    auto *list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!list)
        return XCB_WINDOW_NONE;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list));
    const int count = xcb_get_property_value_length(list) / 4;
    xcb_window_t shown = XCB_WINDOW_NONE;
    for (int i = 0; i < count && !shown; ++i) {
        auto *name = xcb_get_property_reply(
            c, xcb_get_property(c, 0, ids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        auto *attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ids[i]), nullptr);
        if (name && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && xcb_get_property_value_length(name) == 8
            && std::memcmp(xcb_get_property_value(name), "Paneloom", 8) == 0)
            shown = ids[i];
        std::free(name);
        std::free(attributes);
    }
    std::free(list);
    return shown;
}
