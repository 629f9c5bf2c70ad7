// Hold-to-preview in the built program on a real X server: the first hold after a start against
// the later ones.
//
// A private session (Xvfb 1920x1080 + openbox) and the program of this build tree
// (../Paneloom.app/Paneloom), started anew for each iteration with a fresh home: the tips seen,
// hold-to-preview on with its shortest delay, snap animations off (the zones then show whole at
// once, rather than springing in for a few hundred milliseconds), everything else as a first
// start leaves it. Each
// iteration starts the program, waits until its main window shows, lets it idle for 3 s, then
// holds Shift (an XTest key press from this process) `holds` times: each hold lasts until the
// overlay's outlines reach the screen, read by a plain client as root pixels along the tiles'
// left edges, then Shift goes up and the overlay away, and the desktop rests for a second.
//
// The baseline, measured in the same session before each iteration: a plain client maps a
// screen-sized window of its own, filled beforehand, and waits for the same kind of pixel change.
// Reported: the medians of the first holds and of the later ones, in milliseconds from the key
// press (the hold delay included), their ratio, and each as a ratio to the baseline. Beside the
// wall times, the program's processor time (all its threads, from the kernel's scheduler
// statistics) from the key press until the overlay reaches the screen: a figure the machine's
// load does not inflate, as the medians of the first and of the later holds and their ratio.
// First arg 1 runs xcompmgr. Second arg 1 runs the program on two cores with a busy loop on each
// of them all along, as on a machine busy with other work: the processor time is the figure to
// read there.
#include "support/ChildProcess.h"
#include "support/ProcessorTime.h"
#include "support/Samples.h"
#include "support/ScreenTiming.h"
#include "support/XSession.h"
#include "support/XSessionMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

XSession *session = nullptr;

constexpr int holds = 5;
constexpr xcb_keysym_t shiftLeft = 0xffe1;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The keyboard and the screen as a plain client has them: XTest keys, root pixels, and a window
// of its own for the baseline.
class Desk
{
public:
    Desk()
    {
        m_c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
        m_root = screen->root;
        m_shift = keycode(setup, shiftLeft);
        m_window = xcb_generate_id(m_c);
        const std::uint32_t values[] = {0x3366CC, 1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1920, 1080, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_flush(m_c);
    }
    ~Desk() { xcb_disconnect(m_c); }

    void shift(bool down)
    {
        xcb_test_fake_input(m_c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, m_shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }
    void pointerTo(int x, int y)
    {
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, std::int16_t(x), std::int16_t(y), 0);
        xcb_flush(m_c);
    }

    std::vector<std::uint32_t> pixels(const std::vector<ScreenTiming::Point> &points)
    {
        return ScreenTiming::rootPixels(m_c, m_root, points);
    }

    // Until a pixel at `points` differs from `before`; none after `timeout`.
    std::optional<double> waitForChange(const std::vector<ScreenTiming::Point> &points,
        const std::vector<std::uint32_t> &before, Clock::time_point t0, std::chrono::milliseconds timeout)
    {
        while (Clock::now() - t0 < timeout) {
            if (pixels(points) != before)
                return msSince(t0);
            QThread::usleep(500);
        }
        return std::nullopt;
    }

    // The baseline: maps the plain window and waits for it on screen; unmaps it again.
    std::optional<double> showPlainWindow(const std::vector<ScreenTiming::Point> &points)
    {
        const std::vector<std::uint32_t> before = pixels(points);
        const auto t0 = Clock::now();
        xcb_map_window(m_c, m_window);
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_c, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(m_c);
        const auto shown = waitForChange(points, before, t0, std::chrono::seconds(5));
        xcb_unmap_window(m_c, m_window);
        xcb_flush(m_c);
        return shown;
    }

private:
    xcb_keycode_t keycode(const xcb_setup_t *setup, xcb_keysym_t wanted)
    {
        const xcb_keycode_t first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, first, count), nullptr);
        xcb_keycode_t found = 50;
        if (reply) {
            const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
            for (int i = 0; i < count * reply->keysyms_per_keycode; ++i) {
                if (syms[i] == wanted) {
                    found = xcb_keycode_t(first + i / reply->keysyms_per_keycode);
                    break;
                }
            }
            std::free(reply);
        }
        return found;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_window_t m_window;
    xcb_keycode_t m_shift = 50;
};

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// The program with a home of its own, its main window shown.
struct Program
{
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> process;
    QString error;

