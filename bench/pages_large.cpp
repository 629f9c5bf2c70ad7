// Opening the settings pages and the layout list over many records: the Scenes page with 100,000
// scenes, the Apps page with 100,000 app rules, the Profiles page with 10,000 profiles, the
// Profiles page's 24 cards with 100,000 scenes in each card's scene picker, and the layout sidebar
// with 1,000 layouts, each against the same page with 100 records measured first in the same run.
// A page is built inside the settings window's scroll area at the size of its page area, shown
// and painted once; the stores are filled before the timing starts. Run with no arguments, every
// page reports its ratio.
//
// Counters, per page and record count (medians over the iterations):
// - cpu_ms: the process's processor time from building the page to its first paint;
// - rss_mb: how far the resident memory rose above where it was before the page was built (the
//   peak, reset before each iteration);
// - ratio (on the large count): cpu_ms against the same page with 100 records (goal ≤ 1.5);
// - rss_extra_mb (on the large count): rss_mb minus that of the page with 100 records (goal ≤ 50).
// The scene pickers also report, after the page is open:
// - wheel_wait_ms: the longest turn of the main loop while the wheel scrolls the page from top to
//   bottom, a click at a time (goal: no turn over 100 ms);
// - popup_wait_ms: the longest turn of the main loop to open a card's scene picker and close it;
// - wait_ratio (on the large count): the longer of the two against the same with 100 scenes.
//
// Counts can be capped for a quick run: --benchmark_filter='/100$|/1000$'.
#include "Display/DisplayManager.h"
#include "Editor/LayoutEditorState.h"
#include "Editor/LayoutSidebarView.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "Settings/AppRulesView.h"
#include "Settings/PageScrollArea.h"
#include "Settings/Preferences.h"
#include "Settings/ProfileRow.h"
#include "Settings/ProfilesView.h"
#include "Settings/SessionsView.h"
#include "Settings/UserDefaults.h"
#include "Settings/WheelPolicy.h"
#include "support/LayoutLibrary.h"
#include "support/ManyScenes.h"
#include "support/OffscreenMain.h"
#include "support/Samples.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

const QSize pageArea(1000, 700);

double processorMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A field of /proc/self/status in megabytes (VmRSS, VmHWM).
double statusMb(const std::string &field)
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field + ":") {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

// Starts the peak resident memory afresh from the current one.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The stores and the simulated desktop the pages are built over.
struct Stores
{
    Stores()
        : sim(scheduler)
    {
        sim.addScreen(QRectF(0, 0, 1920, 1080), std::nullopt, QStringLiteral("DP-1"));
        store = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("library.json")));
        sessions = std::make_unique<SessionStore>(dir.filePath(QStringLiteral("sessions.json")));
        displays = std::make_unique<DisplayManager>(sim.displays());
        store->setLayouts(largeLibrary(3));
    }

    QTemporaryDir dir;
    FakeScheduler scheduler;
    SimPlatform sim;
    UserDefaults defaults{QString()};
    Preferences preferences{defaults};
    std::unique_ptr<LayoutStore> store;
    std::unique_ptr<SessionStore> sessions;
    std::unique_ptr<DisplayManager> displays;
};

void fillScenes(Stores &s, int count)
{
    const QList<WindowSession> scenes = manyScenes(count);
    s.sessions->setSessions(scenes);
}

void fillRules(Stores &s, int count)
{
    QList<AppRule> rules;
    rules.reserve(count);
    for (int i = 0; i < count; ++i) {
        rules.append(AppRule{QUuid::createUuid(), QStringLiteral("org.example.App%1").arg(i),
            QStringLiteral("App %1").arg(i), i % 2 == 0, std::nullopt});
    }
    s.store->setAppRules(rules);
}

void fillProfiles(Stores &s, int count)
{
    QList<DisplayProfile> profiles;
    profiles.reserve(count);
    for (int i = 0; i < count; ++i)
        profiles.append(DisplayProfile{QUuid::createUuid(), QStringLiteral("Profile %1").arg(i), {}, std::nullopt});
    s.store->setProfiles(profiles);
}

void fillLayouts(Stores &s, int count)
{
    s.store->setLayouts(largeLibrary(count));
}

// 24 profiles, the number of display set-ups a busy user keeps, over the scenes of the count.
void fillProfilesAndScenes(Stores &s, int count)
{
    fillProfiles(s, 24);
    fillScenes(s, count);
}

struct Figures
{
    double cpuMs = 0;
    double rssMb = 0;
    double waitMs = 0;
};

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How long one turn of the main loop takes that starts with `act`.
double turnMs(const std::function<void()> &act)
{
    const double start = wallMs();
    act();
    QCoreApplication::processEvents();
    return wallMs() - start;
}

// The longest turn while the wheel scrolls the page a click at a time from its top to its end.
double wheelWaitMs(PageScrollArea &area)
{
    double longest = 0;
    QScrollBar *bar = area.verticalScrollBar();
    QWidget *viewport = area.viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    for (int click = 0; click < 400 && bar->value() < bar->maximum(); ++click) {
        longest = std::max(longest, turnMs([&] {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport->childAt(at.toPoint()) ? viewport->childAt(at.toPoint()) : viewport,
                &wheel);
        }));
    }
    return longest;
}

