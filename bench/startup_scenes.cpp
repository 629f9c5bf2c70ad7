// Start-up of the built program with a large scenes file: the processor time the program has
// used when its main window first shows, with 100,000 scenes (a scenes file of about 28 MB, one
// scene in ten with a captured window) against the same start with no scenes file, measured in
// the same run on a private X session (Xvfb and openbox). The processor time counts every thread
// of the program, in nanoseconds; the wall time from the start to the window is a counter beside
// it. Counter `ratio` on the large start: its median against the bare start's (goal: close to 1,
// as the scenes are read once the window has been painted).
#include "Models/WindowSession.h"
#include "Persistence/SessionStore.h"
#include "support/ChildProcess.h"
#include "support/ManyScenes.h"
#include "support/ProcessorTime.h"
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

// Whether a shown client window of the window manager's is titled "Paneloom".
bool mainWindowShown(xcb_connection_t *c, xcb_window_t root, xcb_atom_t clientList)
{
    auto *list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (!list)
        return false;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(list));
    const int count = xcb_get_property_value_length(list) / 4;
    bool shown = false;
    for (int i = 0; i < count && !shown; ++i) {
        auto *name = xcb_get_property_reply(
            c, xcb_get_property(c, 0, ids[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        auto *attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, ids[i]), nullptr);
        shown = name && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && xcb_get_property_value_length(name) == 8
            && std::memcmp(xcb_get_property_value(name), "Paneloom", 8) == 0;
        std::free(name);
        std::free(attributes);
    }
    std::free(list);
    return shown;
}

// One start of the program in a fresh home holding `scenes` (none: no scenes file): the processor
// time and the wall time until its main window shows.
std::optional<std::pair<double, double>> startOnce(const std::optional<QString> &scenes, QString *error)
{
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(home.path()).mkpath(QStringLiteral(".config/Paneloom"));
    QDir(home.path()).mkpath(QStringLiteral(".local/share/Paneloom"));
    QFile defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
    if (!defaults.open(QIODevice::WriteOnly) || defaults.write(R"({"hasSeenFirstRunTour": true})") <= 0) {
        *error = QStringLiteral("cannot write the settings");
        return std::nullopt;
    }
    defaults.close();
    if (scenes && !QFile::copy(*scenes, home.filePath(QStringLiteral(".local/share/Paneloom/sessions.json")))) {
        *error = QStringLiteral("cannot copy the scenes file");
        return std::nullopt;
    }
    QStringList environment;
    for (const QString &entry : session->environment()) {
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        if (key != QLatin1String("HOME") && !key.startsWith(QLatin1String("XDG_")))
            environment << entry;
    }
    environment << QStringLiteral("HOME=") + home.path() << QStringLiteral("XDG_RUNTIME_DIR=") + home.filePath("run")
                << QStringLiteral("QT_QPA_PLATFORM=xcb");

    xcb_connection_t *c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 16, "_NET_CLIENT_LIST"), nullptr);
    const xcb_atom_t clientList = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);

    ChildProcess::Options options;
    options.environment = environment;
    const Clock::time_point started = Clock::now();
    std::unique_ptr<ChildProcess> program
        = ChildProcess::start({QStringLiteral(PANELOOM_EXECUTABLE)}, options, error);
    std::optional<std::pair<double, double>> result;
    if (program) {
        const Clock::time_point giveUp = started + std::chrono::seconds(120);
        while (Clock::now() < giveUp && program->isRunning() && !mainWindowShown(c, root, clientList))
            QThread::usleep(500);
        const std::chrono::nanoseconds cpu = processorTime(program->pid());
        const Clock::duration wall = Clock::now() - started;
        if (Clock::now() >= giveUp || !program->isRunning())
            *error = QStringLiteral("the main window never showed");
        else
            result = std::make_pair(std::chrono::duration<double>(cpu).count(), std::chrono::duration<double>(wall).count());
        program->stop(std::chrono::seconds(30));
    }
    xcb_disconnect(c);
    return result;
}

void startUp(benchmark::State &state, const std::optional<QString> &scenes)
{
    std::vector<double> cpu, wall;
    for (auto _ : state) {
        QString error;
        const auto measured = startOnce(scenes, &error);
        if (!measured) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(measured->first);
        cpu.push_back(measured->first);
        wall.push_back(measured->second);
    }
    state.counters["cpu_ms"] = median(cpu) * 1000;
    state.counters["wall_ms"] = median(wall) * 1000;
    if (!scenes)
        bareMedianSeconds = median(cpu);
    else if (bareMedianSeconds > 0)
        state.counters["ratio"] = median(cpu) / bareMedianSeconds;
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
