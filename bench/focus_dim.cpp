// Focus mode on a real X server: the focused window moves, and the dimming's cut-out follows it
// on the composited screen.
//
// A private X session (Xvfb 1920x1080 + openbox + xcompmgr) and this process as the program: the
// X11 platform and the shell's focus mode, on Qt's xcb platform, turned on over a plain client's
// window that has the focus.
//
// BM_MoveToHole: the client asks (a configure request) to move its window back and forth between
// two places 60,40 apart, 100 times after 30 that are not counted. Each move's clock starts when
// the client reads the ConfigureNotify of that move and stops when two probes on the root window
// read what the settled screen shows there: a point only the new cut-out uncovers and a point
// only the old one did. The baseline, interleaved move for move: the same client has an override-redirect ARGB
// window over the other half of the screen, the kind of window the dimming is, and puts with one
// xcb_put_image the same dirty rectangle (old ∪ new cut-out, moved the same way, over there); its
// clock runs from the request until the same two probes there settle.
// Both sides are read by one watcher thread on a connection of its own, every 100 µs, while this
// thread runs the program's event loop as it runs when nobody watches.
//
// Reported: p50 and p95 of both and `ratio` = p50 / baseline p50; and where the program's time
// goes, each from the ConfigureNotify: the platform reports the move, focus mode has handled it,
// the panel's repaint is taken up, its paint begins (in between, Qt's backing store waits for the
// server to finish its last shared-memory put, a round trip).
#include "App/DesktopMotion.h"
#include "App/ShellOverlays.h"
#include "Display/DisplayManager.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Overlay/FocusDimView.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11FloatingPanels.h"
#include "Platform/X11/X11Platform.h"
#include "Platform/X11/X11PointerMonitor.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "support/ProgramParts.h"
#include "support/ChildProcess.h"
#include "support/Samples.h"
#include "support/ScreenTiming.h"
#include "support/XSession.h"
#include "support/XSessionMain.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using ScreenTiming::Point;

XSession *session = nullptr;

constexpr int samples = 100;
constexpr int warmUp = 30;
// Where the client asks its window to be, alternately.
constexpr Point placeA{200, 300};
constexpr Point placeB{260, 340};
// Between two readings of the screen the watcher sleeps, leaving the cores to the server, the
// compositor and the program.
constexpr auto probeInterval = std::chrono::microseconds(100);
// The baseline's window and cut-outs lie this far to the right of the program's, over plain
// dimming.
constexpr int baselineShift = 960;

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

void settle(std::chrono::milliseconds time)
{
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

// The area a repaint of the cut-out `hole` covers, antialiased edges included.
QRect dirtyRect(const QRectF &hole)
{
    return hole.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// A plain client: owns the focused window, reads the screen, and draws the baseline.
class Client
{
public:
    Client()
    {
        m_c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_root = screen->root;

        m_window = xcb_generate_id(m_c);
        const std::uint32_t values[] = {0xE0E0E0, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, std::int16_t(placeA.x), std::int16_t(placeA.y),
            300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
            values);
        const char title[] = "focus-dim-bench";
        xcb_change_property(
            m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
        xcb_map_window(m_c, m_window);

        // The baseline's window is made like the dimming panel: depth 32, override-redirect,
        // transparent until drawn into. It spans the half of the screen its cut-outs lie in, and
        // no more: over the program's half the compositor would blend one layer more for the
        // program's window and cut-out than the program itself has there.
        if (const std::optional<xcb_visualid_t> argb = argbVisual(screen)) {
            const xcb_colormap_t colormap = xcb_generate_id(m_c);
            xcb_create_colormap(m_c, XCB_COLORMAP_ALLOC_NONE, colormap, m_root, *argb);
            m_bare = xcb_generate_id(m_c);
            const std::uint32_t bareValues[] = {0, 0, 1, colormap};
            xcb_create_window(m_c, 32, m_bare, m_root, std::int16_t(baselineShift), 0,
                std::uint16_t(screen->width_in_pixels - baselineShift), screen->height_in_pixels, 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, *argb,
                XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, bareValues);
            m_gc = xcb_generate_id(m_c);
            xcb_create_gc(m_c, m_gc, m_bare, 0, nullptr);
        }
        xcb_flush(m_c);
    }
    ~Client() { xcb_disconnect(m_c); }

    bool hasBaselineWindow() const { return m_bare != 0; }
    xcb_window_t window() const { return m_window; }

    std::vector<std::uint32_t> pixels(const std::vector<Point> &points)
    {
        return ScreenTiming::rootPixels(m_c, m_root, points);
    }

    // Asks the window manager to move the window (a configure request), forgetting what was
    // reported before.
    void requestMove(Point to)
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c))
            std::free(event);
        const std::uint32_t values[] = {std::uint32_t(to.x), std::uint32_t(to.y)};
        xcb_configure_window(m_c, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(m_c);
    }

    // Blocks (the program's loop does not turn meanwhile) until the window's ConfigureNotify
    // arrives; false after two seconds without one.
    bool waitForConfigureNotify()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                const bool configured = (event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY
                    && reinterpret_cast<xcb_configure_notify_event_t *>(event)->window == m_window;
                std::free(event);
                if (configured)
                    return true;
            }
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, 10);
        }
        return false;
    }

    void showBaseline()
    {
        xcb_map_window(m_c, m_bare);
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_c, m_bare, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(m_c);
    }

    // One request: the pixels of `image` (premultiplied ARGB) into `area` (screen coordinates)
    // of the baseline window.
    void put(const QRect &area, const std::vector<std::uint32_t> &image)
    {
        xcb_put_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_bare, m_gc, std::uint16_t(area.width()),
            std::uint16_t(area.height()), std::int16_t(area.x() - baselineShift), std::int16_t(area.y()), 0, 32,
            std::uint32_t(image.size() * 4), reinterpret_cast<const std::uint8_t *>(image.data()));
        xcb_flush(m_c);
    }

