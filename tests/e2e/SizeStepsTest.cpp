// The built program's hot keys and drag snapping on windows that cannot take the exact frame they
// are sent to: an xterm sizes itself in character cells (WM_NORMAL_HINTS increments), a window
// of a fixed size (minimum = maximum) keeps it, one whose minimum size is wider than a zone stays
// wider. "Three Columns" on 1920 × 1080, no gap, no margin, openbox. Keys and the pointer go in
// through XTest (xdotool); the frames are read back from the X server.
#include "support/DragSnapSession.h"
#include "support/OtherClient.h"
#include "Window/WindowMover.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sched.h>

#include <iostream>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QRect zoneOne(0, 0, 640, 1080);
const QRect zoneTwo(640, 0, 640, 1080);
const QRect zoneThree(1280, 0, 640, 1080);

// WM_NORMAL_HINTS: flags, x, y, w, h, minimum, maximum, increment, aspects, base, gravity.
constexpr std::uint32_t minSizeFlag = 16;
constexpr std::uint32_t maxSizeFlag = 32;
std::vector<std::uint32_t> sizeHints(QSize minimum, std::optional<QSize> maximum = std::nullopt)
{
    return {minSizeFlag | (maximum ? maxSizeFlag : 0), 0, 0, 0, 0, std::uint32_t(minimum.width()),
        std::uint32_t(minimum.height()), std::uint32_t(maximum ? maximum->width() : 0),
        std::uint32_t(maximum ? maximum->height() : 0), 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

class SizeStepsE2E : public DragSnap
{
protected:
    std::unique_ptr<OtherClient> writer;
    std::vector<std::unique_ptr<ChildProcess>> busyLoops;

    void TearDown() override
    {
        busyLoops.clear();
        writer.reset();
        DragSnap::TearDown();
    }

    XSession::Client terminal(const QString &geometry)
    {
        auto client = x.startClient({QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-cells"),
                                        QStringLiteral("-geometry"), geometry},
            QStringLiteral("pl-cells"));
        EXPECT_TRUE(client) << x.errorString().toStdString();
        return client.value_or(XSession::Client{});
    }

    // An xlogo whose client area keeps to the hints, as an application with a fixed or a large
    // minimum size asks.
    XSession::Client hinted(const QSize &size, std::optional<QSize> maximum)
    {
        if (!writer)
            writer = std::make_unique<OtherClient>(x.display());
        auto client = x.startXlogo(QStringLiteral("%1x%2+700+300").arg(size.width()).arg(size.height()));
        EXPECT_TRUE(client) << x.errorString().toStdString();
        if (!client)
            return {};
        writer->write32(client->window, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, sizeHints(size, maximum));
        return *client;
    }

    // The frame as the server has it, read on the test's own connection: quick enough to act
    // the moment the window lands.
    std::optional<QRect> frameNow(std::uint32_t window) const
    {
        const auto f = AXWindow::frame(platform->windows(), WindowRef(window));
        return f ? std::optional<QRect>(f->toRect()) : std::nullopt;
    }

    void chord(const char *keys) { xdotool({QStringLiteral("key"), QLatin1String(keys)}); }

    // Presses `keys` for the focused window until its frame's origin is `at` (the first key into
    // a fresh server can be lost on its way); fails when it never gets there.
    void pressUntilAt(const char *keys, std::uint32_t window, const QPoint &at)
    {
        bool there = false;
        for (int attempt = 0; attempt < 3 && !there; ++attempt) {
            chord(keys);
            // Looked at every few ms: what follows comes right after the window lands.
            QElapsedTimer waited;
            waited.start();
            while (!there && waited.elapsed() < 10000) {
                QCoreApplication::processEvents();
                const auto f = frameNow(window);
                there = f && f->topLeft() == at;
                if (!there)
                    QThread::msleep(5);
            }
        }
        ASSERT_TRUE(there) << keys << ": the window stays at " << describe(x.outerFrame(window)) << ", expected it at "
                           << at.x() << ", " << at.y() << "\n"
                           << RunningProgram::log(home).toStdString();
    }

    // The window's frame once it has stood still for a second: a terminal takes its size in
    // character steps after the window manager moved it, so its frame may change once more.
    QRect settledFrame(std::uint32_t window)
    {
        std::optional<QRect> last = x.outerFrame(window);
        QElapsedTimer still;
        still.start();
        QElapsedTimer all;
        all.start();
        while (still.elapsed() < 1000 && all.elapsed() < 20000) {
            QThread::msleep(50);
            const auto now = x.outerFrame(window);
            if (now != last) {
                last = now;
                still.restart();
            }
        }
        return last.value_or(QRect());
    }

    // Sends the window away from every zone, as the user might have left it.
    void putAside(std::uint32_t window)
    {
        const auto f = frameNow(window);
        ASSERT_TRUE(f);
        const QRect aside(QPoint(500, 250), f->size());
        WindowMover(platform->windows(), *scheduler).move(WindowRef(window), QRectF(aside));
        ASSERT_TRUE(RunningProgram::waitUntil(
            [&] {
                const auto now = frameNow(window);
                return now && now->topLeft() == aside.topLeft();
            },
            10s))
            << describe(x.outerFrame(window));
        // The mover's look again is over before the program moves the window.
        ASSERT_TRUE(delayedTasksRan());
    }

    // One xdotool run, so that the drag takes a fraction of a second as a hand's does: a press on
    // `grip` (held a moment, as a hand does before it moves, long enough for a loaded program to
    // take the press in), relative moves 50 ms apart (Shift going down after the second when
    // `shift`), and the release.
    void quickDrag(const QPoint &grip, const QList<QPoint> &steps, bool shift)
    {
        QStringList args{QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y()),
            QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.3")};
        for (qsizetype i = 0; i < steps.size(); ++i) {
            args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove_relative")
                 << QStringLiteral("--") << QString::number(steps[i].x()) << QString::number(steps[i].y());
            if (shift && i == 1)
                args << QStringLiteral("keydown") << QStringLiteral("shift");
        }
        args << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup") << QStringLiteral("1");
        if (shift)
            args << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("keyup")
                 << QStringLiteral("shift");
        xdotool(args);
    }

    // Two busy loops and the program share two processors, as on a loaded machine: the program
    // then answers late, and the press that follows a key comes soon after its request.
    void startProgramBesideBusyLoops()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &two);
                ++taken;
            }
        }
        // Children take the processors of the thread that starts them.
        ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
        for (int i = 0; i < 2; ++i) {
            QString error;
            auto loop = ChildProcess::start(
                {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("while :; do :; done")}, {}, &error);
            EXPECT_TRUE(loop) << error.toStdString();
            if (loop)
                busyLoops.push_back(std::move(loop));
        }
        startProgram();
        ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    }
};

