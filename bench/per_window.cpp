// What one window costs as the session grows: the same xlogo windows (under Xvfb + openbox,
// started here) are grown to 100, 250 and 500, and at each size the program absorbs a new window,
// tiles all windows into the active layout, gathers off-screen windows and captures a scene, next
// to `wmctrl -lG` listing the same windows with their geometry. Work that grows faster than the
// tool's as windows are added shows as a growing ratio.
//
// Absorbing is the program's own work for a window the window manager has just taken on (what
// the new entry in the client list sets off: the applications are worked out again, and the
// auto-fill engine places the window); the new entry is announced again for the newest window,
// so the client's own start-up, which is not ours, stays out of the figure.
#include "Apps/AppRuleEngine.h"
#include "Display/DisplayManager.h"
#include "Hotkeys/WindowActions.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Platform.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/X11/X11Platform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/WindowSessionManager.h"
#include "support/WindowListSession.h"
#include "support/XSession.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

struct Program
{
    FakeScheduler *scheduler = nullptr;
    WindowSystem *windows = nullptr;
    DisplayManager *displays = nullptr;
    WindowActions *actions = nullptr;
    WindowSessionManager *scenes = nullptr;
    SessionStore *sessions = nullptr;
    WindowRef newest;
};
Program program;

void absorbNewWindow(benchmark::State &state)
{
    WindowSystem &system = *program.windows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(system.managedWindows());
        Q_EMIT system.windowCreated(program.newest);
        Q_EMIT system.managedWindowsChanged();
        // The engine's turns: the notification, then the auto-fill after its delay.
        program.scheduler->runPending();
        program.scheduler->advance(std::chrono::milliseconds(200));
    }
}

void tile(benchmark::State &state)
{
    const Screen screen = program.displays->screens().first();
    for (auto _ : state)
        program.actions->tileWindowsIntoActiveLayout(screen);
}

void gather(benchmark::State &state)
{
    const Screen screen = program.displays->screens().first();
    for (auto _ : state)
        benchmark::DoNotOptimize(program.actions->gatherOffScreenWindows(screen));
}

void captureScene(benchmark::State &state, int windowCount)
{
    qsizetype captured = 0;
    for (auto _ : state) {
        const WindowSession scene = program.scenes->capture(QStringLiteral("Bench"));
        captured = scene.windows.size();
        state.PauseTiming();
        program.sessions->setSessions({}); // every capture adds a scene; keep the file the same size
        state.ResumeTiming();
    }
    state.counters["windows"] = double(captured);
    if (captured < windowCount)
        state.SkipWithError("not every window was captured");
}

void registerAt(int windowCount)
{
    // Named through QString: GCC 12 at -O3 sees a bogus overlap in "/" + std::to_string(n).
    const auto name = [windowCount](const char *benchmark) {
        return QStringLiteral("%1/%2").arg(QLatin1String(benchmark)).arg(windowCount).toStdString();
    };
    benchmark::RegisterBenchmark(name("BM_AbsorbNewWindow").c_str(), absorbNewWindow)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_Tile").c_str(), tile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_Gather").c_str(), gather)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_CaptureScene").c_str(), captureScene, windowCount)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(name("BM_WmctrlListGeometry").c_str(), listGeometryWithWmctrl)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    return runOnWindowListSession(argc, argv, 0, [](XSession &x, const std::vector<std::uint32_t> &) {
        X11Platform x11(x.display().toLocal8Bit());
        FakeScheduler scheduler;

        QTemporaryDir dir;
        LayoutStore layouts(dir.filePath(QStringLiteral("Paneloom/library.json")));
        Layout columns = Layout::threeColumns();
        columns.autoFill = true;
        layouts.setLayouts({columns});
        SessionStore sessions(dir.filePath(QStringLiteral("sessions.json")));
        DisplayManager displays(x11.displays());
        UserDefaults defaults{QString()};
        Preferences preferences(defaults, [](bool) {});
        WindowActions actions(layouts, displays, preferences, x11.windows(), {}, x11.desktops(), scheduler);
        WindowSessionManager scenes(sessions, displays, x11.windows(), {}, scheduler);
        AppRuleEngine engine(layouts, displays, preferences, x11.windows(), {}, x11.desktops(), scheduler);
        program = Program{&scheduler, &x11.windows(), &displays, &actions, &scenes, &sessions, {}};

        // The library's own default reporter does not survive a second run in one process.
        benchmark::ConsoleReporter reporter;
        int started = 0;
        for (int windowCount : {100, 250, 500}) {
            // Growing the session is not what is measured: the engine sits out, or it would place
            // every new window on the way.
            engine.stop();
            const auto windows = x.startManyXlogos(windowCount - started);
            if (windows.size() < size_t(windowCount - started)) {
                std::fprintf(stderr, "%s\n", qPrintable(x.errorString()));
                return 1;
            }
            started = windowCount;
            program.newest = WindowRef(windows.back());
            // Let the program take in the new windows before anything is timed.
            XSession::waitFor([] { return false; }, std::chrono::milliseconds(500));
            scheduler.advance(std::chrono::seconds(1));
            engine.start();
            scheduler.advance(std::chrono::seconds(1));
            registerAt(windowCount);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::ClearRegisteredBenchmarks();
        }
        benchmark::Shutdown();
        return 0;
    });
}
