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
#include "support/HotkeyObserver.h"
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

using namespace HotkeyBench;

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
    DisplayManager displays(platform.displays());
    UserDefaults defaults{QString()};
    Preferences preferences(defaults, [](bool) {});
    WindowActions actions(store, displays, preferences, platform.windows(), {}, platform.desktops(), scheduler);
    HotkeyBindings bindings(defaults);
    X11HotkeyBackend backend(x.display().toLocal8Bit());
    HotkeyManager manager(bindings, backend, scheduler);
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

    AXWindow::raise(Platform::windows(), WindowRef(logo->window));
    idle(std::chrono::milliseconds(300));
    Observer observer(x.display(), logo->window);
    if (!observer.ok() || AXWindow::focusedWindow(Platform::windows(), Platform::desktops()) != WindowRef(logo->window)) {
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
