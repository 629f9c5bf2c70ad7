#pragma once

// A plain X client for the hot-key benchmarks: it types the zone chords through XTest, moves the
// window the way the platform does, and waits for the window's client area to stand somewhere,
// turning the program's event loop meanwhile.
#include <QCoreApplication>
#include <QMargins>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace HotkeyBench {

using Clock = std::chrono::steady_clock;

constexpr xcb_keysym_t keysymControlL = 0xffe3;
constexpr xcb_keysym_t keysymAltL = 0xffe9;
constexpr xcb_keysym_t keysym1 = 0x31;
constexpr xcb_keysym_t keysym2 = 0x32;

inline xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    auto *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// A plain client: sends the keys and the bare requests, and watches the window.
class Observer
{
public:
    explicit Observer(const QString &display, xcb_window_t window)
        : m_window(window)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        m_moveResize = atom(m_c, "_NET_MOVERESIZE_WINDOW");
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_c);
        auto code = [&](xcb_keysym_t sym) {
            xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, sym);
            const xcb_keycode_t result = codes ? codes[0] : 0;
            free(codes);
            return result;
        };
        m_control = code(keysymControlL);
        m_alt = code(keysymAltL);
        m_one = code(keysym1);
        m_two = code(keysym2);
        xcb_key_symbols_free(symbols);
        xcb_flush(m_c);
    }
    ~Observer() { xcb_disconnect(m_c); }

    bool ok() const { return !xcb_connection_has_error(m_c) && m_control && m_alt && m_one && m_two; }

    // The chord as a hand plays it: the modifiers go down first, and the hot key is pressed when
    // the zone's key is; `holdModifiers` / `pressHeldZoneKey` / `releaseHeldChord` split it so
    // a timer can start at that key.
    void holdModifiers()
    {
        for (xcb_keycode_t k : {m_control, m_alt})
            xcb_test_fake_input(m_c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    void pressHeldZoneKey(int zone)
    {
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, zone == 1 ? m_one : m_two, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    void releaseHeldChord(int zone)
    {
        for (xcb_keycode_t k : {zone == 1 ? m_one : m_two, m_alt, m_control})
            xcb_test_fake_input(m_c, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    void pressZoneKey(int zone)
    {
        const xcb_keycode_t key = zone == 1 ? m_one : m_two;
        for (xcb_keycode_t k : {m_control, m_alt, key})
            xcb_test_fake_input(m_c, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (xcb_keycode_t k : {key, m_alt, m_control})
            xcb_test_fake_input(m_c, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    // The request the platform itself makes: outer origin, client size, gravity NorthWest,
    // source "pager".
    void bareMove(const QRect &client, const QMargins &extents)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = m_moveResize;
        event.data.data32[0] = 1u | (0xfu << 8) | (2u << 12);
        event.data.data32[1] = static_cast<uint32_t>(client.x() - extents.left());
        event.data.data32[2] = static_cast<uint32_t>(client.y() - extents.top());
        event.data.data32[3] = static_cast<uint32_t>(client.width());
        event.data.data32[4] = static_cast<uint32_t>(client.height());
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }

    // The client area in root coordinates, one round trip.
    QRect clientArea()
    {
        auto geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, m_window), nullptr);
        auto translated
            = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, m_window, m_root, 0, 0), nullptr);
        QRect r;
        if (geometry && translated)
            r = QRect(translated->dst_x, translated->dst_y, geometry->width, geometry->height);
        free(geometry);
        free(translated);
        return r;
    }

    // Turns the program's event loop and waits for a ConfigureNotify after which the client area
    // is `client`; false after three seconds (a loaded machine stalls now and then).
    bool waitForClientArea(const QRect &client)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            bool configured = false;
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY)
                    configured = true;
                free(event);
            }
            if (configured && clientArea() == client)
                return true;
        }
        return false;
    }

    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c))
            free(event);
    }

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    xcb_atom_t m_moveResize = 0;
    xcb_keycode_t m_control = 0, m_alt = 0, m_one = 0, m_two = 0;
};

inline double percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(p * (samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

inline void idle(std::chrono::milliseconds time)
{
    const auto until = Clock::now() + time;
    while (Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace HotkeyBench
