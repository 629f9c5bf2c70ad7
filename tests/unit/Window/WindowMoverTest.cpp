/*
 * Drives WindowMover against a simulated desktop whose clock is advanced by hand, so the moments
 * just before and at the 130 ms re-check can be told apart. A move sends a frame request at once;
 * the re-check then compares where the window landed with the target and may send the request one
 * more time. The tests count requests, compare the simulated window's real frame with the one
 * AXWindow answers, and read the ax log and the reported animation frames. Each WindowMover is a
 * temporary that is gone before the clock moves, so a pending re-check has to outlive it.
 */
#include "Platform/Sim/SimPlatform.h"
#include "Window/AXWindow.h"
#include "Window/SnapFeedback.h"
#include "Window/WindowMover.h"
#include "support/LogCursor.h"
#include "support/TestMessages.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <limits>

using namespace std::chrono_literals;

namespace {

class WindowMoverTest : public ::testing::Test
{
protected:
    // The declaration order matters: sim is built from scheduler and, being declared later, is
    // destroyed first.
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    // Filled in SetUp after the screen is added, so that lines logged during that setup are not
    // read as a test's own.
    std::optional<LogCursor> log;
    // What the moves reported for the snap animation, old frame and new.
    SnapFeedback feedback;
    QList<QPair<QRectF, QRectF>> reported;

    void SetUp() override
    {
        sim.addScreen({0, 0, 1920, 1080});
        log.emplace();
        // The connection has no context object; it ends with feedback, which is a member just like
        // the list the lambda writes to.
        QObject::connect(&feedback, &SnapFeedback::snapAnimated, [this](const QRectF &from, const QRectF &to) {
            reported.append({from, to});
        });
    }

