// Typing a layout's name on the Layouts page over a library of 1,000 layouts of 12 zones. Each
// sample is one keystroke in the header's name field, from the key event to an idle event loop
// (the store updated, every view of the page redrawn and flushed). The baseline, measured in the
// same run, is one LayoutStore::save() of the same library: the cost a keystroke would carry if
// it saved. The counters give the keystroke's median and mean in milliseconds and as ratios to
// the save's.
#include "Display/DisplayManager.h"
#include "Editor/LayoutDetailHeader.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutEditorView.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "support/LayoutLibrary.h"
#include "support/OffscreenMain.h"
#include "support/Samples.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int layoutCount = 1000;

MedianMean saveBaseline;

void report(benchmark::State &state, const MedianMean &t)
{
    state.counters["median_ms"] = t.median;
    state.counters["mean_ms"] = t.mean;
    if (saveBaseline.mean > 0) {
        state.counters["median_ratio"] = t.median / saveBaseline.median;
        state.counters["mean_ratio"] = t.mean / saveBaseline.mean;
    }
}

void BM_Baseline_LibrarySave(benchmark::State &state)
{
    saveBaseline = medianMean(timeLibrarySaves(state, layoutCount));
    report(state, saveBaseline);
}
BENCHMARK(BM_Baseline_LibrarySave)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_NameKeystroke(benchmark::State &state)
{
    QTemporaryDir dir;
    FakeScheduler scheduler;
    SimPlatform sim(scheduler);
    sim.addScreen(QRectF(0, 0, 1920, 1080), std::nullopt, QStringLiteral("Bench"));
    LayoutStore store(dir.filePath(QStringLiteral("library.json")));
    store.setLayouts(largeLibrary(layoutCount));
    store.save();
    DisplayManager displays(sim.displays());
    LayoutEditorView page(store, displays, scheduler, LayoutEditorView::PreviewLayout{});
    page.state().setSelectedLayoutID(store.layouts()[layoutCount / 2].id);
    page.resize(1400, 900);
    page.show();
    QApplication::setActiveWindow(&page);
    QApplication::processEvents();
    QLineEdit *name = page.header()->nameField();
    name->setFocus();
    name->end(false);
    QApplication::processEvents();
    int saves = 0;
    QObject::connect(&store, &LayoutStore::saved, &store, [&saves] { ++saves; });

    std::vector<double> ms;
    QElapsedTimer timer;
    int n = 0;
    for (auto _ : state) {
        // Letters and backspaces in turn, so the name keeps its length.
        const bool letter = n++ % 2 == 0;
        const int key = letter ? Qt::Key_A : Qt::Key_Backspace;
        const QString text = letter ? QStringLiteral("a") : QString();
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(name, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(name, &release);
        QApplication::processEvents();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    if (saves != 0)
        state.SkipWithError("a keystroke saved the library");
    if (!page.state().savePending())
        state.SkipWithError("the keystrokes left no save pending");
    report(state, medianMean(ms));
}
BENCHMARK(BM_NameKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
