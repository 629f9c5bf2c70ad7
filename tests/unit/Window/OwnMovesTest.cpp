#include "Platform/Sim/SimPlatform.h"
#include "Window/AXWindow.h"
#include "Window/OwnMoves.h"
#include "Window/WindowMover.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace std::chrono_literals;

// Found by the test framework beside QRectF, in the global namespace.
static void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// Zone 1 of three columns on 1920 × 1080.
const QRectF zoneOne(0, 0, 640, 1080);

// Windows that cannot take every frame, as the window manager sizes them.
const SimWindow terminal{.pid = 9,
    .frame = {300, 300, 400, 300},
    .decorations = QMarginsF(1, 20, 1, 1),
    .sizeIncrement = {6, 13},
    .baseSize = {4, 4}};
const SimWindow fixedSize{.pid = 10,
    .frame = {300, 300, 502, 421},
    .decorations = QMarginsF(1, 20, 1, 1),
    .minSize = {500, 400},
    .maxSize = {500, 400}};
const SimWindow widerThanTheZone{
    .pid = 11, .frame = {300, 300, 802, 621}, .decorations = QMarginsF(1, 20, 1, 1), .minSize = {800, 300}};
const SimWindow plain{.pid = 12, .frame = {300, 300, 400, 300}};

class OwnMovesTest : public ::testing::Test
{
protected:
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    OwnMoves &moves = OwnMoves::of(sim.windows());

    void SetUp() override { sim.addScreen({0, 0, 1920, 1080}); }

    // Sends the window to zone 1 and lets the window manager answer and the mover look again.
    void sendToZoneOne(WindowRef w)
    {
        WindowMover(sim.windows(), scheduler).move(w, zoneOne);
        scheduler.advance(300ms);
    }
    QRectF placed(WindowRef w) const { return moves.placedFrame(w).value_or(QRectF()); }
};

// A window that sizes in character cells, one of a fixed size and one with a minimum size wider
// than the zone all land short of (or beyond) the frame they were sent to, as far as they can
// go: each is where it was sent, for as long as it stands there.
TEST_F(OwnMovesTest, AWindowStandingWhereItWasSentIsAtTheFrameItWasSentTo)
{
    for (const SimWindow &kind : {terminal, fixedSize, widerThanTheZone, plain}) {
        SCOPED_TRACE(kind.pid);
        const WindowRef w = sim.addWindow(kind);
        EXPECT_EQ(placed(w), kind.frame) << "never placed: the frame read";
        sendToZoneOne(w);
        const QRectF landed = sim.window(w).frame;
        EXPECT_EQ(landed.topLeft(), zoneOne.topLeft());
        EXPECT_EQ(placed(w), zoneOne) << "landed at " << ::testing::PrintToString(landed);
        EXPECT_EQ(sim.frameRequestCount(w), 1) << "no re-issue: it cannot go further";

        // Moved away by the user: the frame read again.
        sim.setUserFrame(w, landed.translated(300, 40));
        EXPECT_EQ(placed(w), landed.translated(300, 40));
        // Sent to a position only: no frame to be at.
        WindowMover(sim.windows(), scheduler).move(w, QPointF(10, 10));
        scheduler.advance(300ms);
        EXPECT_EQ(placed(w), sim.window(w).frame);
        sim.closeWindow(w);
    }
}

// The window manager may answer with a frame of its own (it keeps the window on the screen, or
// applies what a client asks for): the first frame reported after the request is its answer, and
// the window is where it was sent until it moves from there. The drag monitor reports it.
TEST_F(OwnMovesTest, TheFirstFrameReportedAfterTheRequestIsTheAnswer)
{
    SimWindow refusing = plain;
    refusing.refusesMoves = true;
    const WindowRef w = sim.addWindow(refusing);
    WindowMover(sim.windows(), scheduler).move(w, zoneOne);
    const auto sent = scheduler.monotonicNow();
    EXPECT_TRUE(moves.explains(w, sent, sent + 100ms));
    scheduler.advance(300ms);
    const QRectF answer(20, 0, 600, 1000);
    sim.setUserFrame(w, answer);
    // A frame read is no answer unless the window can take no nearer frame.
    moves.seen(w, answer);
    EXPECT_TRUE(moves.explains(w, sent, sent + 400ms));
    EXPECT_EQ(placed(w), answer);

    moves.answered(w, answer, sent + 400ms);
    EXPECT_FALSE(moves.explains(w, sent, sent + 400ms)) << "landed: the next frames are someone else's";
    EXPECT_EQ(placed(w), zoneOne);
    sim.setUserFrame(w, answer.translated(100, 0));
    EXPECT_EQ(placed(w), answer.translated(100, 0));

    // A frame reported long after the request answers nothing.
    WindowMover(sim.windows(), scheduler).move(w, zoneOne);
    const auto again = scheduler.monotonicNow();
    scheduler.advance(2s);
    moves.answered(w, answer, again + 2s);
    sim.setUserFrame(w, answer);
    EXPECT_EQ(placed(w), answer);
}

// Terminals and fixed-size windows land short of the target for good: the request lands with the
// first frame that is as near as they can go, read at the press or reported, and explains no
// frame after it; the frame the window had before the request lands nothing.
TEST_F(OwnMovesTest, ARequestLandsWhereTheWindowCanTakeIt)
{
    for (const SimWindow &kind : {terminal, fixedSize, widerThanTheZone}) {
        SCOPED_TRACE(kind.pid);
        const WindowRef w = sim.addWindow(kind);
        sim.setApplyDelay(50ms);
        WindowMover(sim.windows(), scheduler).move(w, zoneOne);
        const auto sent = scheduler.monotonicNow();
        moves.seen(w, kind.frame);
        EXPECT_TRUE(moves.explains(w, sent, sent + 10ms)) << "the frame before the request is no landing";
        scheduler.advance(60ms);
        const QRectF landed = sim.window(w).frame;
        ASSERT_NE(landed, zoneOne);
        ASSERT_EQ(landed.topLeft(), zoneOne.topLeft());
        EXPECT_TRUE(moves.explains(w, sent, sent + 60ms));
        moves.seen(w, landed);
        EXPECT_FALSE(moves.explains(w, sent, sent + 60ms));
        sim.closeWindow(w);
    }
}

} // namespace
