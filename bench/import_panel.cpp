// Importing a layout exchange file through the real program's import panel, on a private X
// session (Xvfb and openbox): 1,000 layouts of 12 zones (about 5.3 MB), and 25,500 layouts of 5
// zones (about 60 MB, just under the bound of a file the program reads). From the press of the
// panel's Return to library.json holding the new layouts, the main window is pinged (the window
// manager's _NET_WM_PING, answered by the program's main loop), one ping after another's answer.
//
// Counters: `longest_ping_ms`, the longest a ping waited (goal: 100 ms or less, the window
// answers while the file is read and checked on a worker); `cpu_s`, the processor time of every
// thread of the program over the import; `jq_cpu_s`, the processor time of `jq -S . file`, which
// parses the file and writes it back out with sorted keys, in the same run; `ratio`, the two
// against each other (goal: 1.5 or less).
#include "Editor/LayoutBundle.h"
#include "Models/LayoutTemplates.h"
#include "support/ChildProcess.h"
#include "support/ProcessorTime.h"
#include "support/ProgramHome.h"
#include "support/ProgramWindow.h"
#include "support/WindowPing.h"
#include "support/XSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

XSession *session = nullptr;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QByteArray exchangeFile(int layouts, int zoneCount)
{
    LayoutBundle bundle;
    for (int i = 0; i < layouts; ++i) {
        QList<Zone> zones = LayoutTemplates::columns(4);
        zones += LayoutTemplates::columns(4);
        zones += LayoutTemplates::rows(4);
        zones.resize(zoneCount);
        bundle.layouts.append(Layout{QUuid::createUuid(), QStringLiteral("Layout %1").arg(i % 100), zones, true});
    }
    return bundle.encoded().value();
}

bool tool(const QStringList &argv)
{
    return session->run(argv).exitCode == 0;
}

bool panelShown()
{
    return !session
                ->run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^Import Layouts$")})
                .out.trimmed()
                .isEmpty();
}

// The processor time of the children this process has waited for so far.
double childrenSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Import
{
    double cpuSeconds = 0;
    double wallSeconds = 0;
    double longestPingSeconds = 0;
};

// One import of `file` into a fresh home's default library through the panel.
std::optional<Import> importOnce(const QString &file, qsizetype layouts, QString *error)
{
    QTemporaryDir home;
    const std::optional<QStringList> environment = programHome(home, *session, error);
    if (!environment)
        return std::nullopt;
    const QString library = home.filePath(QStringLiteral(".local/share/Paneloom/library.json"));

    xcb_connection_t *c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    ChildProcess::Options options;
    options.environment = *environment;
    std::unique_ptr<ChildProcess> program = ChildProcess::start({QStringLiteral(PANELOOM_EXECUTABLE)}, options, error);
    std::optional<Import> result;
    const auto done = [&] {
        xcb_disconnect(c);
        if (program)
            program->stop(std::chrono::seconds(30));
        return result;
    };
    if (!program)
        return done();
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(120);
    xcb_window_t window = XCB_WINDOW_NONE;
    while (Clock::now() < giveUp && program->isRunning() && !(window = shownMainWindow(c, root, clientList)))
        QThread::usleep(500);
    if (!window) {
        *error = QStringLiteral("the main window never showed");
        return done();
    }
    // Settled: the library written, the scenes read.
    QThread::sleep(2);
    const QString id = QString::number(window);
    if (!tool({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"), id})
        || !tool({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+shift+i")})) {
        *error = QStringLiteral("xdotool failed");
        return done();
    }
    while (Clock::now() < giveUp && !panelShown())
        QThread::msleep(50);
    QThread::msleep(500);
    if (!tool({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+a")})
        || !tool({QStringLiteral("xdotool"), QStringLiteral("type"), file})) {
        *error = QStringLiteral("cannot type the file's path");
        return done();
    }
    QThread::msleep(500);
    const qint64 sizeBefore = QFileInfo(library).size();
    const std::chrono::nanoseconds cpuBefore = processorTime(program->pid());
    const Clock::time_point started = Clock::now();
    // Return closes the completion list first when it shows, then opens the file.
    tool({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(300);
    if (panelShown())
        tool({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("Return")});
    WindowPing ping(session->display());
    const auto longest = ping.longestWaitWhile(window, [&] {
        const QFileInfo now(library);
        return Clock::now() < started + std::chrono::seconds(300) && now.size() == sizeBefore;
    });
    const Clock::duration wall = Clock::now() - started;
    const std::chrono::nanoseconds cpu = processorTime(program->pid()) - cpuBefore;
    QFile written(library);
    const qsizetype stored = written.open(QIODevice::ReadOnly)
        ? QJsonDocument::fromJson(written.readAll()).object().value(QStringLiteral("layouts")).toArray().size()
        : 0;
    if (!longest)
        *error = QStringLiteral("the main window stopped answering pings");
    else if (stored != 4 + layouts)
        *error = QStringLiteral("the library holds %1 layouts, not %2").arg(stored).arg(4 + layouts);
    else
        result = Import{std::chrono::duration<double>(cpu).count(), std::chrono::duration<double>(wall).count(),
            std::chrono::duration<double>(*longest).count()};
    return done();
}

void BM_ImportThroughThePanelVersusJq(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Layouts.json"));
    const QByteArray bytes = exchangeFile(int(state.range(0)), int(state.range(1)));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the exchange file");
            return;
        }
    }
    std::vector<double> cpu, wall, ping, jq;
    for (auto _ : state) {
        QString error;
        const std::optional<Import> measured = importOnce(file, state.range(0), &error);
        if (!measured) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(measured->cpuSeconds);
        cpu.push_back(measured->cpuSeconds);
        wall.push_back(measured->wallSeconds);
        ping.push_back(measured->longestPingSeconds);

        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        const double before = childrenSeconds();
        process.start(QStringLiteral("jq"), {QStringLiteral("-S"), QStringLiteral("."), file});
        if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            state.SkipWithError("jq did not run (install jq)");
            return;
        }
        jq.push_back(childrenSeconds() - before);
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    state.counters["cpu_s"] = median(cpu);
    state.counters["wall_s"] = median(wall);
    state.counters["longest_ping_ms"] = median(ping) * 1000;
    state.counters["jq_cpu_s"] = median(jq);
    state.counters["ratio"] = median(cpu) / median(jq);
}
BENCHMARK(BM_ImportThroughThePanelVersusJq)
    ->Args({1000, 12})
    ->Args({25500, 5})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    XSession x;
    if (!x.start()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(x.errorString()));
        return 1;
    }
    session = &x;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session = nullptr;
    return 0;
}
