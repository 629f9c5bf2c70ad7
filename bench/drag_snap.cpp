// Drag snapping on a real X server, against the floors the server and the window manager set.
//
// A private X session (Xvfb + openbox) with one xlogo, the X11 platform and a
// DragMonitor listening; XTest plays the hand. Two measurements:
//   release: 50 title-bar drags to the left or right screen edge (a half, no modifier); timed from
//            the XTest button release until an observer sees the ConfigureNotify after which the
//            window stands in that half. Floor: the window put back where the drag left it, then
//            a bare _NET_MOVERESIZE_WINDOW to the same half from a plain connection, until the
//            same ConfigureNotify (the same change of frame: a resize costs the window manager
//            and the client more than a move). Reported: p50/p95 of both and their ratio.
//   motion:  during a zone snap (Shift held, window captured), 500 XTest motions of one pixel
//            inside one zone (the overlay has nothing to redraw); timed from the XTest request
//            until the drag monitor has handled the raw motion. Floor: the same motions with the
//            drag monitor stopped, until the raw motion reaches the program at all. Also the time
//            inside the drag monitor's handler alone.
#include "App/DesktopMotion.h"
#include "Apps/AppRuleEngine.h"
#include "Display/DisplayManager.h"
#include "Drag/DragMonitor.h"
#include "Overlay/ZoneOverlayController.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11Platform.h"
#include "Platform/X11/X11PointerMonitor.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "Window/SnapFeedback.h"
#include "support/ProgramParts.h"
#include "support/PlainClient.h"
#include "support/Samples.h"
#include "support/XSession.h"
#include "support/EventLoopMain.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr xcb_keysym_t keysymShiftL = 0xffe1;

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

bool spinUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return condition();
}

// The overlay's panels cost nothing here: the drag monitor's own work, and the overlay's hit
// tests, are what is measured.
class QuietSurface final : public ZoneOverlaySurface
{
public:
    void setFrame(const QRectF &) override { }
    void setContent(const ZoneOverlayContent &) override { }
    bool isVisible() const override { return m_visible; }
    bool isFadingOut() const override { return false; }
    void fadeIn(std::chrono::milliseconds) override { m_visible = true; }
    void restoreFullAlpha() override { }
    void fadeOut(std::chrono::milliseconds) override { m_visible = false; }
    void prepare() override { }
    void drawAhead() override { }
    bool drawAheadForAnyZone() override { return false; }
    void setAppearance(const std::optional<QPalette> &) override { }

private:
    bool m_visible = false;
};

// A plain client: plays the hand with XTest, sends the bare requests and watches the window.
class Hand : public WatchedWindow
{
public:
    Hand(const QString &display, xcb_window_t window)
        : WatchedWindow(display, window)
        , m_shift(keycode(keysymShiftL))
    { }
    bool ok() const { return WatchedWindow::ok() && m_shift; }

    void warp(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void move(int dx, int dy) { fake(XCB_MOTION_NOTIFY, 1, dx, dy); }
    void button(bool down) { fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, 0, 0); }
    void shift(bool down) { fake(down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, m_shift, 0, 0); }

private:
    void fake(uint8_t type, uint8_t detail, int x, int y)
    {
        xcb_test_fake_input(connection(), type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root() : XCB_NONE,
            int16_t(x), int16_t(y), 0);
        xcb_flush(connection());
    }

    xcb_keycode_t m_shift;
};

// Everything a drag needs: the session, the platform, the stores and the monitor.
struct DragBench : OwnSession, ProgramParts
{
    std::optional<XSession::Client> logo;
    std::optional<QMargins> extents;
    std::unique_ptr<AppRuleEngine> rules;
    DesktopMotion motion{false};
    std::unique_ptr<ZoneOverlayController> overlay;
    // Nobody listens, so the release measures the move alone.
    SnapFeedback snapFeedback;
    std::unique_ptr<DragMonitor> monitor;
    std::unique_ptr<Hand> hand;

    QString start()
    {
        if (!x.start())
            return x.errorString();
        if (const QString error = startFramedXlogo(x, logo, extents, QStringLiteral("300x200+700+400"));
            !error.isEmpty())
            return error;
        open(x);
        const Platform::Backend backend = platform->backend(scheduler);
        store->setLayouts({Layout::threeColumns()});
        for (const Screen &screen : displays->screens())
            store->bind(*screen.displayUUID, store->layouts().first().id);
        preferences.setZoneGap(0);
        preferences.setScreenMargin(0);
        preferences.setSnapModifier(SnapModifier::shift);
        preferences.setDragToEdgeEnabled(true);
        rules = std::make_unique<AppRuleEngine>(*store, *displays, preferences, *backend.windows, backend.appIds,
            *backend.desktops, scheduler);
        overlay = std::make_unique<ZoneOverlayController>(*store, *displays, preferences, motion, scheduler,
            [](const Screen &) { return std::make_unique<QuietSurface>(); });
        monitor = std::make_unique<DragMonitor>(
            *overlay, preferences, *rules, *displays, snapFeedback, *backend.pointer, *backend.dragObserver,
            *backend.windows, *backend.desktops, scheduler);
        if (!backend.pointer->start())
            return QStringLiteral("the pointer cannot be observed");
        hand = std::make_unique<Hand>(x.display(), logo->window);
        if (!hand->ok())
            return QStringLiteral("no XTest hand");
        AXWindow::raise(*backend.windows, WindowRef(logo->window));
        idle(std::chrono::milliseconds(300));
        return {};
    }

    QPoint grip()
    {
        const QRect client = hand->clientArea();
        return {client.x() + 100, client.y() - extents->top() / 2};
    }