    // `cores`: the processors the program may run on ("0,1"); empty for any.
    bool start(const QString &cores = {})
    {
        const QString config = home.filePath(QStringLiteral(".config/Paneloom"));
        if (!QDir().mkpath(config) || !QDir().mkpath(home.filePath(QStringLiteral("run")))) {
            error = QStringLiteral("no home");
            return false;
        }
        QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile defaults(config + QStringLiteral("/com.orvaneapp.paneloom.json"));
        if (!defaults.open(QIODevice::WriteOnly)
            || defaults.write(R"({"hasSeenFirstRunTour": true, "holdToPreviewEnabled": true, "holdToPreviewDelay": 0.1, "animateSnaps": false})")
                <= 0) {
            error = QStringLiteral("no preferences");
            return false;
        }
        defaults.close();
        ChildProcess::Options options;
        for (const QString &entry : session->environment()) {
            const QString key = entry.section(QLatin1Char('='), 0, 0);
            if (key != QLatin1String("HOME") && !key.startsWith(QLatin1String("XDG_"))
                && key != QLatin1String("QT_QPA_PLATFORM") && key != QLatin1String("DBUS_SESSION_BUS_ADDRESS"))
                options.environment << entry;
        }
        options.environment << QStringLiteral("HOME=") + home.path()
                            << QStringLiteral("XDG_RUNTIME_DIR=") + home.filePath(QStringLiteral("run"))
                            << QStringLiteral("QT_QPA_PLATFORM=xcb");
        options.logFile = home.filePath(QStringLiteral("paneloom.log"));
        const QString program
            = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Paneloom.app/Paneloom"));
        QStringList command{program};
        if (!cores.isEmpty())
            command = QStringList{QStringLiteral("taskset"), QStringLiteral("-c"), cores} + command;
        process = ChildProcess::start(command, options, &error);
        if (!process)
            return false;
        const bool shown = waitFor(
            [&] {
                const XSession::ToolResult found = session->run({QStringLiteral("xdotool"), QStringLiteral("search"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("^Paneloom$")});
                return !found.out.trimmed().isEmpty();
            },
            std::chrono::seconds(30));
        if (!shown)
            error = QStringLiteral("the main window never showed");
        return shown;
    }
};

// A loop that keeps one processor busy until it is stopped.
std::unique_ptr<ChildProcess> busyLoop(int core, QString *error)
{
    ChildProcess::Options options;
    options.environment = session->environment();
    return ChildProcess::start({QStringLiteral("taskset"), QStringLiteral("-c"), QString::number(core),
                                   QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("while :; do :; done")},
        options, error);
}

void BM_HoldToPreview(benchmark::State &state)
{
    const bool loaded = state.range(1) != 0;
    std::vector<std::unique_ptr<ChildProcess>> loops;
    if (loaded) {
        for (int core : {0, 1}) {
            QString error;
            loops.push_back(busyLoop(core, &error));
            if (!loops.back()) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
    }
    std::unique_ptr<ChildProcess> compositor;
    if (state.range(0)) {
        QString error;
        compositor = startCompositor(*session, &error);
        if (!compositor) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        QThread::msleep(1000);
    }
    Desk desk;
    // The left outline of each of the three columns, and the middle of the middle one, where the
    // overlay draws in both of its forms; the pointer rests in the third column.
    const std::vector<ScreenTiming::Point> probes = {{7, 300}, {7, 700}, {647, 300}, {647, 700}, {1287, 300}, {1287, 700}};
    std::vector<double> first, later, baseline, firstCpu, laterCpu;
    for (auto _ : state) {
        if (const auto bare = desk.showPlainWindow(probes))
            baseline.push_back(*bare);
        QThread::msleep(300);
        Program program;
        if (!program.start(loaded ? QStringLiteral("0,1") : QString())) {
            state.SkipWithError(qPrintable(program.error));
            return;
        }
        desk.pointerTo(1600, 540);
        QThread::msleep(3000);
        for (int i = 0; i < holds; ++i) {
            const std::vector<std::uint32_t> before = desk.pixels(probes);
            const pid_t pid = program.process->pid();
            const std::chrono::nanoseconds cpu0 = processorTime(pid);
            const auto t0 = Clock::now();
            desk.shift(true);
            const auto shown = desk.waitForChange(probes, before, t0, std::chrono::seconds(5));
            const std::chrono::nanoseconds cpu = processorTime(pid) - cpu0;
            desk.shift(false);
            if (!shown) {
                state.SkipWithError("the overlay never showed");
                return;
            }
            (i == 0 ? first : later).push_back(*shown);
            (i == 0 ? firstCpu : laterCpu).push_back(std::chrono::duration<double, std::milli>(cpu).count());
            // Gone again, and a rest.
            waitFor([&] { return desk.pixels(probes) == before; }, std::chrono::seconds(5));
            QThread::msleep(1000);
        }
        program.process->stop(std::chrono::seconds(10));
    }
    const double firstMs = percentile(first, 0.5);
    const double laterMs = percentile(later, 0.5);
    const double bareMs = percentile(baseline, 0.5);
    state.counters["first_ms"] = firstMs;
    state.counters["first_max_ms"] = percentile(first, 1.0);
    state.counters["later_ms"] = laterMs;
    state.counters["later_max_ms"] = percentile(later, 1.0);
    state.counters["baseline_ms"] = bareMs;
    state.counters["first_over_later"] = laterMs > 0 ? firstMs / laterMs : 0;
    state.counters["first_over_baseline"] = bareMs > 0 ? firstMs / bareMs : 0;
    state.counters["later_over_baseline"] = bareMs > 0 ? laterMs / bareMs : 0;
    const double firstCpuMs = percentile(firstCpu, 0.5);
    const double laterCpuMs = percentile(laterCpu, 0.5);
    state.counters["first_cpu_ms"] = firstCpuMs;
    state.counters["first_cpu_max_ms"] = percentile(firstCpu, 1.0);
    state.counters["later_cpu_ms"] = laterCpuMs;
    state.counters["later_cpu_max_ms"] = percentile(laterCpu, 1.0);
    state.counters["first_over_later_cpu"] = laterCpuMs > 0 ? firstCpuMs / laterCpuMs : 0;
}
BENCHMARK(BM_HoldToPreview)
    ->ArgNames({"compositor", "loaded"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarksOnXSession(argc, argv, session);
}
