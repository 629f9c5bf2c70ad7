// Dragging a zone on the Layouts page: the whole page (list, canvas) over a library of 1,000
// layouts, the selected one with 24 zones, the canvas 1920 × 1080. Each sample is one pointer
// move through snap candidates plus the repaint it causes, flushed to the offscreen backing
// store. The baseline, measured in the same run, is a bare 1920 × 1080 widget that fills its
// background and the 24 rectangles, updated and flushed the same way. The counters give the
// 50th and 95th percentiles in milliseconds and as ratios to the baseline.
#include "Display/DisplayManager.h"
#include "Editor/LayoutCanvas.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutEditorView.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "support/OffscreenMain.h"
#include "support/BareCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int moves = 240;
constexpr QSize canvasSize(1920, 1080);

Layout zones24(const QString &name)
{
    Layout l{QUuid::createUuid(), name, {}, false};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c)
            l.zones.append(Zone{QUuid::createUuid(), QRectF(c / 6.0, r / 4.0, 1 / 6.0, 1 / 4.0), std::nullopt});
    }
    return l;
}

struct Percentiles
{
    double p50 = 0;
    double p95 = 0;
};

Percentiles percentiles(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * (ms.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.95)};
}

Percentiles baseline;

// The page in a window, the canvas at 1920 × 1080.
struct Page
{
    Page()
        : sim(scheduler)
    {
        sim.addScreen(QRectF(0, 0, 1920, 1080), std::nullopt, QStringLiteral("Bench"));
        store = std::make_unique<LayoutStore>(dir.path() + QStringLiteral("/library.json"));
        QList<Layout> layouts;
        layouts.append(zones24(QStringLiteral("Twenty-four")));
        for (int i = 1; i < 1000; ++i)
            layouts.append(zones24(QStringLiteral("Layout %1").arg(i)));
        store->setLayouts(layouts);
        store->save();
        displays = std::make_unique<DisplayManager>(sim.displays());
        view = std::make_unique<LayoutEditorView>(*store, *displays, scheduler, LayoutEditorView::PreviewLayout{});
        view->state().setSelectedLayoutID(layouts.first().id);
        view->resize(2400, 1200);
        view->show();
        QApplication::processEvents();
        // Grow the page until the canvas's card area is exactly 1920 × 1080.
        const QSize extra = canvasSize - view->canvas()->canvasArea().size().toSize();
        view->resize(view->size() + extra);
        QApplication::processEvents();
        canvas = view->canvas();
        if (canvas->canvasArea().size().toSize() != canvasSize)
            qFatal("the canvas is not 1920 × 1080");
    }

    void send(QEvent::Type type, const QPointF &p, Qt::MouseButtons held)
    {
        QMouseEvent event(type, p, canvas->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    QTemporaryDir dir;
    FakeScheduler scheduler;
    SimPlatform sim;
    std::unique_ptr<LayoutStore> store;
    std::unique_ptr<DisplayManager> displays;
    std::unique_ptr<LayoutEditorView> view;
    LayoutCanvas *canvas = nullptr;
};

// One drag of `moves` pointer moves, starting at `from`, sweeping right and down through the
// zone edges and the display's centre; each move is timed with the repaint it causes.
std::vector<double> dragSamples(Page &page, const QPointF &from)
{
    std::vector<double> ms;
    ms.reserve(moves);
    const QList<Layout> before = page.store->layouts();
    page.send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    QElapsedTimer timer;
    for (int i = 1; i <= moves; ++i) {
        const QPointF p = from + QPointF(i * 3.0, i * 1.5);
        timer.start();
        page.send(QEvent::MouseMove, p, Qt::LeftButton);
        QApplication::processEvents(); // the update request: paint and flush
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    page.send(QEvent::MouseButtonRelease, from + QPointF(moves * 3.0, moves * 1.5), Qt::NoButton);
    QApplication::processEvents();
    if (page.store->layouts() == before)
        ms.clear(); // the drag missed its zone: no samples
    return ms;
}

void report(benchmark::State &state, const std::vector<double> &ms)
{
    if (ms.empty()) {
        state.SkipWithError("the drag changed nothing");
        return;
    }
    const Percentiles p = percentiles(ms);
    state.counters["p50_ms"] = p.p50;
    state.counters["p95_ms"] = p.p95;
    if (baseline.p50 > 0) {
        state.counters["p50_ratio"] = p.p50 / baseline.p50;
        state.counters["p95_ratio"] = p.p95 / baseline.p95;
    }
}

void BM_Baseline_BareFill(benchmark::State &state)
{
    BareCanvas bare(zones24(QStringLiteral("Bare")));
    bare.resize(canvasSize);
    bare.show();
    QApplication::processEvents();
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        bare.drawFrames(moves, ms);
    }
    baseline = percentiles(ms);
    report(state, ms);
}
BENCHMARK(BM_Baseline_BareFill)->Unit(benchmark::kMillisecond)->Iterations(3);

// Drags from `from` in every iteration and undoes the drag outside the timed part, so that each
// drag starts from the same layout.
void dragAndUndo(benchmark::State &state, Page &page, const QPointF &from)
{
    std::vector<double> ms;
    for (auto _ : state) {
        ms = dragSamples(page, from);
        state.PauseTiming();
        page.view->state().performUndo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, ms);
}

void BM_MoveZone(benchmark::State &state)
{
    Page page;
    const QRectF card = page.canvas->canvasRect();
    // The zone in row 2, column 2, grabbed at its centre.
    const QPointF from(card.x() + card.width() * (1.5 / 6), card.y() + card.height() * (1.5 / 4));
    dragAndUndo(state, page, from);
}
BENCHMARK(BM_MoveZone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResizeZone(benchmark::State &state)
{
    Page page;
    const QRectF card = page.canvas->canvasRect();
    const Layout &layout = page.store->layouts().first();
    const Zone &zone = layout.zones[7]; // row 2, column 2
    page.view->state().setSelectedZoneID(zone.id);
    QApplication::processEvents();
    const QPointF from(card.x() + card.width() * zone.rect.right(), card.y() + card.height() * zone.rect.bottom());
    dragAndUndo(state, page, from);
}
BENCHMARK(BM_ResizeZone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
