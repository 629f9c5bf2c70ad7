// Load and save times of the library and scenes files as they grow: layouts of 12 zones
// (up to 1,000 layouts) and scenes of 20 windows (up to 200 scenes). Every save rewrites and
// replaces the whole file, so both should grow linearly with the file. A save is timed until the
// file holds it, also where the library is written out on a worker.
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Models/LayoutTemplates.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/StoreFile.h"
#include "support/EventLoopMain.h"
#include "support/LayoutLibrary.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

QList<WindowSession> makeScenes(int count)
{
    QList<WindowSession> scenes;
    const QDateTime start(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        WindowSession scene{QUuid::createUuid(), QStringLiteral("Scene %1").arg(i), start.addSecs(i * 60), {}, true};
        for (int w = 0; w < 20; ++w) {
            scene.windows.append(
                CapturedWindow{QStringLiteral("org.example.app%1").arg(w % 7), QStringLiteral("App %1").arg(w % 7),
                    QStringLiteral("Document %1").arg(w), w / 7, QStringLiteral("DISPLAY-%1").arg(w % 2),
                    QRectF(w * 10.5, w * 7.25, 800, 600), QRectF(0.1, 0.2, 0.5, 0.5), false, w == 3});
        }
        scenes.append(scene);
    }
    return scenes;
}

// A library file with `count` layouts, written once per benchmark run.
QString writeLibrary(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("Paneloom/library.json"));
    LayoutStore store(path);
    store.setLayouts(largeLibrary(count));
    store.save();
    return path;
}

QString writeScenes(const QTemporaryDir &dir, int count)
{
    const QString path = dir.filePath(QStringLiteral("Paneloom/sessions.json"));
    SessionStore store(path);
    store.setSessions(makeScenes(count));
    store.save();
    return path;
}

void BM_LibraryLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeLibrary(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        LayoutStore store(path);
        benchmark::DoNotOptimize(store.layouts().size());
    }
    state.SetComplexityN(state.range(0));
}

// Until the file holds the save: a large library is written out on a worker, and written to the
// file back on this thread.
void BM_LibrarySave(benchmark::State &state)
{
    QTemporaryDir dir;
    LayoutStore store(writeLibrary(dir, static_cast<int>(state.range(0))));
    for (auto _ : state) {
        store.save();
        while (store.isEncoding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.SetComplexityN(state.range(0));
}

// A library of 25,500 layouts of five zones (about 25 MB, the most an exchange file brings in)
// saved after a rename while a 1 ms timer ticks on the store's thread, until the file holds it.
// `longest_gap_ms`: the longest the thread went without a tick (goal: under 100 ms, so the window
// answers throughout); `bare_ms`: writing out the same library and its file on the thread at once,
// as a save without the worker holds it; `ratio`: the two against each other.
void BM_LargeLibrarySaveLeavesTheThreadFree(benchmark::State &state)
{
    QTemporaryDir dir;
    QList<Layout> layouts;
    for (int i = 0; i < 25500; ++i) {
        QList<Zone> zones = LayoutTemplates::columns(4);
        zones += LayoutTemplates::rows(1);
        layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Layout %1").arg(i % 100), zones, false});
    }
    LayoutStore store(dir.filePath(QStringLiteral("Paneloom/library.json")));
    store.setLayouts(layouts);
    store.save();
    while (store.isEncoding())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    std::vector<double> gaps, bare;
    int round = 0;
    for (auto _ : state) {
        layouts.first().name = QStringLiteral("Renamed %1").arg(round++);
        store.setLayouts(layouts);
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start();
        store.save();
        while (store.isEncoding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longest = std::max(longest, clock.nsecsElapsed() - last);
        tick.stop();
        gaps.push_back(double(longest) / 1e6);

        clock.start();
        const QByteArray bytes = StoreFile::encoded(QJsonDocument(*store.library().encoded({}, nullptr)));
        const bool written = !AtomicFile::write(dir.filePath(QStringLiteral("bare.json")), bytes);
        bare.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!written) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    std::sort(gaps.begin(), gaps.end());
    std::sort(bare.begin(), bare.end());
    state.counters["longest_gap_ms"] = gaps[gaps.size() / 2];
    state.counters["bare_ms"] = bare[bare.size() / 2];
    state.counters["ratio"] = gaps[gaps.size() / 2] / bare[bare.size() / 2];
}
BENCHMARK(BM_LargeLibrarySaveLeavesTheThreadFree)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ScenesLoad(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeScenes(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SessionStore store(path);
        benchmark::DoNotOptimize(store.sessions().size());
    }
    state.SetComplexityN(state.range(0));
}

void BM_ScenesSave(benchmark::State &state)
{
    QTemporaryDir dir;
    SessionStore store(writeScenes(dir, static_cast<int>(state.range(0))));
    for (auto _ : state)
        store.save();
    state.SetComplexityN(state.range(0));
}

} // namespace

namespace {

// Each size twice the one before, so the fitted complexity shows how the cost grows.
void layoutCounts(benchmark::internal::Benchmark *b)
{
    b->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void sceneCounts(benchmark::internal::Benchmark *b)
{
    b->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

} // namespace

BENCHMARK(BM_LibraryLoad)->Apply(layoutCounts);
BENCHMARK(BM_LibrarySave)->Apply(layoutCounts);
BENCHMARK(BM_ScenesLoad)->Apply(sceneCounts);
BENCHMARK(BM_ScenesSave)->Apply(sceneCounts);

int main(int argc, char **argv)
{
    return runEventLoopBenchmarks(argc, argv);
}
