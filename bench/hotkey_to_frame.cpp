// From a hot-key press to the window's new frame, against the window manager's own floor.
//
// A private X session (Xvfb + openbox) with one xlogo. Two roads are timed, interleaved, 100
// times each:
//   hotkey: an XTest key press of ctrl+alt+1 or ctrl+alt+2 (the default chords of "Move to Zone 1"
//           and "2") → the program's global hot key → HotkeyManager → WindowActions::perform →
//           WindowMover → window manager → the window's ConfigureNotify at the zone's frame;
//   bare:   a _NET_MOVERESIZE_WINDOW client message to the same frame from a plain connection →
//           window manager → ConfigureNotify.
// Both end when an observer connection sees a ConfigureNotify after which the window's client
// area stands at the target. Reported: p50 and p95 of each road in microseconds and their ratios,
// and, of the hot-key road, the p50 until the action reaches WindowActions and inside perform().
// Presses are 250 ms apart, beyond the mover's 130 ms re-check and the 200 ms settled-frame
// recording, so each press starts from a quiet program.
#include "Display/DisplayManager.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/WindowActions.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "Platform/X11/X11Platform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "support/XSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr xcb_keysym_t keysymControlL = 0xffe3;
constexpr xcb_keysym_t keysymAltL = 0xffe9;
constexpr xcb_keysym_t keysym1 = 0x31;
constexpr xcb_keysym_t keysym2 = 0x32;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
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

double percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(p * (samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

void idle(std::chrono::milliseconds time)
{
    const auto until = Clock::now() + time;
    while (Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_HotkeyToFrame(benchmark::State &state)
{
    XSession x;
    if (!x.start()) {
        state.SkipWithError(x.errorString().toStdString().c_str());
        return;
    }
    auto logo = x.startXlogo();
    if (!logo) {
        state.SkipWithError("xlogo did not start");
        return;
    }
    const auto extents = x.frameExtents(logo->window);
    if (!extents) {
        state.SkipWithError("no frame extents");
        return;
    }

    X11Platform platform(x.display().toLocal8Bit());
    QtScheduler scheduler;
    Platform::ScopedInstall installed(platform.backend(scheduler));
    QTemporaryDir dir;
    LayoutStore store(dir.filePath(QStringLiteral("Paneloom/library.json")));
    const Layout halves{QUuid::createUuid(), QStringLiteral("Halves"),
        {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt},
            Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), std::nullopt}},
        false};
    store.setLayouts({halves});
    DisplayManager displays;
    UserDefaults defaults{QString()};
    Preferences preferences(defaults, [](bool) {});
    WindowActions actions(store, displays, preferences, scheduler);
    HotkeyBindings bindings(defaults);
    X11HotkeyBackend backend(x.display().toLocal8Bit());
    HotkeyManager manager(bindings, backend, scheduler);
    // Where the hot-key road spends its time: until the action reaches the window actions (the
    // key's way through the server and the hot-key machinery), and inside perform().
    Clock::time_point pressed;
    std::vector<double> toAction, inPerform;
    manager.windowActionHandler = [&](const HotkeyAction &action) {
        const auto reached = Clock::now();
        toAction.push_back(std::chrono::duration<double, std::micro>(reached - pressed).count());
        actions.perform(action);
        inPerform.push_back(std::chrono::duration<double, std::micro>(Clock::now() - reached).count());
    };
    manager.start();

    AXWindow::raise(WindowRef(logo->window));
    idle(std::chrono::milliseconds(300));
    Observer observer(x.display(), logo->window);
    if (!observer.ok() || AXWindow::focusedWindow() != WindowRef(logo->window)) {
        state.SkipWithError("observer or focus not ready");
        return;
    }

    // The client areas of the two zones (outer frames 960 × 1080 less the decorations).
    auto clientOf = [&](const QRect &outer) { return outer.marginsRemoved(*extents); };
    const QRect zone1 = clientOf(QRect(0, 0, 960, 1080));
    const QRect zone2 = clientOf(QRect(960, 0, 960, 1080));

    // Warm-up, untimed: the first synthetic key of a session switches the server's keyboard
    // device, and that first press can go missing; press until one arrives.
    bool warm = false;
    for (int attempt = 0; attempt < 5 && !warm; ++attempt) {
        observer.bareMove(zone2, *extents);
        observer.waitForClientArea(zone2);
        idle(std::chrono::milliseconds(250));
        observer.pressZoneKey(1);
        warm = observer.waitForClientArea(zone1);
        idle(std::chrono::milliseconds(250));
    }
    if (!warm) {
        state.SkipWithError("no hot-key press arrived");
        return;
    }
    toAction.clear();
    inPerform.clear();

    const int presses = static_cast<int>(state.range(0));
    std::vector<double> hotkey, bare;
    for (auto _ : state) {
        // Start in zone 2.
        observer.bareMove(zone2, *extents);
        observer.waitForClientArea(zone2);
        idle(std::chrono::milliseconds(250));
        for (int i = 0; i < presses; ++i) {
            observer.drain();
            auto t0 = Clock::now();
            pressed = t0;
            observer.pressZoneKey(1);
            if (!observer.waitForClientArea(zone1)) {
                state.SkipWithError("the hot key did not place the window");
                return;
            }
            hotkey.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            idle(std::chrono::milliseconds(250));

            observer.drain();
            t0 = Clock::now();
            observer.bareMove(zone2, *extents);
            if (!observer.waitForClientArea(zone2)) {
                state.SkipWithError("the bare request did not place the window");
                return;
            }
            bare.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            idle(std::chrono::milliseconds(250));
        }
    }
    manager.stop();

    const double h50 = percentile(hotkey, 0.5), h95 = percentile(hotkey, 0.95);
    const double b50 = percentile(bare, 0.5), b95 = percentile(bare, 0.95);
    state.counters["hotkey_p50_us"] = h50;
    state.counters["hotkey_p95_us"] = h95;
    state.counters["bare_p50_us"] = b50;
    state.counters["bare_p95_us"] = b95;
    state.counters["ratio_p50"] = h50 / b50;
    state.counters["ratio_p95"] = h95 / b95;
    state.counters["key_to_action_p50_us"] = percentile(toAction, 0.5);
    state.counters["perform_p50_us"] = percentile(inPerform, 0.5);
}

} // namespace

BENCHMARK(BM_HotkeyToFrame)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
