// Window control against a real X server (Xvfb + openbox, started here):
//  - from a move request to the frame the server confirms, through WindowMover and through a bare
//    _NET_MOVERESIZE_WINDOW client message on a plain xcb connection;
//  - reading the frames of 200 windows: one pipelined pass, one read per window, and one blocking
//    round trip per request.
#include "Platform/Platform.h"
#include "Platform/X11/X11Platform.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "support/WindowListSession.h"
#include "support/XSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

XSession *session = nullptr;
X11Platform *platform = nullptr;
Scheduler *scheduler = nullptr;
std::uint32_t movedWindow = 0;
std::vector<std::uint32_t> manyWindows;

// Every request gets a frame that differs from the one before in position and size, so that the
// server always has something to confirm.
int nextFrame = 0;
QRectF frameFor(int i)
{
    return QRectF(100 + i % 97, 50 + i % 89, 800 + (i % 2) * 40, 600 + (i % 2) * 30);
}
QRectF nextTarget()
{
    return frameFor(nextFrame++);
}

bool waitForFrameChange(const bool &changed)
{
    QElapsedTimer timer;
    timer.start();
    while (!changed && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return changed;
}

void runEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, ms);
}

// `move` also schedules its re-check 130 ms later; it runs outside the timed part, so that it
// cannot move the window back in the middle of the next iteration. Compare it with the spaced bare
// benchmark; applyImmediate (the same request without the re-check) runs back to back and
// compares with the plain bare one.
template<bool withRecheck>
void moveToConfirmedFrame(benchmark::State &state)
{
    const WindowRef window(movedWindow);
    bool changed = false;
    auto connection = QObject::connect(&platform->windows(), &WindowSystem::windowFrameChanged,
        [&](WindowRef w) { changed = changed || w == window; });
    runEventsFor(200); // re-checks of earlier moves
    for (auto _ : state) {
        changed = false;
        if (withRecheck)
            WindowMover(platform->windows(), *scheduler).move(window, nextTarget());
        else
            WindowMover(platform->windows(), *scheduler).applyImmediate(window, nextTarget());
        if (!waitForFrameChange(changed)) {
            state.SkipWithError("the server confirmed no frame");
            break;
        }
        if (withRecheck) {
            state.PauseTiming();
            runEventsFor(150);
            state.ResumeTiming();
        }
    }
    QObject::disconnect(connection);
    runEventsFor(200);
}

void BM_MoveToConfirmedFrame_WindowMoverMove(benchmark::State &state)
{
    moveToConfirmedFrame<true>(state);
}
BENCHMARK(BM_MoveToConfirmedFrame_WindowMoverMove)->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_MoveToConfirmedFrame_WindowMoverApplyImmediate(benchmark::State &state)
{
    moveToConfirmedFrame<false>(state);
}
BENCHMARK(BM_MoveToConfirmedFrame_WindowMoverApplyImmediate)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

struct Atom
{
    static xcb_atom_t get(xcb_connection_t *c, const char *name)
    {
        auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
};

template<bool spaced>
void bareXcbMoveToConfirmedFrame(benchmark::State &state)
{
    xcb_connection_t *c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t moveResize = Atom::get(c, "_NET_MOVERESIZE_WINDOW");
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, movedWindow, XCB_CW_EVENT_MASK, &mask);
    // The decorations are known up front here; the platform reads them with every request.
    const auto extents = session->frameExtents(movedWindow).value_or(QMargins());
    runEventsFor(200);
    for (auto _ : state) {
        const QRect f = nextTarget().toRect();
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = movedWindow;
        m.type = moveResize;
        m.data.data32[0] = 1 | (0xF << 8) | (2 << 12); // north-west, x y w h, from a tool
        m.data.data32[1] = std::uint32_t(f.x());
        m.data.data32[2] = std::uint32_t(f.y());
        m.data.data32[3] = std::uint32_t(f.width() - extents.left() - extents.right());
        m.data.data32[4] = std::uint32_t(f.height() - extents.top() - extents.bottom());
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char *>(&m));
        xcb_flush(c);
        for (;;) {
            xcb_generic_event_t *e = xcb_wait_for_event(c);
            if (!e)
                break;
            const bool done = (e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY
                && reinterpret_cast<xcb_configure_notify_event_t *>(e)->window == movedWindow;
            std::free(e);
            if (done)
                break;
        }
        if (spaced) {
            state.PauseTiming();
            runEventsFor(150);
            state.ResumeTiming();
        }
    }
    xcb_disconnect(c);
    runEventsFor(200);
}

void BM_MoveToConfirmedFrame_BareXcb(benchmark::State &state)
{
    bareXcbMoveToConfirmedFrame<false>(state);
}
BENCHMARK(BM_MoveToConfirmedFrame_BareXcb)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Spaced like the WindowMover::move benchmark (150 ms between requests), which makes every
// request a cold one.
void BM_MoveToConfirmedFrame_BareXcbSpaced(benchmark::State &state)
{
    bareXcbMoveToConfirmedFrame<true>(state);
}
BENCHMARK(BM_MoveToConfirmedFrame_BareXcbSpaced)->Unit(benchmark::kMicrosecond)->Iterations(30);

QList<WindowRef> manyRefs()
{
    QList<WindowRef> refs;
    for (std::uint32_t w : manyWindows)
        refs.append(WindowRef(w));
    return refs;
}

void BM_ReadFrames200_OnePass(benchmark::State &state)
{
    const QList<WindowRef> refs = manyRefs();
    for (auto _ : state) {
        const QList<WindowInfo> infos = platform->windows().windowInfos(refs, WindowInfo::Frame);
        if (infos.size() != refs.size())
            state.SkipWithError("a window went missing");
        benchmark::DoNotOptimize(infos.constData());
    }
}
BENCHMARK(BM_ReadFrames200_OnePass)->Unit(benchmark::kMicrosecond);

void BM_ReadFrames200_OneReadPerWindow(benchmark::State &state)
{
    const QList<WindowRef> refs = manyRefs();
    for (auto _ : state) {
        for (WindowRef w : refs)
            benchmark::DoNotOptimize(AXWindow::frame(platform->windows(), w));
    }
}
BENCHMARK(BM_ReadFrames200_OneReadPerWindow)->Unit(benchmark::kMicrosecond);

// What the pipelining saves: the same three requests per window, each waited for in turn.
void BM_ReadFrames200_RoundTripPerRequest(benchmark::State &state)
{
    xcb_connection_t *c = xcb_connect(session->display().toLocal8Bit().constData(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t extentsAtom = Atom::get(c, "_NET_FRAME_EXTENTS");
    for (auto _ : state) {
        for (std::uint32_t w : manyWindows) {
            std::free(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
            std::free(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
            std::free(
                xcb_get_property_reply(c, xcb_get_property(c, 0, w, extentsAtom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        }
    }
    xcb_disconnect(c);
}
BENCHMARK(BM_ReadFrames200_RoundTripPerRequest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return runOnWindowListSession(argc, argv, 200, [](XSession &x, const std::vector<std::uint32_t> &logos) {
        manyWindows = logos;
        // The window the moves are timed on, above the others.
        auto logo = x.startXlogo();
        if (!logo) {
            std::fprintf(stderr, "%s\n", qPrintable(x.errorString()));
            return 1;
        }
        X11Platform x11(x.display().toLocal8Bit());
        QtScheduler qtScheduler;
        session = &x;
        platform = &x11;
        scheduler = &qtScheduler;
        movedWindow = logo->window;

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