private:
    static std::optional<xcb_visualid_t> argbVisual(xcb_screen_t *screen)
    {
        for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
            if (depths.data->depth != 32)
                continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                    return visuals.data->visual_id;
            }
        }
        return std::nullopt;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_window_t m_window;
    xcb_window_t m_bare = 0;
    xcb_gcontext_t m_gc = 0;
};

// When the panel's next repaint is taken up and when the view's paint begins: in between, the
// backing store makes ready to be drawn into.
class PaintWatch : public QObject
{
public:
    std::optional<Clock::time_point> requested;
    std::optional<Clock::time_point> painted;

    void reset()
    {
        requested.reset();
        painted.reset();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest && !requested)
            requested = Clock::now();
        else if (event->type() == QEvent::Paint && !painted)
            painted = Clock::now();
        return QObject::eventFilter(watched, event);
    }
};

struct Program : ProgramParts
{
    DesktopMotion motion{false};
    HotkeyBindings bindings{defaults};
    std::unique_ptr<ShellOverlays> overlays;

    Program()
    {
        open(*session);
        overlays = std::make_unique<ShellOverlays>(preferences, motion, bindings, *displays, *store, scheduler,
            platform->panels(), platform->pointer(), platform->windows(), platform->desktops(), nullptr);
    }

    FocusDimView *dimView() const
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *view = qobject_cast<FocusDimView *>(widget))
                return view;
        }
        return nullptr;
    }
};

// Reads the screen from a thread and a connection of its own while this thread runs the program's
// event loop undisturbed, as it runs when nobody measures. Either side is read the same way:
// `probes` back to back, one round trip each time, until they show `settled`.
class ScreenWatch
{
public:
    ScreenWatch()
        : m_thread([this] { run(); })
    { }
    ~ScreenWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // Runs the event loop until the probes settle; when they did, or none after two seconds.
    std::optional<Clock::time_point> waitFor(
        const std::vector<Point> &probes, const std::vector<std::uint32_t> &settled)
    {
        QEventLoop loop;
        {
            const std::lock_guard lock(m_mutex);
            m_job = Job{probes, settled, &loop};
            m_settledAt.reset();
        }
        m_wake.notify_one();
        // The watcher's quit is queued: it ends this loop even when it comes before exec().
        loop.exec();
        const std::lock_guard lock(m_mutex);
        return m_settledAt;
    }

private:
    struct Job
    {
        std::vector<Point> probes;
        std::vector<std::uint32_t> settled;
        QEventLoop *loop = nullptr;
    };

