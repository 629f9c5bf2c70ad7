/*
 * Drives a test session's X server directly: it fakes keyboard and mouse input through XTest,
 * finds shown top-level windows by exact title, and scans rows of the screen for a colour. One
 * connection, opened in the constructor, serves everything, along with the root window, key table
 * and two atoms cached there. Input methods only flush their requests, so a caller that needs the
 * server to have handled them calls sync() afterwards. The lookups wait for replies and free each
 * one; a failed reply shows up as an empty result.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

inline constexpr xcb_keysym_t controlKey = 0xffe3;
inline constexpr xcb_keysym_t altKey = 0xffe9;

// A plain connection to the session: XTest input, the panels among the root's children, and the
// screen's pixels.
class PanelProbe
{
public:
    explicit PanelProbe(const QString &display)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        // The table keeps the keymap it reads through this connection, so later keycode lookups
        // need not ask the server again.
        m_symbols = xcb_key_symbols_alloc(m_c);
        m_netName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~PanelProbe()
    {
        // The table belongs to the connection, so it goes first.
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_c);
    }

    // Presses Control, Alt and the key in that order, since the modifiers must already be down
    // when the key's press arrives.
    void chord(xcb_keysym_t key)
    {
        const xcb_keycode_t codes[] = {code(controlKey), code(altKey), code(key)};
        for (xcb_keycode_t k : codes)
            xcb_test_fake_input(m_c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // Releases run backwards, key first and Control last, so the modifiers stay held for the
        // key's whole stroke.
        for (int i = 2; i >= 0; --i)
            xcb_test_fake_input(m_c, XCB_KEY_RELEASE, codes[i], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    // The first synthetic key of a session switches the server's keyboard device, and that
    // key can go missing: spend it on a lone Shift.
    void warmUp()
    {
        const xcb_keycode_t shift = code(0xffe1);
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    // Returns once the server has handled everything sent so far (the fake input included).
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    void click(const QPoint &at)
    {
        // Detail 0 makes the motion absolute in root coordinates; it precedes the press so that
        // the button goes down at `at`.
        xcb_test_fake_input(
            m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(at.x()), std::int16_t(at.y()), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    struct Panel
    {
        xcb_window_t window;
        // Relative to the parent, which is the root here, so these are screen coordinates; a
        // window border is not counted in the size.
        QRect frame;
        int depth;
    };
    // The viewable children of the root titled `title` (our panels bypass the window manager,
    // so they sit right under the root).
    QList<Panel> viewable(const QString &title)
    {
        // Results follow the order of the server's child list, which is bottom to top in the
        // stack.
        QList<Panel> found;
        auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        std::vector<xcb_get_property_cookie_t> names;
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        // All requests go out before the first reply is read, so the wait is about one round trip
        // rather than two per child. The name's limit of 256 counts 32-bit units, that is 1024
        // bytes.
        for (int i = 0; i < count; ++i) {
            names.push_back(xcb_get_property(m_c, 0, children[i], m_netName, m_utf8, 0, 256));
            attributes.push_back(xcb_get_window_attributes(m_c, children[i]));
        }
        for (int i = 0; i < count; ++i) {
            auto *name = xcb_get_property_reply(m_c, names[i], nullptr);
            auto *attrs = xcb_get_window_attributes_reply(m_c, attributes[i], nullptr);
            // A child may be destroyed after the tree was read; its replies are then null and it
            // is passed over.
            const bool shown = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            const QString text = name ? QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name)),
                                     xcb_get_property_value_length(name))
                                      : QString();
            if (shown && text == title) {
                auto *geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, children[i]), nullptr);
                if (geometry)
                    found.append(Panel{children[i], QRect(geometry->x, geometry->y, geometry->width, geometry->height),
                        geometry->depth});
                std::free(geometry);
            }
            std::free(name);
            std::free(attrs);
        }
        std::free(tree);
        return found;
    }

    // The leftmost magenta pixel of screen row `y`; none when there is none.
    std::optional<int> magentaInRow(int y, int width)
    {
        auto *reply = xcb_get_image_reply(m_c,
            xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, std::int16_t(y), std::uint16_t(width), 1, ~0u),
            nullptr);
        std::optional<int> found;
        // Expects four bytes per pixel: a width of 1920 needs at least 7680 bytes. A row reaching
        // outside the screen gets an error instead of an image, and so yields none.
        if (reply && xcb_get_image_data_length(reply) >= width * 4) {
            const auto *pixels = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(reply));
            for (int x = 0; x < width && !found; ++x) {
                const QColor c = QColor::fromRgb(pixels[x]);
                // The bounds are strict and leave some tolerance: (200, 60, 200) counts, while
                // half-blended magenta over black, (128, 0, 128), does not.
                if (c.red() > 150 && c.blue() > 150 && c.green() < 90)
                    found = x;
            }
        }
        std::free(reply);
        return found;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        // The 0 asks the server to create a missing atom, so a name no client has used yet still
        // gets a valid one.
        auto *reply
            = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    xcb_keycode_t code(xcb_keysym_t sym)
    {
        // Several keys may carry the keysym; the first is taken, and 0 means none does. Only the
        // key is reported, not whether Shift is needed to reach the symbol.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, sym);
        const xcb_keycode_t result = codes ? codes[0] : 0;
        std::free(codes);
        return result;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    xcb_atom_t m_netName = 0;
    xcb_atom_t m_utf8 = 0;
};
