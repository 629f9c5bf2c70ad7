// From a hot-key press to the window's new frame, against the window manager's own floor.
//
// A private X session (Xvfb + openbox) with one xlogo. Two roads are timed, interleaved, 100
// times each:
//   hotkey: with Control and Alt held, an XTest press of "1" (the default chord of "Move to Zone 1")
//           → the program's global hot key → HotkeyManager → WindowActions::perform →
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
#include "support/HalvesDesk.h"
#include "support/HotkeyObserver.h"
#include "support/XSession.h"
#include "support/EventLoopMain.h"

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

using namespace HotkeyBench;

void BM_HotkeyToFrame(benchmark::State &state)
{
    XSession x;
    if (!x.start()) {
        state.SkipWithError(x.errorString().toStdString().c_str());
        return;
    }
    HalvesDesk desk;
    if (const QString error = desk.open(x); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    WindowActions actions(*desk.store, *desk.displays, desk.preferences, desk.platform->windows(), {}, desk.platform->desktops(), desk.scheduler);
    HotkeyBindings bindings(desk.defaults);
    X11HotkeyBackend backend(x.display().toLocal8Bit());
    HotkeyManager manager(bindings, backend, desk.scheduler);
    // Where the hot-key road spends its time: until the action reaches the window actions (the
    // key's way through the server and the hot-key machinery), and inside perform().
    Clock::time_point pressed;
    std::vector<double> toAction, inPerform;
    QObject::connect(&manager, &HotkeyManager::windowActionPressed, [&](const HotkeyAction &action) {
        const auto reached = Clock::now();
        toAction.push_back(std::chrono::duration<double, std::micro>(reached - pressed).count());
        actions.perform(action);
        inPerform.push_back(std::chrono::duration<double, std::micro>(Clock::now() - reached).count());
    });
    manager.start();

    Observer observer(x.display(), desk.logo->window);
    if (const QString error = desk.ready(observer, std::chrono::milliseconds(250)); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    // The client areas of the two zones (outer frames 960 x 1080 less the decorations).
    const QRect zone1 = desk.clientArea(1);
    const QRect zone2 = desk.clientArea(2);
    toAction.clear();
    inPerform.clear();

    const int presses = static_cast<int>(state.range(0));
    std::vector<double> hotkey, bare;
    for (auto _ : state) {
        // Start in zone 2.
        observer.bareMove(zone2, *desk.extents);
        observer.waitForClientArea(zone2);
        idle(std::chrono::milliseconds(250));
        for (int i = 0; i < presses; ++i) {
            // Control and Alt are down before the clock starts, as a hand holds them before it
            // presses the key; the press of "1" is the hot key.
            observer.holdModifiers();
            idle(std::chrono::milliseconds(30));
            observer.drain();
            auto t0 = Clock::now();
            pressed = t0;
            observer.pressHeldZoneKey(1);
            if (!observer.waitForClientArea(zone1)) {
                state.SkipWithError("the hot key did not place the window");
                return;
            }
            hotkey.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            observer.releaseHeldChord(1);
            idle(std::chrono::milliseconds(250));

            observer.drain();
            t0 = Clock::now();
            observer.bareMove(zone2, *desk.extents);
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
    return runEventLoopBenchmarks(argc, argv);
}
