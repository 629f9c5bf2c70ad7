// The zone overlay on a real X server: from a hover change to the pixel on screen, and what the
// pointer monitor costs while nobody holds a button.
//
// A private X session (Xvfb 1920x1080 + openbox) and this process as the program: the X11
// platform, the overlay controller and its panels on Qt's xcb platform.
//
// BM_HoverToPixel/<compositor>: the overlay shows three columns; the pointer alternates between
// zone 1 and zone 2 through updateHover(), 100 times. Each change ends when an observer
// connection reads the new zone's centre-top pixel as hovered (different from before). The
// baseline, interleaved: a plain client puts a whole 1920x1080 frame into a window of its own and
// the observer waits for the same kind of pixel change. Reported: p50 of both and the ratio.
// Arg 1 runs xcompmgr.
//
// BM_IdleMotionCost: 5 s of pointer motion at 350 moves per second (XTest from a child
// process) while the monitor runs with no button down, and the same with motion wanted; the
// process's CPU time over the wall time, in percent.
#include "App/DesktopMotion.h"
#include "Display/DisplayManager.h"
#include "Models/Layout.h"
#include "Overlay/ZoneOverlayController.h"
#include "Overlay/ZoneOverlayPanel.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11FloatingPanels.h"
#include "Platform/X11/X11Platform.h"
#include "Platform/X11/X11PointerMonitor.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/ProgramParts.h"
#include "support/ChildProcess.h"
#include "support/Samples.h"
#include "support/ScreenTiming.h"
#include "support/XSession.h"
#include "support/XSessionMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

XSession *session = nullptr;

// A second client: reads pixels off the screen, and draws the baseline's frames.
class Observer
{
public:
    Observer()
    {
        m_c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;
        m_window = xcb_generate_id(m_c);
        const std::uint32_t values[] = {1};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1920, 1080, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, values);
        m_gc = xcb_generate_id(m_c);
        xcb_create_gc(m_c, m_gc, m_window, 0, nullptr);
        m_depth = screen->root_depth;
    }
    ~Observer() { xcb_disconnect(m_c); }

    std::uint32_t pixel(int x, int y) { return ScreenTiming::rootPixel(m_c, m_root, x, y); }

    void showFrameWindow(bool shown)
    {
        shown ? xcb_map_window(m_c, m_window) : xcb_unmap_window(m_c, m_window);
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_c, m_window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(m_c);
    }

    // A whole frame in one colour, the way a plain client repaints everything.
    void putFrame(std::uint32_t colour)
    {
        constexpr int width = 1920, height = 1080;
        if (m_frame.empty())
            m_frame.resize(std::size_t(width) * height);
        std::fill(m_frame.begin(), m_frame.end(), colour);
        // Requests are limited in length: the frame goes in bands.
        const int band = 64;
        for (int y = 0; y < height; y += band) {
            const int h = std::min(band, height - y);
            xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc, width, std::uint16_t(h), 0, std::int16_t(y),
                0, m_depth, std::uint32_t(width * h * 4),
                reinterpret_cast<const std::uint8_t *>(m_frame.data() + y * width));
        }
        xcb_flush(m_c);
    }

private:
    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_window_t m_window;
    xcb_gcontext_t m_gc;
    std::uint8_t m_depth = 24;
    std::vector<std::uint32_t> m_frame;
};

// Waits, letting the program run, until the pixel differs from `before`.
bool waitForChange(Observer &observer, int x, int y, std::uint32_t before)
{
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents();
        if (observer.pixel(x, y) != before)
            return true;
    }
    return false;
}

struct Program : ProgramParts
{
    DesktopMotion motion{false};
    std::unique_ptr<ZoneOverlayController> overlay;

    Program()
    {
        open(*session);
        store->setLayouts({Layout::threeColumns()});
        store->setProfiles({});
        preferences.setAnimateSnaps(false);
        overlay = std::make_unique<ZoneOverlayController>(*store, *displays, preferences, motion, scheduler,
            [this](const Screen &) -> std::unique_ptr<ZoneOverlaySurface> {
                return std::make_unique<ZoneOverlayPanel>(platform->panels(), scheduler);
            });
        overlay->preparePanels();
    }
};

