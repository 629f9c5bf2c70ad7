// Opening the Layouts page over a library of 1,000 layouts of 12 zones each.
//
// - Sidebar: the layout list column (its model, the card list, header and footer) built at
//   240 × 800 and grabbed once. Baseline, in the same run: a QListView over a QStringListModel of
//   the same 1,000 names, same size, grabbed once. Counter `ratio` (goal ≤ 3).
// - WholePage: the whole page built at 1280 × 800 and grabbed once, against the same baseline
//   (goal ≤ 8).
// - SidebarShareOfDragFrame: what the sidebar adds to one zone-drag step (the store write with its
//   change signal, the list's update, the repaint of the changed card): the step timed with the
//   sidebar shown minus the same step without it, as a share of the bare drag frame of the zone
//   drag benchmark (a 1920 × 1080 widget filling its background and 24 rectangles), measured
//   here too. Counter `share` (goal ≤ 0.1), from the medians.
//   The card list repaints a card that keeps changing at a low rate on the scheduler's clock, so
//   each step also moves the fake clock on by one frame at 60 Hz and runs what falls due, inside
//   the timed step: the card's repaints then land in the steps they would land in on screen
//   (about one step in six). The median step has none; `share_mean`, from the means, counts them
//   in.
// Times are medians in milliseconds unless named otherwise.
#include "Display/DisplayManager.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutEditorView.h"
#include "Editor/LayoutSidebarView.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "support/BareCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

constexpr int layoutCount = 1000;
constexpr int dragSteps = 240;
const QSize sidebarSize(240, 800);
const QSize pageSize(1280, 800);

Layout twelveZones(const QString &name)
{
    Layout l{QUuid::createUuid(), name, {}, false};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            l.zones.append(Zone{QUuid::createUuid(), QRectF(c / 4.0, r / 3.0, 0.25, 1 / 3.0), std::nullopt});
    }
    return l;
}

double median(std::vector<double> ms)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double mean(const std::vector<double> &ms)
{
    return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
}

// The library on a private file and one simulated display.
struct Library
{
    Library()
        : sim(scheduler)
    {
        sim.addScreen(QRectF(0, 0, 1920, 1080), std::nullopt, QStringLiteral("Bench"));
        store = std::make_unique<LayoutStore>(dir.path() + QStringLiteral("/library.json"));
        QList<Layout> layouts;
        for (int i = 0; i < layoutCount; ++i)
            layouts.append(twelveZones(QStringLiteral("Layout %1").arg(i + 1)));
        store->setLayouts(layouts);
        store->save();
        displays = std::make_unique<DisplayManager>(sim.displays());
    }

    QStringList names() const
    {
        QStringList out;
        for (const Layout &l : store->layouts())
            out.append(l.name);
        return out;
    }

    QTemporaryDir dir;
    FakeScheduler scheduler;
    SimPlatform sim;
    std::unique_ptr<LayoutStore> store;
    std::unique_ptr<DisplayManager> displays;
};

std::unique_ptr<Library> theLibrary;

Library &library()
{
    return *theLibrary;
}

double baselineOpen = 0;
double bareFrame = 0;

void BM_Baseline_PlainList(benchmark::State &state)
{
    const QStringList names = library().names();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QStringListModel model(names);
        QListView list;
        list.setModel(&model);
        list.resize(sidebarSize);
        benchmark::DoNotOptimize(list.grab());
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    baselineOpen = median(ms);
    state.counters["median_ms"] = baselineOpen;
}
BENCHMARK(BM_Baseline_PlainList)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Sidebar(benchmark::State &state)
{
    Library &lib = library();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        LayoutEditorState editor(*lib.store, *lib.displays, lib.scheduler);
        LayoutSidebarView sidebar(editor);
        sidebar.resize(sidebarSize);
        benchmark::DoNotOptimize(sidebar.grab());
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["median_ms"] = median(ms);
    if (baselineOpen > 0)
        state.counters["ratio"] = median(ms) / baselineOpen;
}
BENCHMARK(BM_Sidebar)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WholePage(benchmark::State &state)
{
    Library &lib = library();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        LayoutEditorView page(*lib.store, *lib.displays, lib.scheduler, LayoutEditorView::PreviewLayout{});
        page.resize(pageSize);
        benchmark::DoNotOptimize(page.grab());
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["median_ms"] = median(ms);
    if (baselineOpen > 0)
        state.counters["ratio"] = median(ms) / baselineOpen;
}
BENCHMARK(BM_WholePage)->Unit(benchmark::kMillisecond)->Iterations(10);

// The bare frame of the zone drag benchmark: the same 24 zones.
void BM_Baseline_BareDragFrame(benchmark::State &state)
{
    Layout zones = twelveZones(QStringLiteral("Bare"));
    zones.zones += twelveZones(QStringLiteral("More")).zones;
    BareCanvas bare(zones);
    bare.resize(1920, 1080);
    bare.show();
    QApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state)
        bare.drawFrames(dragSteps, ms);
    bareFrame = median(ms);
    state.counters["median_ms"] = bareFrame;
}
BENCHMARK(BM_Baseline_BareDragFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

// One drag step as the editor makes it: the zone's rectangle written without saving, one frame's
// time passing on the scheduler, then the turn of the event loop that paints.
std::vector<double> dragWrites(LayoutEditorState &editor, FakeScheduler &clock)
{
    constexpr Scheduler::Duration frame(16);
    const QUuid zone = editor.store().layouts().first().zones[5].id;
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < dragSteps; ++i) {
        timer.start();
        editor.mutateZone(0, zone, false, [i](Zone &z) { z.rect.moveLeft(0.25 + (i % 20) * 0.005); });
        clock.advance(frame);
        QApplication::processEvents();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

void BM_SidebarShareOfDragFrame(benchmark::State &state)
{
    Library &lib = library();
    LayoutEditorState editor(*lib.store, *lib.displays, lib.scheduler);
    editor.setSelectedLayoutID(lib.store->layouts().first().id);
    std::vector<double> without, with;
    for (auto _ : state) {
        const std::vector<double> bare = dragWrites(editor, lib.scheduler);
        without.insert(without.end(), bare.begin(), bare.end());
        LayoutSidebarView sidebar(editor);
        sidebar.resize(sidebarSize);
        sidebar.show();
        QApplication::processEvents();
        const std::vector<double> shown = dragWrites(editor, lib.scheduler);
        with.insert(with.end(), shown.begin(), shown.end());
    }
    const double added = std::max(0.0, median(with) - median(without));
    state.counters["without_ms"] = median(without);
    state.counters["with_ms"] = median(with);
    state.counters["sidebar_ms"] = added;
    state.counters["without_mean_ms"] = mean(without);
    state.counters["with_mean_ms"] = mean(with);
    if (bareFrame > 0) {
        state.counters["share"] = added / bareFrame;
        state.counters["share_mean"] = std::max(0.0, mean(with) - mean(without)) / bareFrame;
    }
}
BENCHMARK(BM_SidebarShareOfDragFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    benchmark::Initialize(&argc, argv);
    theLibrary = std::make_unique<Library>();
    benchmark::RunSpecifiedBenchmarks();
    theLibrary.reset();
    benchmark::Shutdown();
    return 0;
}
