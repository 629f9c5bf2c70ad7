// Live seam handles against the window manager's own floor, on a private X session (Xvfb +
// openbox) with xlogos snapped into the zones of a layout bound to the display.
//
//   refresh: an unchanged refresh tick with four handles (five columns, five windows), against
//            one bare _NET_CLIENT_LIST_STACKING read from a plain connection; beside it, the
//            tick after a change, which reads the on-screen list, the occupancy and the seams
//            again and keeps the four handles.
//   drag:    one drag motion of the seam between two windows (the live layout, the handle and
//            both windows written) until an observer sees both windows' client areas at their
//            new frames; against two bare _NET_MOVERESIZE_WINDOW requests to the same frames.
//
// The handles are recorded rather than drawn: an unchanged tick touches no panel, and the drag
// moves one panel, which costs the program a configure request without a reply. The pointer is
// the offscreen platform's, placed by the benchmark. Reported: p50 and p95 in microseconds and
// the ratios of the p50s.
#include "Display/DisplayManager.h"
#include "Overlay/ZoneResizeController.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11Platform.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/WindowMover.h"
#include "support/ProgramParts.h"
#include "support/PlainClient.h"
#include "support/Samples.h"
#include "support/XSession.h"
#include "support/EventLoopMain.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class RecordedHandle final : public SeamHandle
{
public:
    RecordedHandle(QString id, Look look)
        : m_id(std::move(id))
        , m_look(std::move(look))
    { }
    QString seamID() const override { return m_id; }
    Look look() const override { return m_look; }
    void setLook(const Look &look) override { m_look = look; }
    QRect frame() const override { return m_frame; }
    void setFrame(const QRect &frame) override { m_frame = frame; }
    void show() override { }

private:
    QString m_id;
    Look m_look;
    QRect m_frame;
};

class RecordedHandles final : public SeamHandleFactory
{
public:
    std::unique_ptr<SeamHandle> makeHandle(const QString &seamID, const SeamHandle::Look &look) override
    {
        return std::make_unique<RecordedHandle>(seamID, look);
    }
};

Layout columns(int n)
{
    QList<Zone> zones;
    for (int i = 0; i < n; ++i)
        zones.append(Zone{QUuid::createUuid(), QRectF(double(i) / n, 0, 1.0 / n, 1), std::nullopt});
    return Layout{QUuid::createUuid(), QStringLiteral("Columns"), zones, false};
}

double micros(Clock::time_point from)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - from).count();
}

// A plain client: the bare reads and requests, and the windows' configures.
class Plain : public PlainClient
{
public:
    explicit Plain(const QString &display)
        : PlainClient(display)
        , m_stacking(atom("_NET_CLIENT_LIST_STACKING"))
    { }

    void readStacking()
    {
        free(xcb_get_property_reply(
            connection(), xcb_get_property(connection(), 0, root(), m_stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    }

    // Runs the program's event loop until a configure has put both windows at their client areas.
    bool waitFor(xcb_window_t a, const QRect &clientA, xcb_window_t b, const QRect &clientB)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        bool doneA = false, doneB = false;
        while (Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (configured()) {
                doneA = doneA || clientArea(a) == clientA;
                doneB = doneB || clientArea(b) == clientB;
            }
            if (doneA && doneB)
                return true;
        }
        return false;
    }

private:
    xcb_atom_t m_stacking = 0;
};

// The session, the program's platform and stores, and the windows snapped into `layout`.
struct Desk : OwnSession, ProgramParts
{
    RecordedHandles handles;
    std::unique_ptr<ZoneResizeController> controller;
    std::vector<XSession::Client> windows;
    QString error;

    bool start(const Layout &layout, int windowCount)
    {
        if (!x.start()) {
            error = x.errorString();
            return false;
        }
        for (int i = 0; i < windowCount; ++i) {
            auto logo = x.startXlogo();
            if (!logo) {
                error = x.errorString();
                return false;
            }
            windows.push_back(*logo);
        }
        open(x);
        store->setLayouts({layout});
        store->bind(*displays->screens().first().displayUUID, layout.id);
        preferences.setZoneGap(0);
        preferences.setScreenMargin(0);
        for (int i = 0; i < windowCount; ++i) {
            const QRectF &z = layout.zones.at(i).rect;
            WindowMover(platform->windows(), scheduler).move(WindowRef(windows[size_t(i)].window),
                QRectF(z.x() * 1920, z.y() * 1080, z.width() * 1920, z.height() * 1080));
        }
        idle(std::chrono::milliseconds(600));
        controller = std::make_unique<ZoneResizeController>(*store, *displays, preferences, handles,
            platform->windows(), platform->desktops(), platform->displays(), scheduler);
        controller->start();
        return true;
    }
};

void BM_SeamRefreshTick(benchmark::State &state)
{
    Desk desk;
    if (!desk.start(columns(5), 5)) {
        state.SkipWithError(desk.error.toStdString().c_str());
        return;
    }
    if (desk.controller->panels().size() != 4) {
        state.SkipWithError("the five snapped windows did not give four handles");
        return;
    }
    Plain plain(desk.x.display());
    const int samples = int(state.range(0));
    std::vector<double> tick, full, bare;
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) {
            auto t0 = Clock::now();
            desk.controller->refresh();
            tick.push_back(micros(t0));
            // A change of the gap (half a point, well within what counts as snapped) makes the
            // next refresh read everything again.
            desk.preferences.setZoneGap(i % 2 ? 0 : 0.5);
            t0 = Clock::now();
            desk.controller->refresh();
            full.push_back(micros(t0));
            t0 = Clock::now();
            plain.readStacking();
            bare.push_back(micros(t0));
        }
    }
    if (desk.controller->panels().size() != 4) {
        state.SkipWithError("the handles changed during the run");
        return;
    }
    state.counters["tick_p50_us"] = percentile(tick, 0.5);
    state.counters["tick_p95_us"] = percentile(tick, 0.95);
    state.counters["bare_p50_us"] = percentile(bare, 0.5);
    state.counters["bare_p95_us"] = percentile(bare, 0.95);
    state.counters["ratio_p50"] = percentile(tick, 0.5) / percentile(bare, 0.5);
    state.counters["changed_p50_us"] = percentile(full, 0.5);
    state.counters["changed_ratio_p50"] = percentile(full, 0.5) / percentile(bare, 0.5);
}