    // The ax entries written since this test began.
    QStringList axLog() const { return log->messages(Log::ax().category()); }
};

// One row for ReissueRule: how far the target lies from the frame the window keeps, and whether
// that is enough for a second request.
struct Deviation
{
    const char *name;
    QRectF offset; // added to the frame the window stays at
    bool reissued;
    // Compared only when reissued is true; the other rows expect no ax entry at all.
    const char *logged;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// bytes of the struct.
void PrintTo(const Deviation &d, std::ostream *os)
{
    *os << d.name;
}

class ReissueRule : public WindowMoverTest, public ::testing::WithParamInterface<Deviation>
{ };

} // namespace

// A window whose window manager ignores requests stays where it is, so the re-check sees exactly
// the deviation between that frame and the target.
TEST_P(ReissueRule, ReissuesOnceWhenTheWindowLandedMoreThanSixPointsOff)
{
    const Deviation &d = GetParam();
    const QRectF stays(100, 100, 800, 600);
    const WindowRef w = sim.addWindow({.pid = 7, .frame = stays, .refusesMoves = true});
    // The request is refused, so the offset becomes the error itself: with {0, 0, 40, 0} the
    // target is 840 wide, the window stays 800 wide, and 40 is logged.
    const QRectF target(stays.x() + d.offset.x(), stays.y() + d.offset.y(), stays.width() + d.offset.width(),
        stays.height() + d.offset.height());

    WindowMover(sim.windows(), scheduler).move(w, target);
    scheduler.advance(129ms);
    EXPECT_EQ(sim.frameRequestCount(w), 1) << "nothing before 130 ms";
    scheduler.advance(1ms);
    EXPECT_EQ(sim.frameRequestCount(w), d.reissued ? 2 : 1);
    // The window is still off target after the second request, so a repeating re-check would show
    // up here as a third one.
    scheduler.advance(2s);
    EXPECT_EQ(sim.frameRequestCount(w), d.reissued ? 2 : 1) << "there is no second re-check";
    if (d.reissued) {
        EXPECT_EQ(sim.frameRequests().last().frame, target);
        EXPECT_TRUE(axLog().contains(QString::fromUtf8(d.logged))) << axLog().join('\n').toStdString();
    } else {
        EXPECT_TRUE(axLog().isEmpty()) << axLog().join('\n').toStdString();
    }
}

// Position and size are both judged, in either direction, and the limit is exclusive: 6 is left
// alone, while 6.5 is sent again and logged as 6. The cases are numbered because GoogleTest allows
// only letters, digits and underscores in test names, and the readable names contain spaces.
INSTANTIATE_TEST_SUITE_P(WindowMover, ReissueRule,
    ::testing::Values(Deviation{"x exactly 6 off", {6, 0, 0, 0}, false, ""},
        Deviation{"x 6.5 off", {6.5, 0, 0, 0}, true, "Window landed 6 px off target after snap; re-issuing"},
        Deviation{
            "y 6.5 off the other way", {0, -6.5, 0, 0}, true, "Window landed 6 px off target after snap; re-issuing"},
        Deviation{"width exactly 6 off", {0, 0, -6, 0}, false, ""},
        Deviation{"width 40 off", {0, 0, 40, 0}, true, "Window landed 40 px off target after snap; re-issuing"},
        Deviation{"height 6.5 off", {0, 0, 0, 6.5}, true, "Window landed 6 px off target after snap; re-issuing"},
        Deviation{"the window did not have to move at all", {0, 0, 0, 0}, false, ""}),
    [](const ::testing::TestParamInfo<Deviation> &info) { return "case" + std::to_string(info.index); });

TEST_F(WindowMoverTest, ReadsAnswerTheRequestedFrameUntilTheWindowManagerAppliesItsOwn)
{
    // A terminal: client size in character cells, and a title bar.
    const WindowRef w = sim.addWindow({.pid = 9,
        .frame = {0, 0, 400, 300},
        .decorations = QMarginsF(1, 20, 1, 1),
        .sizeIncrement = {20, 30},
        .baseSize = {4, 4}});
    const QRectF target(640, 0, 640, 1080);
    WindowMover(sim.windows(), scheduler).move(w, target);
    EXPECT_EQ(AXWindow::frame(sim.windows(), w), target) << "the program sees its own write at once";

    // The window manager gave it another frame than asked for; that is no confirmation, so the
    // request stands until it expires, before the re-check looks.
    scheduler.advance(20ms);
    EXPECT_EQ(AXWindow::frame(sim.windows(), w), target);
    // This makes 110 ms in all: the request has expired, and the re-check is still 20 ms away, so
    // the frame read next is where the window manager itself put the window.
    scheduler.advance(90ms);
    const QRectF landed = *AXWindow::frame(sim.windows(), w);
    EXPECT_EQ(landed.topLeft(), target.topLeft());
    // Client width 640 - 2 = 638, less the base of 4, leaves 634, which holds 31 cells of 20; the
    // frame is 620 + 4 + 2 = 626. For the height, 1080 - 21 - 4 = 1055 holds 35 cells of 30, which
    // gives 1075.
    EXPECT_EQ(landed.width(), 2 + 4 + 20 * 31) << "client width 638 rounds down to whole cells";
    EXPECT_EQ(landed.height(), 21 + 4 + 30 * 35);

    // 14 points narrow, but on the nearest whole cells: as far as it can go, so not re-issued.
    scheduler.advance(200ms);
    EXPECT_EQ(sim.frameRequestCount(w), 1);
    EXPECT_EQ(*AXWindow::frame(sim.windows(), w), landed);
    EXPECT_TRUE(axLog().isEmpty()) << axLog().join('\n').toStdString();
}

// The correction learned from the first window has to serve the second. It cannot be kept in the
// mover, since each move here uses a new one; it belongs to sim.windows(), which all of them
// share.
TEST_F(WindowMoverTest, AWindowManagerThatIgnoresGravityIsCorrectedOnceAndThenRightTheFirstTime)
{
    sim.setIgnoresGravity(true);
    const QMarginsF title(5, 24, 5, 5);
    const WindowRef first = sim.addWindow({.pid = 7, .frame = {300, 300, 400, 300}, .decorations = title});
    const WindowRef second = sim.addWindow({.pid = 8, .frame = {300, 300, 400, 300}, .decorations = title});
    const QRectF target(0, 0, 640, 1054);

    WindowMover(sim.windows(), scheduler).move(first, target);
    scheduler.advance(129ms);
    // The frame sits 5 points left of and 24 above the target. 24 is over the 6-point limit, so
    // the re-check sends the second request.
    EXPECT_EQ(sim.window(first).frame, QRectF(-5, -24, 640, 1054)) << "the client went where the frame was asked";
    scheduler.advance(200ms);
    EXPECT_EQ(sim.window(first).frame, target);
    EXPECT_EQ(sim.frameRequestCount(first), 2);
    EXPECT_EQ(AXWindow::frame(sim.windows(), first), target);

    WindowMover(sim.windows(), scheduler).move(second, QRectF(640, 0, 640, 1054));
    EXPECT_EQ(AXWindow::frame(sim.windows(), second), QRectF(640, 0, 640, 1054)) << "reads answer the frame asked for";
    scheduler.advance(1s);
    EXPECT_EQ(sim.window(second).frame, QRectF(640, 0, 640, 1054));
    EXPECT_EQ(sim.frameRequestCount(second), 1) << "right the first time";
    WindowMover(sim.windows(), scheduler).move(second, QPointF(100, 200));
    scheduler.advance(1s);
    EXPECT_EQ(sim.window(second).frame.topLeft(), QPointF(100, 200)) << "position moves too";

    // Another window manager starts without the correction.
    sim.setIgnoresGravity(false);
    // Restarting the window manager has to drop the learned offset; applied to one that honours
    // gravity, it would put the window 5 and 24 points off.
    sim.stopWindowManager();
    sim.startWindowManager();
    WindowMover(sim.windows(), scheduler).move(first, QRectF(640, 0, 640, 1054));
    scheduler.advance(1s);
    EXPECT_EQ(sim.window(first).frame, QRectF(640, 0, 640, 1054));
    // Two requests came from the first move and only one from this move.
    EXPECT_EQ(sim.frameRequestCount(first), 3);
}

TEST_F(WindowMoverTest, AWindowManagerThatHonoursGravitySeesOneRequestPerMove)
{
    const WindowRef w = sim.addWindow({.pid = 7, .frame = {300, 300, 400, 300}, .decorations = {5, 24, 5, 5}});
    for (const QRectF &target : {QRectF(0, 0, 640, 1080), QRectF(1280, 0, 640, 1080), QRectF(96, 54, 1728, 972)}) {
        WindowMover(sim.windows(), scheduler).move(w, target);
        // Long enough for the 130 ms re-check to run before the next move, so a needless repeat
        // would be counted against its own target.
        scheduler.advance(300ms);
        EXPECT_EQ(sim.window(w).frame, target);
    }
    EXPECT_EQ(sim.frameRequestCount(w), 3);
    EXPECT_EQ(sim.windows().landingOffset(), QPointF());
}

// The requests alternate: first at 0 ms, second at 50 ms. At 130 ms the first re-check finds the
// window 960 points away and asks for first again; at 180 ms the second re-check finds it there
// and asks for second again. That makes four, and the later target stands.
TEST_F(WindowMoverTest, TwoMovesWithinTheDelayEachRecheckTheirOwnTargetAndTheLaterWins)
{
    const WindowRef w = sim.addWindow({.pid = 7, .frame = {0, 0, 500, 500}});
    const QRectF first(0, 0, 960, 1080);
    const QRectF second(960, 0, 960, 1080);
    WindowMover(sim.windows(), scheduler).move(w, first);
    scheduler.advance(50ms);
    WindowMover(sim.windows(), scheduler).move(w, second);
    scheduler.advance(1s);
    EXPECT_EQ(sim.window(w).frame, second);
    EXPECT_EQ(sim.frameRequestCount(w), 4) << "each re-check found the window at the other target";
}

TEST_F(WindowMoverTest, AWindowThatClosesBeforeTheRecheckEndsTheJobQuietly)
{
    // Refusing the move keeps the window from reaching the target by itself, so it is the closing
    // that has to stop a second request.
    const WindowRef w = sim.addWindow({.pid = 7, .refusesMoves = true});
    WindowMover(sim.windows(), scheduler).move(w, {0, 0, 960, 1080});
    sim.closeWindow(w);
    scheduler.advance(1s);
    EXPECT_EQ(sim.frameRequestCount(w), 1);
    EXPECT_TRUE(axLog().filter(QStringLiteral("re-issuing")).isEmpty());
}

// Here the window is gone before the move and not just before the re-check: no request goes out at
// all, and the skip is logged.
TEST_F(WindowMoverTest, AMoveOfAWindowThatIsGoneIsLoggedAndSkipped)
{
    const WindowRef w = sim.addWindow({.pid = 7});
    sim.closeWindow(w);
    WindowMover(sim.windows(), scheduler).move(w, {0, 0, 960, 1080});
    scheduler.advance(1s);
    EXPECT_TRUE(sim.frameRequests().isEmpty());
    EXPECT_FALSE(axLog().filter(QStringLiteral("gone")).isEmpty()) << axLog().join('\n').toStdString();
}

TEST_F(WindowMoverTest, UnusableTargetsAreRefusedAndLoggedWithoutTouchingTheWindow)
{
    TestMessages::expect(QStringLiteral("ax"), QStringLiteral("Refused to move window"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WindowRef w = sim.addWindow({.pid = 7, .frame = {10, 10, 300, 300}});
    // Besides NaN and infinity, finite values are refused when they are far out of range, such as
    // -1e12 here and 3e9 below, both beyond a signed 32-bit integer.
    for (const QRectF &target :
        {QRectF(nan, 0, 100, 100), QRectF(0, 0, inf, 100), QRectF(0, -1e12, 100, 100), QRectF(0, 0, 100, -nan)}) {
        WindowMover(sim.windows(), scheduler).move(w, target, &feedback);
        WindowMover(sim.windows(), scheduler).applyImmediate(w, target);
    }
    for (const QPointF &target : {QPointF(0, nan), QPointF(-inf, 0), QPointF(3e9, 0)})
        WindowMover(sim.windows(), scheduler).move(w, target, &feedback);
    // The clock still advances, so a re-check scheduled for a refused target would show up as a
    // request.
    scheduler.advance(1s);
    EXPECT_TRUE(sim.frameRequests().isEmpty());
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(sim.window(w).frame, QRectF(10, 10, 300, 300));
    // Four rectangles refused by both move and applyImmediate give 8 lines, and the three points
    // add 3.
    EXPECT_EQ(axLog().filter(QStringLiteral("Refused")).size(), 11);
}

TEST_F(WindowMoverTest, OnlyAMoveGivenTheFeedbackReportsItsOldAndNewFrame)
{
    const WindowRef w = sim.addWindow({.pid = 7, .frame = {10, 20, 300, 200}});

    WindowMover(sim.windows(), scheduler).move(w, QRectF(0, 0, 960, 1080));
    // No time passes between these moves. The position move joins (40, 40) to the requested 960 x
    // 1080 and not to the original 300 x 200, which is why the old frame reported below is (40,
    // 40, 960, 1080).
    WindowMover(sim.windows(), scheduler).move(w, QPointF(40, 40));
    EXPECT_TRUE(reported.isEmpty()) << "without the feedback no animation";

    WindowMover(sim.windows(), scheduler).move(w, QRectF(960, 0, 960, 1080), &feedback);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].first, QRectF(40, 40, 960, 1080)) << "the old frame is the last requested one";
    EXPECT_EQ(reported[0].second, QRectF(960, 0, 960, 1080));

    WindowMover(sim.windows(), scheduler).applyImmediate(w, QRectF(0, 0, 100, 100));
    EXPECT_EQ(reported.size(), 1) << "applyImmediate never animates";
}

TEST_F(WindowMoverTest, APositionMoveKeepsTheSizeAndIsNeverRechecked)
{
    // The window stays 490 points left of and 380 above its target. A frame move would be sent
    // again for that, so the single request shows that a position move gets no re-check.
    const WindowRef w = sim.addWindow({.pid = 7, .frame = {10, 20, 300, 200}, .refusesMoves = true});
    WindowMover(sim.windows(), scheduler).move(w, QPointF(500, 400), &feedback);
    scheduler.advance(1s);
    ASSERT_EQ(sim.frameRequests().size(), 1);
    EXPECT_TRUE(sim.frameRequests().first().positionOnly);
    EXPECT_EQ(sim.frameRequests().first().frame, QRectF(500, 400, 300, 200));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].first, QRectF(10, 20, 300, 200));
    EXPECT_EQ(reported[0].second, QRectF(500, 400, 300, 200));
    EXPECT_TRUE(axLog().isEmpty());
}