    // Presses on the title bar and drags by (dx, dy) in ten steps, as a hand would.
    void pressAndDrag(int dx, int dy)
    {
        const QPoint at = grip();
        hand->warp(at.x(), at.y());
        idle(std::chrono::milliseconds(20));
        hand->button(true);
        idle(std::chrono::milliseconds(20));
        for (int i = 0; i < 10; ++i) {
            hand->move(dx / 10, dy / 10);
            idle(std::chrono::milliseconds(10));
        }
    }
};

void BM_DragReleaseToFrame(benchmark::State &state)
{
    DragBench b;
    if (const QString error = b.start(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    b.monitor->start();
    auto clientOf = [&](const QRect &outer) { return outer.marginsRemoved(*b.extents); };
    const QRect halves[] = {clientOf(QRect(0, 0, 960, 1080)), clientOf(QRect(960, 0, 960, 1080))};
    std::vector<double> release, bare;
    const int drags = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < drags; ++i) {
            // Drag from the middle of the screen to the left edge or the right one.
            const int side = i % 2;
            b.hand->bareMove(clientOf(QRect(800, 300, 300, 200)), *b.extents);
            b.hand->waitForClientArea(clientOf(QRect(800, 300, 300, 200)));
            idle(std::chrono::milliseconds(150));
            const QPoint from = b.grip();
            b.pressAndDrag((side == 0 ? 10 : 1910) - from.x(), 540 - from.y());
            if (!spinUntil([&] { return b.monitor->edgeTarget().has_value(); }, std::chrono::seconds(5))) {
                state.SkipWithError("no edge target during the drag");
                return;
            }
            idle(std::chrono::milliseconds(30));
            const QRect dragged = b.hand->clientArea();
            b.hand->drain();
            const auto t0 = Clock::now();
            b.hand->button(false);
            if (!b.hand->waitForClientArea(halves[side])) {
                state.SkipWithError("the release did not snap the window");
                return;
            }
            release.push_back(micros(Clock::now() - t0));
            idle(std::chrono::milliseconds(200));

            // The floor makes the same change of frame: from where the drag left the window to
            // the half.
            b.hand->bareMove(dragged, *b.extents);
            b.hand->waitForClientArea(dragged);
            idle(std::chrono::milliseconds(150));
            b.hand->drain();
            const auto t1 = Clock::now();
            b.hand->bareMove(halves[side], *b.extents);
            if (!b.hand->waitForClientArea(halves[side])) {
                state.SkipWithError("the bare request did not place the window");
                return;
            }
            bare.push_back(micros(Clock::now() - t1));
            idle(std::chrono::milliseconds(200));
        }
    }
    const double r50 = percentile(release, 0.5), b50 = percentile(bare, 0.5);
    state.counters["release_p50_us"] = r50;
    state.counters["release_p95_us"] = percentile(release, 0.95);
    state.counters["bare_p50_us"] = b50;
    state.counters["bare_p95_us"] = percentile(bare, 0.95);
    state.counters["ratio_p50"] = r50 / b50;
}

void BM_RawMotionDuringSnap(benchmark::State &state)
{
    DragBench b;
    if (const QString error = b.start(); !error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    // One probe runs just before the drag monitor's handler and one just after it (slots run in
    // the order they were connected): the second also tells that the motion was handled.
    int handled = 0;
    Clock::time_point entered;
    std::vector<double> inHandler;
    QObject probe;
    QObject::connect(&b.platform->pointer(), &PointerMonitor::pointerMoved, &probe, [&] { entered = Clock::now(); });
    b.monitor->start();
    QObject::connect(&b.platform->pointer(), &PointerMonitor::pointerMoved, &probe, [&] {
        if (b.monitor->isRunning())
            inHandler.push_back(micros(Clock::now() - entered));
        ++handled;
    });

    const int motions = static_cast<int>(state.range(0));
    auto timeMotions = [&](std::vector<double> &samples) {
        for (int i = 0; i < motions; ++i) {
            const int before = handled;
            const auto t0 = Clock::now();
            b.hand->move(i % 2 ? 1 : -1, 0);
            if (!spinUntil([&] { return handled > before; }, std::chrono::seconds(1)))
                return false;
            samples.push_back(micros(Clock::now() - t0));
        }
        return true;
    };

    std::vector<double> snapping, floor;
    for (auto _ : state) {
        // Into the middle column with Shift held: a zone snap with its window captured.
        b.hand->shift(true);
        idle(std::chrono::milliseconds(50));
        const QPoint from = b.grip();
        b.pressAndDrag(900 - from.x(), 600 - from.y());
        if (!spinUntil([&] { return b.monitor->isSnapping(); }, std::chrono::seconds(5))) {
            state.SkipWithError("no zone snap during the drag");
            return;
        }
        idle(std::chrono::milliseconds(50));
        if (!timeMotions(snapping)) {
            state.SkipWithError("a motion did not arrive");
            return;
        }
        // The same motions with nobody handling them but the probe.
        b.monitor->stop();
        idle(std::chrono::milliseconds(50));
        if (!timeMotions(floor)) {
            state.SkipWithError("a motion did not arrive");
            return;
        }
        b.hand->button(false);
        b.hand->shift(false);
    }
    const double s50 = percentile(snapping, 0.5), f50 = percentile(floor, 0.5);
    state.counters["motion_p50_us"] = s50;
    state.counters["motion_p95_us"] = percentile(snapping, 0.95);
    state.counters["floor_p50_us"] = f50;
    state.counters["handling_p50_us"] = s50 - f50;
    state.counters["handler_p50_us"] = percentile(inHandler, 0.5);
    state.counters["handler_p95_us"] = percentile(inHandler, 0.95);
}

} // namespace

BENCHMARK(BM_DragReleaseToFrame)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RawMotionDuringSnap)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    return runEventLoopBenchmarks(argc, argv);
}
