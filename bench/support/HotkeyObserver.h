#pragma once

// A plain X client for the hot-key benchmarks: it types the zone chords through XTest, moves the
// window the way the platform does, and waits for the window's client area to stand somewhere,
// turning the program's event loop meanwhile.
#include "PlainClient.h"
#include "Samples.h"

#include <QCoreApplication>
#include <QMargins>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>

namespace HotkeyBench {

using Clock = std::chrono::steady_clock;

constexpr xcb_keysym_t keysymControlL = 0xffe3;
constexpr xcb_keysym_t keysymAltL = 0xffe9;
constexpr xcb_keysym_t keysym1 = 0x31;
constexpr xcb_keysym_t keysym2 = 0x32;

// A plain client: sends the keys and the bare requests, and watches the window.
class Observer : public WatchedWindow
{
public:
    explicit Observer(const QString &display, xcb_window_t window)
        : WatchedWindow(display, window)
        , m_control(keycode(keysymControlL))
        , m_alt(keycode(keysymAltL))
        , m_one(keycode(keysym1))
        , m_two(keycode(keysym2))
    { }

    bool ok() const { return WatchedWindow::ok() && m_control && m_alt && m_one && m_two; }

    // The chord as a hand plays it: the modifiers go down first, and the hot key is pressed when
    // the zone's key is; `holdModifiers` / `pressHeldZoneKey` / `releaseHeldChord` split it so
    // a timer can start at that key.
    void holdModifiers()
    {
        for (xcb_keycode_t k : {m_control, m_alt})
            key(XCB_KEY_PRESS, k);
        flush();
    }
    void pressHeldZoneKey(int zone)
    {
        key(XCB_KEY_PRESS, zone == 1 ? m_one : m_two);
        flush();
    }
    void releaseHeldChord(int zone)
    {
        for (xcb_keycode_t k : {zone == 1 ? m_one : m_two, m_alt, m_control})
            key(XCB_KEY_RELEASE, k);
        flush();
    }

    void pressZoneKey(int zone)
    {
        const xcb_keycode_t zoneKey = zone == 1 ? m_one : m_two;
        for (xcb_keycode_t k : {m_control, m_alt, zoneKey})
            key(XCB_KEY_PRESS, k);
        for (xcb_keycode_t k : {zoneKey, m_alt, m_control})
            key(XCB_KEY_RELEASE, k);
        flush();
    }

private:
    void key(uint8_t type, xcb_keycode_t code)
    {
        xcb_test_fake_input(connection(), type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    void flush() { xcb_flush(connection()); }

    xcb_keycode_t m_control, m_alt, m_one, m_two;
};

// Untimed, before the first timed press: the first synthetic key of a session switches the
// server's keyboard device, and that first press can go missing. Puts the window into `zone2` and
// presses the zone 1 chord until the window arrives in `zone1`, with `settle` after each press;
// false when no press arrived in five tries.
inline bool warmUp(
    Observer &observer, const QRect &zone1, const QRect &zone2, const QMargins &extents, std::chrono::milliseconds settle)
{
    bool warm = false;
    for (int attempt = 0; attempt < 5 && !warm; ++attempt) {
        observer.bareMove(zone2, extents);
        observer.waitForClientArea(zone2);
        idle(std::chrono::milliseconds(250));
        observer.pressZoneKey(1);
        warm = observer.waitForClientArea(zone1);
        idle(settle);
    }
    return warm;
}

} // namespace HotkeyBench
