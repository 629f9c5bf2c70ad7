#pragma once

#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
// The XKB protocol header names a member "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Another X client of the same server, doing what other programs do to the keyboard: holding key
// grabs of their own (a hot-key daemon), switching the layout group (a layout switcher), and
// asking for the whole keyboard; and writing the properties the program reads, as any client may
// (a broken window manager or dock). Its grabs go when it does.
class OtherClient
{
public:
    explicit OtherClient(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // Locks the keyboard group (the active layout), as a layout switcher does.
    bool lockGroup(std::uint8_t group)
    {
        std::free(xcb_xkb_use_extension_reply(m_connection, xcb_xkb_use_extension(m_connection, 1, 0), nullptr));
        xcb_generic_error_t *error = xcb_request_check(m_connection,
            xcb_xkb_latch_lock_state_checked(m_connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0));
        std::free(error);
        return !error;
    }

    // The X error code of the grab, 0 when it succeeded.
    int grab(std::uint32_t keycode, std::uint16_t modifiers)
    {
        xcb_generic_error_t *error = xcb_request_check(m_connection,
            xcb_grab_key_checked(
                m_connection, 1, m_root, modifiers, xcb_keycode_t(keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const int code = error ? error->error_code : 0;
        std::free(error);
        return code;
    }

    // The first keycode that types `keysym` in the current keymap; 0 when none does.
    std::uint32_t keycodeOf(std::uint32_t keysym)
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const std::uint32_t first = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return first;
    }

    // Whether some client holds the whole keyboard now (an active grab, as the shortcut recorder
    // takes one). It asks for the keyboard and, when it gets it, lets it go at once; so it is only
    // asked while nobody should be taking the keyboard just then.
    bool keyboardIsGrabbed()
    {
        xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(m_connection,
            xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool taken = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        std::free(reply);
        return taken;
    }

    std::uint32_t root() const { return m_root; }

    // A property of 32-bit values (none when it is missing).
    std::vector<std::uint32_t> read32(std::uint32_t window, const char *property)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 65536), nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // Replaces a property with 32-bit values; written when this returns, so what the program
    // reads next finds it in place.
    void write32(std::uint32_t window, const char *property, xcb_atom_t type, const std::vector<std::uint32_t> &values)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32,
            std::uint32_t(values.size()), values.data());
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
};
