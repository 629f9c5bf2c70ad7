// Start-up of the built program with a large scenes file: the processor time the program has
// used when its main window first shows, with 100,000 scenes (a scenes file of about 28 MB, one
// scene in ten with a captured window) against the same start with no scenes file, measured in
// the same run on a private X session (Xvfb and openbox). The processor time counts every thread
// of the program, in nanoseconds; the wall time from the start to the window is a counter beside
// it. Counter `ratio` on the large start: its median against the bare start's (goal: close to 1,
// as the scenes are read once the window has been painted).
//
// Once the window shows, the benchmark pings it (the window manager's _NET_WM_PING, answered by
// the program's main loop) for a few seconds, one ping after another's answer: `longest_stall_ms`
// is the longest a ping waited, the longest the loop was busy while the scenes were read
// (goal: 50 ms or less), and `stall_over_bare` that against the bare start's.
#include "Models/WindowSession.h"
#include "Persistence/SessionStore.h"
#include "support/ChildProcess.h"
#include "support/ManyScenes.h"
#include "support/ProcessorTime.h"
#include "support/ProgramHome.h"
#include "support/ProgramWindow.h"
#include "support/WindowPing.h"
#include "support/XSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

XSession *session = nullptr;
QTemporaryDir *files = nullptr;
double bareMedianSeconds = 0;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A scenes file of `count` scenes, written by the store itself; made once per run.
QString scenesFile(int count)
{
    const QString path = files->filePath(QStringLiteral("scenes-%1.json").arg(count));
    if (QFile::exists(path))
        return path;
    const QList<WindowSession> scenes = manyScenes(count);
    SessionStore store(path);
    store.setSessions(scenes);
    store.save();
    return path;
}

struct Start
{
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double longestStallSeconds = 0;
};

// One start of the program in a fresh home holding `scenes` (none: no scenes file): the processor
// time and the wall time until its main window shows, and the longest the window then waited to
// answer a ping.
std::optional<Start> startOnce(const std::optional<QString> &scenes, QString *error)
{
    QTemporaryDir home;
    const std::optional<QStringList> environment = programHome(home, *session, error);
    if (!environment)
        return std::nullopt;
    if (scenes && !QFile::copy(*scenes, home.filePath(QStringLiteral(".local/share/Paneloom/sessions.json")))) {
        *error = QStringLiteral("cannot copy the scenes file");
        return std::nullopt;
    }

    xcb_connection_t *c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");

    ChildProcess::Options options;
    options.environment = *environment;
    const Clock::time_point started = Clock::now();
    std::unique_ptr<ChildProcess> program
        = ChildProcess::start({QStringLiteral(PANELOOM_EXECUTABLE)}, options, error);
    std::optional<Start> result;
    if (program) {
        const Clock::time_point giveUp = started + std::chrono::seconds(120);
        xcb_window_t window = XCB_WINDOW_NONE;
        while (Clock::now() < giveUp && program->isRunning() && !(window = shownMainWindow(c, root, clientList)))
            QThread::usleep(500);
        const std::chrono::nanoseconds cpu = processorTime(program->pid());
        const Clock::duration wall = Clock::now() - started;
        if (!window || !program->isRunning())
            *error = QStringLiteral("the main window never showed");
        else if (const auto stall = WindowPing(session->display()).longestWait(window, std::chrono::seconds(8));
                 !stall)
            *error = QStringLiteral("the main window stopped answering pings");
        else
            result = Start{std::chrono::duration<double>(cpu).count(), std::chrono::duration<double>(wall).count(),
                std::chrono::duration<double>(*stall).count()};
        program->stop(std::chrono::seconds(30));
    }
    xcb_disconnect(c);
    return result;
}

double bareMedianStallSeconds = 0;

void startUp(benchmark::State &state, const std::optional<QString> &scenes)
{
    std::vector<double> cpu, wall, stall;
    for (auto _ : state) {
        QString error;
        const auto measured = startOnce(scenes, &error);
        if (!measured) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(measured->cpuSeconds);
        cpu.push_back(measured->cpuSeconds);
        wall.push_back(measured->wallSeconds);
        stall.push_back(measured->longestStallSeconds);
    }
    state.counters["cpu_ms"] = median(cpu) * 1000;
    state.counters["wall_ms"] = median(wall) * 1000;
    state.counters["longest_stall_ms"] = median(stall) * 1000;
    if (!scenes) {
        bareMedianSeconds = median(cpu);
        bareMedianStallSeconds = median(stall);
    } else {
        if (bareMedianSeconds > 0)
            state.counters["ratio"] = median(cpu) / bareMedianSeconds;
        if (bareMedianStallSeconds > 0)
            state.counters["stall_over_bare"] = median(stall) / bareMedianStallSeconds;
    }
}

void BM_Baseline_StartWithoutScenes(benchmark::State &state)
{
    startUp(state, std::nullopt);
}

void BM_StartWith100000Scenes(benchmark::State &state)
{
    startUp(state, scenesFile(100000));
}

} // namespace

BENCHMARK(BM_Baseline_StartWithoutScenes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_StartWith100000Scenes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    XSession x;
    if (!x.start()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(x.errorString()));
        return 1;
    }
    QTemporaryDir temporary;
    session = &x;
    files = &temporary;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session = nullptr;
    files = nullptr;
    x.stop();
    return 0;
}
