/*
 * Maps a window's list of type atoms to one WindowType by walking it in order and returning at the
 * first atom it knows.
 */
#include "Platform/X11/X11WindowTypes.h"

namespace X11WindowTypes {

WindowType fromAtoms(const std::vector<std::uint32_t> &atoms, const xcb_ewmh_connection_t &e)
{
    if (atoms.empty())
        return WindowType::Untyped;
    // List order decides, not the order of the tests: an unknown atom followed by DIALOG and
    // NORMAL gives Dialog.
    for (std::uint32_t atom : atoms) {
        if (atom == e._NET_WM_WINDOW_TYPE_NORMAL)
            return WindowType::Normal;
        if (atom == e._NET_WM_WINDOW_TYPE_DIALOG)
            return WindowType::Dialog;
        if (atom == e._NET_WM_WINDOW_TYPE_UTILITY)
            return WindowType::Utility;
        if (atom == e._NET_WM_WINDOW_TYPE_TOOLBAR)
            return WindowType::Toolbar;
        // The three menu atoms share one type, so callers cannot tell a drop-down from a pop-up.
        if (atom == e._NET_WM_WINDOW_TYPE_MENU || atom == e._NET_WM_WINDOW_TYPE_DROPDOWN_MENU
            || atom == e._NET_WM_WINDOW_TYPE_POPUP_MENU)
            return WindowType::Menu;
        if (atom == e._NET_WM_WINDOW_TYPE_SPLASH)
            return WindowType::Splash;
        if (atom == e._NET_WM_WINDOW_TYPE_DOCK)
            return WindowType::Dock;
        if (atom == e._NET_WM_WINDOW_TYPE_DESKTOP)
            return WindowType::Desktop;
        if (atom == e._NET_WM_WINDOW_TYPE_NOTIFICATION)
            return WindowType::Notification;
    }
    return WindowType::Other;
}

} // namespace X11WindowTypes