    void run()
    {
        xcb_connection_t *c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || m_job; });
                if (m_quit)
                    break;
                job = std::move(*m_job);
                m_job.reset();
            }
            std::optional<Clock::time_point> at;
            const auto deadline = Clock::now() + std::chrono::seconds(2);
            while (Clock::now() < deadline && !xcb_connection_has_error(c)) {
                if (ScreenTiming::rootPixels(c, root, job.probes) == job.settled) {
                    at = Clock::now();
                    break;
                }
                std::this_thread::sleep_for(probeInterval);
            }
            {
                const std::lock_guard lock(m_mutex);
                m_settledAt = at;
            }
            QMetaObject::invokeMethod(job.loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        xcb_disconnect(c);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_job;
    std::optional<Clock::time_point> m_settledAt;
    bool m_quit = false;
    std::thread m_thread;
};

// The baseline's dirty rectangle with the cut-out `hole` clear and the rest dimmed at `alpha`.
std::vector<std::uint32_t> baselineImage(const QRect &area, const QRect &hole, std::uint32_t alpha)
{
    std::vector<std::uint32_t> image(std::size_t(area.width()) * std::size_t(area.height()));
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            image[std::size_t(y) * std::size_t(area.width()) + std::size_t(x)]
                = hole.contains(area.x() + x, area.y() + y) ? 0u : alpha << 24;
    }
    return image;
}