// Step to Zone Right carries a terminal and a fixed-size window on from zone 1 to 2 and to 3,
// though neither fills its zone.
TEST_F(SizeStepsE2E, StepToZoneRightCarriesWindowsThatCannotFillTheZone)
{
    const auto term = terminal(QStringLiteral("40x10+300+300"));
    const auto fixed = hinted({500, 400}, QSize(500, 400));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    for (const auto &[name, client] : {std::pair{"xterm", term}, std::pair{"fixed size", fixed}}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(bringForward(client.window));
        ASSERT_NO_FATAL_FAILURE(pressUntilAt("ctrl+alt+1", client.window, zoneOne.topLeft()));
        const QRect inZoneOne = settledFrame(client.window);
        EXPECT_NE(inZoneOne, zoneOne) << "the window cannot take the zone's frame";
        ASSERT_NO_FATAL_FAILURE(pressUntilAt("ctrl+alt+Right", client.window, zoneTwo.topLeft()));
        ASSERT_NO_FATAL_FAILURE(pressUntilAt("ctrl+alt+Right", client.window, zoneThree.topLeft()));
        EXPECT_EQ(settledFrame(client.window).size(), inZoneOne.size());
    }
}

// Fill Display, pressed again, takes a terminal and a fixed-size window back to the frame they had
// before the fill.
TEST_F(SizeStepsE2E, ASecondFillDisplayReturnsTheWindow)
{
    const auto term = terminal(QStringLiteral("40x10+300+300"));
    const auto fixed = hinted({500, 400}, QSize(500, 400));
    ASSERT_NO_FATAL_FAILURE(startProgram());
    const struct
    {
        const char *name;
        XSession::Client client;
        const char *zoneKey;
        QRect zone;
    } cases[] = {{"xterm", term, "ctrl+alt+1", zoneOne}, {"fixed size", fixed, "ctrl+alt+2", zoneTwo}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(bringForward(c.client.window));
        ASSERT_NO_FATAL_FAILURE(pressUntilAt(c.zoneKey, c.client.window, c.zone.topLeft()));
        const QRect before = settledFrame(c.client.window);
        chord("ctrl+alt+f");
        ASSERT_TRUE(RunningProgram::waitUntil(
            [&] {
                const auto f = frameNow(c.client.window);
                return f && f->topLeft() == QPoint(0, 0) && *f != before;
            },
            10s))
            << "not filled: " << describe(x.outerFrame(c.client.window));
        const QRect filled = *x.outerFrame(c.client.window);
        chord("ctrl+alt+f");
        EXPECT_TRUE(RunningProgram::waitUntil([&] { return x.outerFrame(c.client.window) == before; }, 10s))
            << "filled at " << describe(filled) << ", after the second fill at "
            << describe(x.outerFrame(c.client.window)) << ", expected back at " << describe(before) << "\n"
            << RunningProgram::log(home).toStdString();
    }
}