TEST_F(WindowMoverTest, AMaximisedWindowIsUnmaximisedAndPlaced)
{
    const WindowRef w = sim.addWindow({.pid = 7, .frame = {0, 0, 1920, 1080}, .maximized = true});
    WindowMover(sim.windows(), scheduler).move(w, QRectF(640, 0, 640, 1080));
    scheduler.advance(200ms);
    EXPECT_FALSE(sim.window(w).maximized);
    EXPECT_EQ(sim.window(w).frame, QRectF(640, 0, 640, 1080));
    // Leaving the maximised state must not cost a second frame request, nor leave the window
    // somewhere the re-check would have to correct.
    EXPECT_EQ(sim.frameRequestCount(w), 1);
}

// The window stays 640 points off in x. The re-check runs all the same and gives up after one
// repeat; it does not go on until a window manager appears.
TEST_F(WindowMoverTest, WithoutAWindowManagerNothingMovesAndTheRecheckReissuesOnce)
{
    const WindowRef w = sim.addWindow({.pid = 7, .frame = {0, 0, 500, 500}});
    sim.stopWindowManager();
    WindowMover(sim.windows(), scheduler).move(w, QRectF(640, 0, 640, 1080));
    scheduler.advance(1s);
    EXPECT_EQ(sim.window(w).frame, QRectF(0, 0, 500, 500));
    EXPECT_EQ(sim.frameRequestCount(w), 2);
}