void BM_SeamDragMotion(benchmark::State &state)
{
    Desk desk;
    if (!desk.start(columns(3), 2)) {
        state.SkipWithError(desk.error.toStdString().c_str());
        return;
    }
    if (desk.controller->panels().size() != 1) {
        state.SkipWithError("the two snapped windows did not give a handle");
        return;
    }
    const xcb_window_t a = desk.windows[0].window, b = desk.windows[1].window;
    const auto extentsA = desk.x.frameExtents(a), extentsB = desk.x.frameExtents(b);
    if (!extentsA || !extentsB) {
        state.SkipWithError("no frame extents");
        return;
    }
    Plain plain(desk.x.display());
    plain.watch(a);
    plain.watch(b);
    SeamHandle &handle = *desk.controller->panels().front();
    QCursor::setPos(640, 500);
    Q_EMIT handle.dragBegan();

    const int samples = int(state.range(0));
    std::vector<double> drag, bare;
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) {
            // The drag takes the seam from 700 to 800, the bare requests bring it back.
            const int seam = 800;
            const QRect clientA = QRect(0, 0, seam, 1080).marginsRemoved(*extentsA);
            const QRect clientB = QRect(seam, 0, 1280 - seam, 1080).marginsRemoved(*extentsB);
            QCursor::setPos(seam, 500);
            idle(std::chrono::milliseconds(60)); // past the write interval and any re-check
            plain.drain();
            auto t0 = Clock::now();
            Q_EMIT handle.dragMoved();
            if (!plain.waitFor(a, clientA, b, clientB)) {
                state.SkipWithError("the drag did not place both windows");
                return;
            }
            drag.push_back(micros(t0));

            const int other = 700;
            const QRect bareA = QRect(0, 0, other, 1080).marginsRemoved(*extentsA);
            const QRect bareB = QRect(other, 0, 1280 - other, 1080).marginsRemoved(*extentsB);
            idle(std::chrono::milliseconds(60));
            plain.drain();
            t0 = Clock::now();
            plain.bareMove(a, bareA, *extentsA);
            plain.bareMove(b, bareB, *extentsB);
            if (!plain.waitFor(a, bareA, b, bareB)) {
                state.SkipWithError("the bare requests did not place both windows");
                return;
            }
            bare.push_back(micros(t0));
        }
    }
    Q_EMIT handle.dragEnded();
    state.counters["drag_p50_us"] = percentile(drag, 0.5);
    state.counters["drag_p95_us"] = percentile(drag, 0.95);
    state.counters["bare_p50_us"] = percentile(bare, 0.5);
    state.counters["bare_p95_us"] = percentile(bare, 0.95);
    state.counters["ratio_p50"] = percentile(drag, 0.5) / percentile(bare, 0.5);
}

} // namespace

BENCHMARK(BM_SeamRefreshTick)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeamDragMotion)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The pointer the controller reads is the offscreen platform's; the windows are the session's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runEventLoopBenchmarks<QGuiApplication>(argc, argv);
}
