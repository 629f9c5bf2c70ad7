// Nudging a zone with the arrow keys on the Layouts page over a library of 1,000 layouts of 12
// zones, the zone selected and the canvas focused, on the program's real scheduler.
//
// BM_ArrowPresses: runs of 30 Right presses, one every 33 ms (the pace of a key's auto-repeat), as
// a fast hand or a repeating keyboard remapper sends them. Each sample is one press, from the key
// event to an idle event loop (the zone moved, the page redrawn and, where a press saves, the
// library written). After each run the page rests until no save is pending; that rest is not
// timed. The counters give the press's median and mean in milliseconds, as ratios to the
// baseline, and the share of the 33 ms between presses that the mean press takes (above 1 the
// page falls behind the keys); and the saves per run.
//
// BM_HeldArrow: Right held for a second: one press and 29 auto-repeats, 33 ms apart, timed the
// same way; a held arrow nudges once.
//
// The baseline, measured in the same run, is one LayoutStore::save() of the same library.
#include "Display/DisplayManager.h"
#include "Editor/LayoutCanvas.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutEditorView.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Scheduler.h"
#include "Platform/Sim/SimPlatform.h"
#include "support/LayoutLibrary.h"
#include "support/OffscreenMain.h"
#include "support/Samples.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int layoutCount = 1000;
constexpr int pressesPerRun = 30;
constexpr std::chrono::milliseconds repeatInterval(33);

MedianMean saveBaseline;

void report(benchmark::State &state, const MedianMean &t)
{
    state.counters["median_ms"] = t.median;
    state.counters["mean_ms"] = t.mean;
    state.counters["share_of_interval"] = t.mean / double(repeatInterval.count());
    if (saveBaseline.mean > 0) {
        state.counters["median_ratio"] = t.median / saveBaseline.median;
        state.counters["mean_ratio"] = t.mean / saveBaseline.mean;
    }
}

// Lets the event loop run until `until`.
void idleUntil(Clock::time_point until)
{
    while (Clock::now() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

void BM_Baseline_LibrarySave(benchmark::State &state)
{
    saveBaseline = medianMean(timeLibrarySaves(state, layoutCount));
    state.counters["median_ms"] = saveBaseline.median;
    state.counters["mean_ms"] = saveBaseline.mean;
}
BENCHMARK(BM_Baseline_LibrarySave)->Unit(benchmark::kMillisecond)->Iterations(20);

// The page over the library with the middle layout's first zone selected and the canvas focused.
struct Page
{
    QTemporaryDir dir;
    FakeScheduler simClock;
    SimPlatform sim{simClock};
    QtScheduler scheduler;
    LayoutStore store{dir.filePath(QStringLiteral("library.json"))};
    std::unique_ptr<DisplayManager> displays;
    std::unique_ptr<LayoutEditorView> view;
    int saves = 0;

    Page()
    {
        sim.addScreen(QRectF(0, 0, 1920, 1080), std::nullopt, QStringLiteral("Bench"));
        store.setLayouts(largeLibrary(layoutCount));
        store.save();
        displays = std::make_unique<DisplayManager>(sim.displays());
        view = std::make_unique<LayoutEditorView>(store, *displays, scheduler, LayoutEditorView::PreviewLayout{});
        const Layout &shown = store.layouts()[layoutCount / 2];
        view->state().setSelectedLayoutID(shown.id);
        view->state().setSelectedZoneID(shown.zones[0].id);
        view->resize(1400, 900);
        view->show();
        QApplication::setActiveWindow(view.get());
        view->canvas()->setFocus();
        QApplication::processEvents();
        QObject::connect(&store, &LayoutStore::saved, &store, [this] { ++saves; });
    }

    // One key event to the canvas, timed to an idle event loop.
    double key(Qt::Key which, bool autoRepeat)
    {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(view->canvas(), &press);
        QKeyEvent release(QEvent::KeyRelease, which, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(view->canvas(), &release);
        QApplication::processEvents();
        return timer.nsecsElapsed() / 1e6;
    }

    // Rests until no save is left pending (a second at most), untimed.
    void rest() { idleUntil(Clock::now() + std::chrono::milliseconds(1000)); }
};

void runPresses(benchmark::State &state, bool held)
{
    Page page;
    std::vector<double> ms;
    int runs = 0;
    page.saves = 0;
    bool right = true;
    for (auto _ : state) {
        // Right, then Left on the next run, so the zone stays clear of the display's edges.
        const Qt::Key which = right ? Qt::Key_Right : Qt::Key_Left;
        right = !right;
        auto next = Clock::now();
        for (int i = 0; i < pressesPerRun; ++i) {
            idleUntil(next);
            next += repeatInterval;
            ms.push_back(page.key(which, held && i > 0));
        }
        state.PauseTiming();
        page.rest();
        ++runs;
        state.ResumeTiming();
    }
    report(state, medianMean(ms));
    state.counters["saves_per_run"] = runs ? double(page.saves) / runs : 0;
}

void BM_ArrowPresses(benchmark::State &state)
{
    runPresses(state, false);
}
BENCHMARK(BM_ArrowPresses)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

void BM_HeldArrow(benchmark::State &state)
{
    runPresses(state, true);
}
BENCHMARK(BM_HeldArrow)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
