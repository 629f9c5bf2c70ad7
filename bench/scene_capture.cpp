// Capturing a scene of 200 windows (200 xlogo processes under Xvfb + openbox, started here), next
// to `wmctrl -lG` listing the same windows with their geometry: the capture reads more of each
// window (identity, title, state, type) and saves the scenes file, the tool only lists. The ratio
// of the two is the figure to watch; the capture should stay within a small multiple of the tool.
#include "Display/DisplayManager.h"
#include "Persistence/SessionStore.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11Platform.h"
#include "Window/WindowSessionManager.h"
#include "support/WindowListSession.h"
#include "support/XSession.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int windowCount = 200;
XSession *session = nullptr;
WindowSessionManager *manager = nullptr;
SessionStore *sessions = nullptr;

void BM_CaptureScene200(benchmark::State &state)
{
    qsizetype captured = 0;
    for (auto _ : state) {
        const WindowSession scene = manager->capture(QStringLiteral("Bench"));
        captured = scene.windows.size();
        state.PauseTiming();
        sessions->setSessions({}); // every capture adds a scene; keep the file the same size
        state.ResumeTiming();
    }
    state.counters["windows"] = double(captured);
    if (captured < windowCount)
        state.SkipWithError("not every window was captured");
}
BENCHMARK(BM_CaptureScene200)->Unit(benchmark::kMillisecond);

void BM_WmctrlListGeometry200(benchmark::State &state)
{
    listGeometryWithWmctrl(state);
}
BENCHMARK(BM_WmctrlListGeometry200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runOnWindowListSession(argc, argv, windowCount, [](XSession &x, const std::vector<std::uint32_t> &) {
        X11Platform x11(x.display().toLocal8Bit());
        QtScheduler scheduler;
        QTemporaryDir dir;
        SessionStore store(dir.filePath(QStringLiteral("sessions.json")));
        DisplayManager displays(x11.displays());
        WindowSessionManager sceneManager(store, displays, x11.windows(), {}, scheduler);
        session = &x;
        manager = &sceneManager;
        sessions = &store;

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
