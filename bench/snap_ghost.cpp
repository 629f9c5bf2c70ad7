// What the snap ghost costs a hot-key snap: from the key press to the window's new frame, with
// `animateSnaps` on against off, in the same session and interleaved, 100 presses each.
//
// A private X session (Xvfb + openbox) with one xlogo; the program's hot keys, window actions
// and snap ghost run in this process, whose Qt windows (the ghost panels) go to the session.
// Each press of ctrl+alt+1 moves the window from zone 2 to zone 1 of "Halves" and ends when a
// watcher, on a connection and thread of its own, sees a ConfigureNotify after which the
// window's client area stands there; the ghost's own work on this thread after the move was
// sent cannot hide that moment. A bare _NET_MOVERESIZE_WINDOW puts the window back (no ghost). Presses are 600 ms apart, so every
// ghost of the previous press is gone. Reported: p50 and p95 of both roads in microseconds, the
// p50 ratio on/off, and the time the feedback handler takes inside the mover (p50 and max).
#include "App/DesktopMotion.h"
#include "Display/DisplayManager.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/WindowActions.h"
#include "Overlay/SnapGhostController.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11FloatingPanels.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "Platform/X11/X11Platform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "Window/SnapFeedback.h"
#include "support/HalvesDesk.h"
#include "support/HotkeyObserver.h"
#include "support/XSession.h"
#include "support/XSessionMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace HotkeyBench;

XSession *session = nullptr;

class FrameWatcher
{
public:
    FrameWatcher(const QString &display, xcb_window_t window)
        : m_plain(display)
        , m_window(window)
    {
        m_plain.watch(window);
        m_thread = std::thread([this] { run(); });
    }
    ~FrameWatcher()
    {
        m_stop = true;
        m_thread.join();
    }

    // From now on, the first time the client area is `client` counts.
    void expect(const QRect &client)
    {
        std::lock_guard lock(m_mutex);
        m_target = client;
        m_reached.reset();
    }
    std::optional<Clock::time_point> reached()
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }

private:
    void run()
    {
        pollfd fd{xcb_get_file_descriptor(m_plain.connection()), POLLIN, 0};
        while (!m_stop) {
            ::poll(&fd, 1, 10);
            if (!m_plain.configured())
                continue;
            const auto when = Clock::now();
            const QRect area = m_plain.clientArea(m_window);
            std::lock_guard lock(m_mutex);
            if (m_target && !m_reached && area == *m_target)
                m_reached = when;
        }
    }

    PlainClient m_plain;
    xcb_window_t m_window = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::optional<QRect> m_target;
    std::optional<Clock::time_point> m_reached;
    std::thread m_thread;
};

void BM_SnapGhostCost(benchmark::State &state)
{
    XSession &x = *session;
    HalvesDesk desk;
    if (const QString error = desk.open(x); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    SnapFeedback feedback;
    WindowActions actions(*desk.store, *desk.displays, desk.preferences, desk.platform->windows(), {}, desk.platform->desktops(), desk.scheduler, nullptr, &feedback);
    HotkeyBindings bindings(desk.defaults);
    X11HotkeyBackend backend(x.display().toLocal8Bit());
    HotkeyManager manager(bindings, backend, desk.scheduler);
    QObject::connect(
        &manager, &HotkeyManager::windowActionPressed, [&](const HotkeyAction &action) { actions.perform(action); });
    manager.start();

    DesktopMotion motion(false);
    SnapGhostController ghost(desk.preferences, motion, desk.platform->panels(), desk.scheduler);
    std::vector<double> inHandler;
    QObject::connect(&feedback, &SnapFeedback::snapAnimated, [&](const QRectF &from, const QRectF &to) {
        const auto start = Clock::now();
        ghost.animate(from, to);
        inHandler.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    });

    Observer observer(x.display(), desk.logo->window);
    FrameWatcher watcher(x.display(), desk.logo->window);
    // With a ghost: the first panel of the process loads what every later one reuses.
    if (const QString error = desk.ready(observer, std::chrono::milliseconds(600)); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    // The client areas of the two zones (outer frames 960 x 1080 less the decorations).
    const QRect zone1 = desk.clientArea(1);
    const QRect zone2 = desk.clientArea(2);
    inHandler.clear();

    const int presses = static_cast<int>(state.range(0));
    std::vector<double> on, off;
    for (auto _ : state) {
        for (int i = 0; i < 2 * presses; ++i) {
            const bool animate = i % 2 == 0;
            desk.preferences.setAnimateSnaps(animate);
            observer.bareMove(zone2, *desk.extents);
            observer.waitForClientArea(zone2);
            idle(std::chrono::milliseconds(250));

            watcher.expect(zone1);
            const auto t0 = Clock::now();
            observer.pressZoneKey(1);
            const auto deadline = t0 + std::chrono::seconds(3);
            std::optional<Clock::time_point> reached;
            while (!(reached = watcher.reached()) && Clock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (!reached) {
                state.SkipWithError("the hot key did not place the window");
                return;
            }
            (animate ? on : off).push_back(std::chrono::duration<double, std::micro>(*reached - t0).count());
            idle(std::chrono::milliseconds(600));
        }
    }
    manager.stop();

    const double on50 = percentile(on, 0.5), off50 = percentile(off, 0.5);
    state.counters["ghost_on_p50_us"] = on50;
    state.counters["ghost_on_p95_us"] = percentile(on, 0.95);
    state.counters["ghost_off_p50_us"] = off50;
    state.counters["ghost_off_p95_us"] = percentile(off, 0.95);
    state.counters["ratio_p50"] = on50 / off50;
    state.counters["handler_p50_us"] = percentile(inHandler, 0.5);
    state.counters["handler_max_us"] = *std::max_element(inHandler.begin(), inHandler.end());
}

} // namespace

BENCHMARK(BM_SnapGhostCost)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return runBenchmarksOnXSession(argc, argv, session);
}