// Right after Ctrl+Alt+1 has placed a terminal, or a window whose minimum size is wider than the
// zone, the user grabs its title bar: a quick Shift-drag snaps it into zone 3, a quick drag against
// the left edge snaps it to the left half. The whole drag lies within the second that the
// program's request could explain the window's frames for. On a loaded machine.
TEST_F(SizeStepsE2E, ADragRightAfterAHotKeyPlacedTheWindowSnaps)
{
    const auto term = terminal(QStringLiteral("80x24+300+300"));
    const auto wide = hinted({700, 300}, std::nullopt);
    // Takes every frame: it shows that the drag is one a loaded program can follow at all.
    const auto plain = x.startXlogo(QStringLiteral("300x200+700+300"));
    ASSERT_TRUE(plain);
    ASSERT_NO_FATAL_FAILURE(startProgramBesideBusyLoops());
    for (const auto &[name, client] :
        {std::pair{"xlogo", *plain}, std::pair{"xterm", term}, std::pair{"minimum wider than a zone", wide}}) {
        const auto extents = x.frameExtents(client.window);
        ASSERT_TRUE(extents);
        for (const bool shiftDrag : {true, false}) {
            SCOPED_TRACE(std::string(name) + (shiftDrag ? ", Shift-drag to zone 3" : ", drag to the left edge"));
            const QPoint origin = shiftDrag ? zoneThree.topLeft() : QPoint(0, 0);
            const auto snapped = [&] {
                const auto f = x.outerFrame(client.window);
                return f && f->topLeft() == origin && f->height() > 1000 && (shiftDrag || f->width() > 900);
            };
            // A machine too loaded to follow a quick drag at all (the xlogo's row shows it) gets
            // another go; a fault of the program's fails every one.
            bool done = false;
            for (int attempt = 0; attempt < 3 && !done; ++attempt) {
                ASSERT_NO_FATAL_FAILURE(putAside(client.window));
                ASSERT_NO_FATAL_FAILURE(bringForward(client.window));
                ASSERT_NO_FATAL_FAILURE(pressUntilAt("ctrl+alt+1", client.window, zoneOne.topLeft()));
                // The press follows the moment the window lands, on its title bar.
                const QPoint grip(std::min(120, frameNow(client.window)->width() / 2), extents->top() / 2);
                const QList<QPoint> steps = shiftDrag
                    ? QList<QPoint>{{40, 30}, {40, 30}, {300, 100}, {300, 100}, {300, 100}, {300, 100}}
                    : QList<QPoint>{{-20, 50}, {-20, 50}, {-20, 50}, {-20, 50}, {-20, 50}, {4 - grip.x() + 100, 0}};
                const qsizetype released = releasesWithoutSnap();
                ASSERT_NO_FATAL_FAILURE(quickDrag(grip, steps, shiftDrag));
                // Snapped, or the release handled without a snap.
                RunningProgram::waitUntil([&] { return snapped() || releasesWithoutSnap() > released; }, 10s);
                done = RunningProgram::waitUntil(snapped, 2s);
                if (!done)
                    std::cout << "attempt " << attempt + 1 << " not snapped: " << describe(x.outerFrame(client.window))
                              << std::endl;
            }
            EXPECT_TRUE(done) << "not snapped: " << describe(x.outerFrame(client.window)) << "\n"
                              << RunningProgram::log(home).toStdString();
        }
    }
}

} // namespace
