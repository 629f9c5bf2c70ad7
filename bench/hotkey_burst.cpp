// A hot key hammered or held: 2,000 presses 5 ms apart, of one zone action and of two taking
// turns, on the simulated desktop with the fake clock, against one press of the same action (the
// bare baseline). Each round times both from the first press until nothing is left to run, and
// reads on the fake clock how long after its last press the work went on (after_last_ms: the
// pending run, the window manager applying it and the settled frame being recorded). That figure
// should stay under a second however many presses come; burst_ms / one_ms is the main thread's
// cost of the burst against a single press.
#include "Display/DisplayManager.h"
#include "Hotkeys/WindowActions.h"
#include "Models/LayoutTemplates.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/EventLoopMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int burstPresses = 2000;
constexpr auto pressInterval = 5ms;
// Longer than any burst may go on after its last press; reaching it means it never ended.
constexpr auto givingUp = 60s;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

// One screen with a two-column layout and the window actions, as the program wires them.
struct Desktop
{
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    QTemporaryDir dir;
    std::unique_ptr<LayoutStore> store;
    UserDefaults defaults{QString()};
    Preferences preferences{defaults, [](bool) {}};
    std::unique_ptr<DisplayManager> displays;
    std::unique_ptr<WindowActions> actions;

    Desktop()
    {
        sim.addScreen(QRectF(0, 0, 1920, 1080));
        store = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("Paneloom/library.json")));
        displays = std::make_unique<DisplayManager>(sim.displays());
        actions = std::make_unique<WindowActions>(*store, *displays, preferences, sim.windows(), Applications::Resolver(), sim.desktops(), scheduler);
        const Layout columns{QUuid::createUuid(), QStringLiteral("Columns"), LayoutTemplates::columns(2), false};
        store->setLayouts({columns});
        store->bind(*displays->screens().at(0).displayUUID, columns.id);
        scheduler.advance(1s);
    }
};

struct Outcome
{
    double wallMs = 0; // first press until nothing is left to run
    double afterLastMs = 0; // fake clock: last press until nothing is left to run
    int frameRequests = 0;
    bool ended = false;
};

Outcome pressAndDrain(Desktop &desktop, const QList<HotkeyAction> &keys, int presses)
{
    const WindowRef window = desktop.sim.addWindow({.pid = 100,
        .appId = QStringLiteral("org.example.App"),
        .title = QStringLiteral("w"),
        .frame = QRectF(100, 100, 800, 600)});
    desktop.scheduler.advance(1s);
    desktop.sim.clearFrameRequests();
    const std::size_t idle = desktop.scheduler.pendingCount();

    Outcome outcome;
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < presses; ++i) {
        if (i > 0)
            desktop.scheduler.advance(pressInterval);
        desktop.actions->perform(keys.at(i % keys.size()));
    }
    const Scheduler::Duration lastPress = desktop.scheduler.monotonicNow();
    while (desktop.scheduler.pendingCount() > idle && desktop.scheduler.monotonicNow() - lastPress < givingUp)
        desktop.scheduler.advance(1ms);
    outcome.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    outcome.afterLastMs = double((desktop.scheduler.monotonicNow() - lastPress).count());
    outcome.ended = desktop.scheduler.pendingCount() <= idle;
    outcome.frameRequests = desktop.sim.frameRequestCount(window);
    desktop.sim.closeWindow(window);
    desktop.scheduler.advance(1s);
    return outcome;
}

// range(0): how many actions take turns in the burst (1 or 2).
void BM_HotkeyBurst(benchmark::State &state)
{
    Desktop desktop;
    const QList<HotkeyAction> keys = state.range(0) == 1
        ? QList<HotkeyAction>{HotkeyAction::moveToZone(2)}
        : QList<HotkeyAction>{HotkeyAction::moveToZone(1), HotkeyAction::moveToZone(2)};

    std::vector<double> burst, one, burstAfterLast, oneAfterLast;
    int requests = 0;
    for (auto _ : state) {
        const Outcome single = pressAndDrain(desktop, {keys.last()}, 1);
        const Outcome many = pressAndDrain(desktop, keys, burstPresses);
        if (!single.ended || !many.ended) {
            state.SkipWithError("the presses were still being worked off a minute after the last one");
            return;
        }
        one.push_back(single.wallMs);
        oneAfterLast.push_back(single.afterLastMs);
        burst.push_back(many.wallMs);
        burstAfterLast.push_back(many.afterLastMs);
        requests = many.frameRequests;
    }
    state.counters["presses"] = burstPresses;
    state.counters["frame_requests"] = requests;
    state.counters["burst_ms"] = median(burst);
    state.counters["one_ms"] = median(one);
    state.counters["ratio"] = median(burst) / median(one);
    state.counters["after_last_ms"] = median(burstAfterLast);
    state.counters["one_after_ms"] = median(oneAfterLast);
}
BENCHMARK(BM_HotkeyBurst)->ArgName("keys")->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runEventLoopBenchmarks(argc, argv);
}