// The longest turn to open the scene picker of each card made, and close it again.
double popupWaitMs(QWidget &page)
{
    double longest = 0;
    for (QComboBox *picker : page.findChildren<QComboBox *>(QStringLiteral("session"))) {
        if (!picker->isVisible())
            continue;
        longest = std::max(longest, turnMs([picker] { picker->showPopup(); }));
        longest = std::max(longest, turnMs([picker] { picker->hidePopup(); }));
    }
    return longest;
}

// The page with 100 records, by page name.
std::map<std::string, Figures> &baselines()
{
    static std::map<std::string, Figures> figures;
    return figures;
}

// What a page is timed on once it is open, in the iteration's page area; none: nothing.
using AfterOpen = std::function<void(PageScrollArea &area, QWidget &page)>;

void measure(benchmark::State &state, const std::string &page, const std::function<void(Stores &, int)> &fill,
    const std::function<QWidget *(Stores &)> &make, const AfterOpen &afterOpen = {})
{
    const int count = int(state.range(0));
    Stores stores;
    fill(stores, count);
    std::vector<double> cpu, rss;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        resetPeak();
        const double rssBefore = statusMb("VmRSS");
        const double cpuBefore = processorMs();
        {
            PageScrollArea area;
            area.setWidgetResizable(true);
            area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            QWidget *content = make(stores);
            area.setWidget(content);
            area.resize(pageArea);
            area.show();
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(area.grab());
            cpu.push_back(processorMs() - cpuBefore);
            if (afterOpen)
                afterOpen(area, *content);
            rss.push_back(statusMb("VmHWM") - rssBefore);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const Figures figures{medianMean(cpu).median, medianMean(rss).median};
    state.counters["cpu_ms"] = figures.cpuMs;
    state.counters["rss_mb"] = figures.rssMb;
    if (count == 100) {
        baselines()[page] = figures;
    } else if (const auto base = baselines().find(page); base != baselines().end() && base->second.cpuMs > 0) {
        state.counters["ratio"] = figures.cpuMs / base->second.cpuMs;
        state.counters["rss_extra_mb"] = figures.rssMb - base->second.rssMb;
    }
}

void BM_ScenesPage(benchmark::State &state)
{
    measure(state, "scenes", fillScenes, [](Stores &s) -> QWidget * {
        return new SessionsView(*s.sessions, [](const QString &) {}, [](const WindowSession &) {});
    });
}
BENCHMARK(BM_ScenesPage)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AppsPage(benchmark::State &state)
{
    measure(state, "apps", fillRules,
        [](Stores &s) -> QWidget * { return new AppRulesView(*s.store, *s.displays, s.sim.windows(), {}); });
}
BENCHMARK(BM_AppsPage)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProfilesPage(benchmark::State &state)
{
    measure(state, "profiles", fillProfiles, [](Stores &s) -> QWidget * {
        return new ProfilesView(*s.store, *s.displays, s.preferences, *s.sessions);
    });
}
BENCHMARK(BM_ProfilesPage)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The Profiles page with 24 cards, each with a scene picker over all the scenes: opened, scrolled
// through by the wheel and each picker opened. The memory counts all of it.
void BM_ProfileScenePickers(benchmark::State &state)
{
    // As in the program: the wheel over a picker scrolls the page.
    WheelPolicy::install();
    std::vector<double> wheel, popup;
    measure(
        state, "scene pickers", fillProfilesAndScenes,
        [](Stores &s) -> QWidget * { return new ProfilesView(*s.store, *s.displays, s.preferences, *s.sessions); },
        [&](PageScrollArea &area, QWidget &page) {
            double longestPopup = popupWaitMs(page);
            wheel.push_back(wheelWaitMs(area));
            longestPopup = std::max(longestPopup, popupWaitMs(page));
            popup.push_back(longestPopup);
        });
    const double wheelMs = medianMean(wheel).median;
    const double popupMs = medianMean(popup).median;
    state.counters["wheel_wait_ms"] = wheelMs;
    state.counters["popup_wait_ms"] = popupMs;
    const double waitMs = std::max(wheelMs, popupMs);
    state.counters["wait_ms"] = waitMs;
    if (state.range(0) == 100) {
        baselines()["scene pickers"].waitMs = waitMs;
    } else if (const auto base = baselines().find("scene pickers"); base != baselines().end() && base->second.waitMs > 0) {
        state.counters["wait_ratio"] = waitMs / base->second.waitMs;
    }
}
BENCHMARK(BM_ProfileScenePickers)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The layout list column with its editor state, which the page builds around it.
class SidebarHost : public QWidget
{
public:
    explicit SidebarHost(Stores &s)
        : m_state(*s.store, *s.displays, s.scheduler)
        , m_sidebar(m_state, this)
    {
        setMinimumHeight(pageArea.height());
        m_sidebar.resize(280, pageArea.height());
    }

private:
    LayoutEditorState m_state;
    LayoutSidebarView m_sidebar;
};

void BM_LayoutSidebar(benchmark::State &state)
{
    measure(state, "sidebar", fillLayouts, [](Stores &s) -> QWidget * { return new SidebarHost(s); });
}
BENCHMARK(BM_LayoutSidebar)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runOffscreenBenchmarks(argc, argv);
}