void settle(std::chrono::milliseconds time)
{
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

void BM_HoverToPixel(benchmark::State &state)
{
    std::unique_ptr<ChildProcess> compositor;
    if (state.range(0)) {
        QString error;
        compositor = startCompositor(*session, &error);
        settle(std::chrono::milliseconds(1000));
    }
    std::vector<double> hover, bare;
    {
        Program program;
        settle(std::chrono::milliseconds(500));
        Observer observer;
        // Screen space (y up) on a 1080-high screen: the pointer in zone 1 or 2 at mid-height.
        const QPointF inZone[] = {QPointF(320, 540), QPointF(960, 540)};
        // The third column of each tile's left outline: drawn only while the tile is hovered
        // (3 points wide against 2), in both forms; with a compositor the fill changes as well.
        const int probeX[] = {6 + 2, 640 + 6 + 2};
        const int probeY = 300;
        for (auto _ : state) {
            program.overlay->show(inZone[0]);
            settle(std::chrono::milliseconds(400));
            for (int i = 0; i < 100; ++i) {
                const int to = (i + 1) % 2;
                const std::uint32_t before = observer.pixel(probeX[to], probeY);
                auto t0 = Clock::now();
                program.overlay->updateHover(inZone[to]);
                if (!waitForChange(observer, probeX[to], probeY, before)) {
                    state.SkipWithError("the hovered zone never showed");
                    return;
                }
                hover.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                settle(std::chrono::milliseconds(30));
            }
            program.overlay->hide();
            settle(std::chrono::milliseconds(300));

            observer.showFrameWindow(true);
            observer.putFrame(0x204060);
            settle(std::chrono::milliseconds(300));
            for (int i = 0; i < 100; ++i) {
                const std::uint32_t colour = i % 2 ? 0x204060 : 0x184F89;
                const std::uint32_t before = observer.pixel(960, probeY);
                auto t0 = Clock::now();
                observer.putFrame(colour);
                if (!waitForChange(observer, 960, probeY, before)) {
                    state.SkipWithError("the bare frame never showed");
                    return;
                }
                bare.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                settle(std::chrono::milliseconds(30));
            }
            observer.showFrameWindow(false);
        }
    }
    if (compositor)
        compositor->stop();
    const double h = percentile(hover, 0.5), b = percentile(bare, 0.5);
    state.counters["hover_p50_us"] = h;
    state.counters["bare_put_image_p50_us"] = b;
    state.counters["ratio_p50"] = h / b;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Another process moves the pointer 350 times a second for `seconds` (XTest, as a device would)
// while this one runs its event loop; the share of one core this process used, in percent.
double motionCost(double seconds)
{
    const pid_t mover = fork();
    if (mover == 0) {
        xcb_connection_t *c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto start = Clock::now();
        auto next = start;
        for (int i = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++i) {
            xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, std::int16_t(200 + i % 400),
                std::int16_t(300 + i % 200), 0);
            xcb_flush(c);
            next += std::chrono::microseconds(1000000 / 350);
            std::this_thread::sleep_until(next);
        }
        xcb_disconnect(c);
        _exit(0);
    }
    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - cpu0;
    waitpid(mover, nullptr, 0);
    return cpu / wall * 100;
}

void BM_IdleMotionCost(benchmark::State &state)
{
    X11PointerMonitor monitor(session->display().toLocal8Bit());
    int moves = 0;
    QObject::connect(&monitor, &PointerMonitor::pointerMoved, [&] { ++moves; });
    if (!monitor.start()) {
        state.SkipWithError("the pointer cannot be observed");
        return;
    }
    double idle = 0, wanted = 0, nothing = 0;
    for (auto _ : state) {
        // What the loop itself costs with nothing to observe.
        monitor.stop();
        nothing = motionCost(5);
        monitor.start();
        idle = motionCost(5);
        const int idleMoves = moves;
        monitor.setMotionWanted(true);
        wanted = motionCost(5);
        monitor.setMotionWanted(false);
        state.counters["idle_moves_reported"] = idleMoves;
        state.counters["wanted_moves_reported"] = moves - idleMoves;
    }
    state.counters["bare_loop_cpu_pct"] = nothing;
    state.counters["idle_cpu_pct"] = idle;
    state.counters["idle_over_bare_cpu_pct"] = idle - nothing;
    state.counters["motion_wanted_cpu_pct"] = wanted;
}

} // namespace

BENCHMARK(BM_HoverToPixel)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleMotionCost)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return runBenchmarksOnXSession(argc, argv, session);
}