void BM_MoveToHole(benchmark::State &state)
{
    session->run({QStringLiteral("xsetroot"), QStringLiteral("-solid"), QStringLiteral("#204060")});
    QString error;
    std::unique_ptr<ChildProcess> compositor = startCompositor(*session, &error);
    if (!compositor) {
        state.SkipWithError("xcompmgr does not start");
        return;
    }
    settle(std::chrono::milliseconds(1000));

    std::vector<double> moves, bare, reported, handled, repaintTaken, paintBegun;
    double dirtyPixels = 0;
    {
        Program program;
        Client client;
        if (!client.hasBaselineWindow()) {
            state.SkipWithError("the server has no ARGB visual");
            return;
        }
        const WindowRef window(client.window());
        if (!XSession::waitFor([&] { return program.platform->windows().managedWindows().contains(window); })) {
            state.SkipWithError("the client's window is never managed");
            return;
        }
        session->run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
            QString::number(client.window())});
        if (!XSession::waitFor([&] { return AXWindow::focusedWindow(program.platform->windows(), program.platform->desktops()) == window; })) {
            state.SkipWithError("the client's window never has the focus");
            return;
        }
        // Connected before focus mode, this runs as the platform reports the move; connected
        // after, once focus mode has handled it.
        QObject stages;
        std::optional<Clock::time_point> frameReported, frameHandled;
        QObject::connect(&program.platform->windows(), &WindowSystem::windowFrameChanged, &stages, [&](WindowRef w) {
            if (w == window && !frameReported)
                frameReported = Clock::now();
        });
        program.overlays->toggleFocusMode();
        QObject::connect(&program.platform->windows(), &WindowSystem::windowFrameChanged, &stages, [&](WindowRef w) {
            if (w == window && !frameHandled)
                frameHandled = Clock::now();
        });
        settle(std::chrono::milliseconds(800));
        FocusDimView *view = program.dimView();
        if (!view || !program.overlays->focusMode().lastHoleAX()) {
            state.SkipWithError("focus mode shows no cut-out");
            return;
        }
        PaintWatch paints;
        view->installEventFilter(&paints);
        view->window()->installEventFilter(&paints);

        // The cut-out in both places, as the program makes it, and the settled screen there.
        const auto moveAndSettle = [&](Point to) {
            client.requestMove(to);
            client.waitForConfigureNotify();
            settle(std::chrono::milliseconds(400));
            return program.overlays->focusMode().lastHoleAX().value_or(QRectF());
        };
        const QRectF holeB = moveAndSettle(placeB);
        const QRectF holeA = moveAndSettle(placeA);
        if (holeA.isEmpty() || holeB.isEmpty() || holeB.topLeft() - holeA.topLeft() != QPointF(60, 40)) {
            state.SkipWithError("the cut-out does not follow the window");
            return;
        }
        // A point only A's cut-out uncovers and one only B's does, well inside the rounded corners.
        const std::vector<Point> probes{
            Point{int(holeA.x()) + 20, int(holeA.y()) + 20}, Point{int(holeB.right()) - 20, int(holeB.bottom()) - 20}};
        std::vector<Point> bareProbes;
        for (const Point p : probes)
            bareProbes.push_back(Point{p.x + baselineShift, p.y});

        const QRect area = dirtyRect(holeA).united(dirtyRect(holeB)).translated(baselineShift, 0);
        dirtyPixels = double(area.width()) * double(area.height());
        const auto alpha
            = std::uint32_t(std::lround(std::clamp(program.preferences.focusDimOpacity(), 0.0, 1.0) * 255.0));
        const std::vector<std::uint32_t> bareAtA
            = baselineImage(area, holeA.toAlignedRect().translated(baselineShift, 0), alpha);
        const std::vector<std::uint32_t> bareAtB
            = baselineImage(area, holeB.toAlignedRect().translated(baselineShift, 0), alpha);

        const std::vector<std::uint32_t> screenAtA = client.pixels(probes);
        moveAndSettle(placeB);
        const std::vector<std::uint32_t> screenAtB = client.pixels(probes);
        client.showBaseline();
        client.put(area, bareAtB);
        settle(std::chrono::milliseconds(300));
        const std::vector<std::uint32_t> bareScreenAtB = client.pixels(bareProbes);
        client.put(area, bareAtA);
        settle(std::chrono::milliseconds(300));
        const std::vector<std::uint32_t> bareScreenAtA = client.pixels(bareProbes);
        // Every probe must change with every move, or the clock could stop early.
        for (std::size_t i = 0; i < probes.size(); ++i) {
            if (screenAtA[i] == screenAtB[i] || bareScreenAtA[i] == bareScreenAtB[i]) {
                state.SkipWithError("a probe reads the same in both places");
                return;
            }
        }

        ScreenWatch watch;
        for (auto _ : state) {
            // The window stands at B, the baseline's cut-out at A.
            // The first rounds are not counted: early on, the bare puts take two to three times
            // as long as later for a second or two.
            for (int i = -warmUp; i < samples; ++i) {
                const bool toA = i % 2 == 0;
                const bool counted = i >= 0;
                frameReported.reset();
                frameHandled.reset();
                paints.reset();
                client.requestMove(toA ? placeA : placeB);
                if (!client.waitForConfigureNotify()) {
                    state.SkipWithError("the move was never reported to the client");
                    return;
                }
                const auto t0 = Clock::now();
                const auto shown = watch.waitFor(probes, toA ? screenAtA : screenAtB);
                if (!shown) {
                    state.SkipWithError("the cut-out never reached the screen");
                    return;
                }
                if (counted)
                    moves.push_back(micros(*shown - t0));
                if (frameReported && counted)
                    reported.push_back(micros(*frameReported - t0));
                if (frameHandled && counted)
                    handled.push_back(micros(*frameHandled - t0));
                if (paints.requested && counted)
                    repaintTaken.push_back(micros(*paints.requested - t0));
                if (paints.painted && counted)
                    paintBegun.push_back(micros(*paints.painted - t0));
                settle(std::chrono::milliseconds(40));

                const auto b0 = Clock::now();
                client.put(area, toA ? bareAtB : bareAtA);
                const auto put = watch.waitFor(bareProbes, toA ? bareScreenAtB : bareScreenAtA);
                if (!put) {
                    state.SkipWithError("the baseline never reached the screen");
                    return;
                }
                if (counted)
                    bare.push_back(micros(*put - b0));
                settle(std::chrono::milliseconds(40));
            }
        }
        program.overlays->toggleFocusMode();
    }
    compositor->stop();

    const double m50 = percentile(moves, 0.5), b50 = percentile(bare, 0.5);
    state.counters["move_p50_us"] = m50;
    state.counters["move_p95_us"] = percentile(moves, 0.95);
    state.counters["bare_put_image_p50_us"] = b50;
    state.counters["bare_put_image_p95_us"] = percentile(bare, 0.95);
    state.counters["ratio"] = b50 > 0 ? m50 / b50 : 0;
    state.counters["reported_p50_us"] = percentile(reported, 0.5);
    state.counters["handled_p50_us"] = percentile(handled, 0.5);
    state.counters["repaint_taken_p50_us"] = percentile(repaintTaken, 0.5);
    state.counters["paint_begun_p50_us"] = percentile(paintBegun, 0.5);
    state.counters["dirty_px"] = dirtyPixels;
}

} // namespace

BENCHMARK(BM_MoveToHole)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return runBenchmarksOnXSession(argc, argv, session);
}
