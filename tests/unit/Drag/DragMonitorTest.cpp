/*
 * Drives a drag monitor with simulated presses, motion, modifiers and window events, and checks
 * what the overlay shows and where the window ends up. The tests share one order: press(), motion,
 * release(), with hold() replacing the set of held modifiers at any point. frame() tells where the
 * window stands and requested() whether a frame was asked for, so a plain move changes only the
 * first. Outside the two-display tests the display is 1920 x 1080 with three columns of 640.
 */
#include "DragMonitorFixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST_F(DragMonitorTest, ZoneSnapWithTheModifierPressedMidMove)
{
    press();
    drag({400, 300});
    EXPECT_TRUE(monitor->isDragging());
    EXPECT_TRUE(overlay->showing().isEmpty());
    hold(shift);
    EXPECT_TRUE(monitor->isSnapping()) << "pressing the modifier switches at once, without motion";
    EXPECT_EQ(overlay->showing(), QStringLiteral("zones DP-1"));
    // x = 900 lies in the middle column, 640 to 1280, so the release gives that column's frame.
    drag({900, 540});
    release();
    EXPECT_EQ(frame(), QRectF(640, 0, 640, 1080)) << describe(frame());
    EXPECT_TRUE(overlay->showing().isEmpty());
    EXPECT_FALSE(monitor->mouseIsDown());
    EXPECT_FALSE(monitor->capturedWindow());
}

TEST_F(DragMonitorTest, SpanCollectsEveryZoneCrossedAndKeepsThemWhenTheSpanKeyGoes)
{
    press();
    drag({300, 540});
    hold(shift | control);
    // The first column counts although the keys went down with the pointer already in it. 900 adds
    // the second and 1500 the third, and the final frame is the union of all three.
    drag({900, 540});
    drag({1500, 540});
    EXPECT_EQ(overlay->selection().size(), 3);
    // Only control goes here. The release still applies the whole span, not just the column under
    // 1510.
    hold(shift);
    drag({1510, 540});
    EXPECT_EQ(overlay->selection().size(), 3) << "zones are never taken out of a span";
    release();
    EXPECT_EQ(frame(), QRectF(0, 0, 1920, 1080)) << describe(frame());
}

TEST_F(DragMonitorTest, ANewSnapStartsWithAnEmptySelection)
{
    // Plants a leftover id before the snap begins. If it survived, the third column would count as
    // collected, whereas the release at x = 300 must give the first column alone.
    overlay->selection().insert(columns.zones[2].id);
    press();
    drag({300, 540});
    hold(shift);
    EXPECT_TRUE(overlay->selection().isEmpty());
    ASSERT_TRUE(overlay->drawn(QStringLiteral("DP-1")));
    EXPECT_TRUE(overlay->drawn(QStringLiteral("DP-1"))->selectedZoneIDs.isEmpty()) << "no zone drawn as collected";
    release();
    EXPECT_EQ(frame(), QRectF(0, 0, 640, 1080)) << describe(frame());
}

// A corner wins even when the pointer is close to just one of its edges: (100, 10) gives the upper
// left quarter and (10, 1000) the lower left one. The middle of the top fills the display, but the
// middle of the bottom takes only the lower half.
TEST_F(DragMonitorTest, EdgeTargetsApplyWithoutAModifier)
{
    // Pointer positions in window space (y down) on a 1920 x 1080 display.
    const struct
    {
        QPointF at;
        QRectF frame;
    } cases[] = {
        {{10, 540}, {0, 0, 960, 1080}},
        {{100, 10}, {0, 0, 960, 540}},
        {{960, 5}, {0, 0, 1920, 1080}},
        {{10, 1000}, {0, 540, 960, 540}},
        {{1915, 540}, {960, 0, 960, 1080}},
        {{1800, 1075}, {960, 540, 960, 540}},
        {{960, 1079}, {0, 540, 1920, 540}},
        // The pointer pushed against the top of the screen rests on row 0.
        {{960, 0}, {0, 0, 1920, 1080}},
    };
    for (const auto &c : cases) {
        // The previous case resized the window, so each pass starts again from startFrame.
        sim.setUserFrame(window, startFrame);
        press();
        drag(c.at);
        release();
        EXPECT_EQ(frame(), c.frame) << "at " << c.at.x() << "," << c.at.y() << ": " << describe(frame());
    }
}

TEST_F(DragMonitorTest, NoEdgeSnapWhenTurnedOffOrAwayFromTheEdges)
{
    preferences.setDragToEdgeEnabled(false);
    press();
    drag({10, 540});
    release();
    EXPECT_EQ(overlay->draws(), 0) << "no hint";
    EXPECT_EQ(frame(), startFrame.translated(QPointF(10, 540) - grip));

    preferences.setDragToEdgeEnabled(true);
    sim.setUserFrame(window, startFrame);
    // Forgets earlier requests, so that requested() below speaks for the second drag only.
    sim.clearFrameRequests();
    press();
    drag({960, 540});
    release();
    EXPECT_FALSE(requested());
}

TEST_F(DragMonitorTest, HintRedrawsOnlyWhenTheTargetChanges)
{
    press();
    // These three positions all mean the left half, so moving between them must not draw again. At
    // y = 1000 the target becomes the lower left quarter, which makes the second draw.
    drag({10, 400});
    drag({10, 500});
    drag({12, 600});
    EXPECT_EQ(overlay->draws(), 1);
    EXPECT_EQ(overlay->showing(), QStringLiteral("hint 0,0,0.5,1 DP-1"));
    drag({10, 1000});
    EXPECT_EQ(overlay->draws(), 2);
    EXPECT_EQ(overlay->showing(), QStringLiteral("hint 0,0.5,0.5,0.5 DP-1"));
    drag({500, 600});
    EXPECT_TRUE(overlay->showing().isEmpty()) << "leaving every band hides the hint";
    EXPECT_FALSE(monitor->edgeTarget());
    release();
    EXPECT_EQ(requested(), std::nullopt);
}

// Idle, Pressed, Dragging, Zone snapping and Edge hint, and the ways between them.
TEST_F(DragMonitorTest, StatesFollowTheModifiersAndTheEdges)
{
    press();
    EXPECT_TRUE(monitor->mouseIsDown());
    EXPECT_FALSE(monitor->isDragging());
    hold(shift);
    EXPECT_FALSE(monitor->isSnapping()) << "a modifier before the drag starts changes nothing";
    hold(0);

    drag({10, 540});
    ASSERT_EQ(monitor->edgeTarget(), EdgeSnapTarget::leftHalf);
    hold(shift);
    EXPECT_TRUE(monitor->isSnapping()) << "edge hint to zones at once";
    EXPECT_FALSE(monitor->edgeTarget());
    EXPECT_EQ(overlay->showing(), QStringLiteral("zones DP-1"));

    // The pointer still rests at (10, 540), so the edge target has to come back from the modifier
    // change alone, without motion.
    hold(0);
    EXPECT_FALSE(monitor->isSnapping()) << "zones back to the edge hint at once";
    EXPECT_EQ(monitor->edgeTarget(), EdgeSnapTarget::leftHalf);
    EXPECT_EQ(overlay->showing(), QStringLiteral("hint 0,0,0.5,1 DP-1"));

    hold(shift | control);
    drag({300, 540});
    EXPECT_EQ(overlay->selection().size(), 1);
    // Leaves the edge before the modifiers go, because there the hint would take over again as it
    // did above.
    drag({960, 540});
    hold(0);
    EXPECT_FALSE(monitor->isSnapping());
    EXPECT_TRUE(overlay->showing().isEmpty()) << "away from the edges the overlay goes";
    EXPECT_TRUE(overlay->selection().isEmpty());
    EXPECT_TRUE(monitor->isDragging());

    release();
    EXPECT_FALSE(requested());
    EXPECT_FALSE(monitor->mouseIsDown());
    EXPECT_FALSE(monitor->isDragging());
}

// Escape makes the window manager give up its move and put the window back: whatever the drag
// previewed, the release moves nothing, and the drag after it snaps as usual.
TEST_F(DragMonitorTest, EscapeCancelsTheSnapOfTheMoveItCancels)
{
    for (const SnapInProgress &c : snapsInProgress) {
        SCOPED_TRACE(c.name);
        sim.setUserFrame(window, startFrame);
        sim.clearFrameRequests();
        press();
        drag({400, 300});
        hold(c.flags);
        drag(c.at);
        // Without a preview to cancel, the checks for an empty overlay would pass without testing
        // anything.
        ASSERT_FALSE(overlay->showing().isEmpty());
        sim.pointer().pressEscape();
        // Plays the window manager's part of putting the window back.
        sim.setUserFrame(window, startFrame);
        EXPECT_TRUE(overlay->showing().isEmpty()) << "the overlay goes with the move";
        move(c.at + QPointF(5, 5));
        EXPECT_TRUE(overlay->showing().isEmpty()) << "the rest of the press shows nothing";
        release();
        hold(0);
        // googletest evaluates the streamed text only when the check fails, so the optional is
        // dereferenced only when it holds a value.
        EXPECT_FALSE(requested()) << describe(*requested());
        EXPECT_EQ(frame(), startFrame) << describe(frame());
    }

    press();
    drag({400, 300});
    hold(shift);
    drag({900, 540});
    release();
    hold(0);
    EXPECT_EQ(frame(), QRectF(640, 0, 640, 1080)) << describe(frame());
}

// The dragged window closes with the button still down: whatever the drag showed goes at once,
// and the release moves nothing. A window that closes before it was taken for the drag ends the
// press the same way; another window closing changes nothing.
TEST_F(DragMonitorTest, TheDraggedWindowClosingTakesTheOverlayAndTheReleaseMovesNothing)
{
    for (const SnapInProgress &c : snapsInProgress) {
        SCOPED_TRACE(c.name);
        window = sim.addWindow({.pid = 42, .appId = editor, .title = QStringLiteral("notes"), .frame = startFrame});
        press();
        drag({400, 300});
        hold(c.flags);
        drag(c.at);
        ASSERT_TRUE(monitor->capturedWindow());
        ASSERT_FALSE(overlay->showing().isEmpty());
        sim.clearFrameRequests();
        sim.closeWindow(window);
        EXPECT_TRUE(overlay->showing().isEmpty()) << "the overlay goes with the window";
        // The monitor ends the press at the close, before release() lets the button go.
        EXPECT_FALSE(monitor->mouseIsDown());
        move(c.at + QPointF(5, 5));
        EXPECT_TRUE(overlay->showing().isEmpty()) << "the rest of the press shows nothing";
        release();
        hold(0);
        EXPECT_FALSE(requested()) << describe(*requested());
    }

    // Closed before the drag took it: nothing shows for the rest of the press.
    window = sim.addWindow({.pid = 42, .appId = editor, .title = QStringLiteral("notes"), .frame = startFrame});
    press();
    move({400, 300});
    sim.closeWindow(window);
    hold(shift);
    move({900, 540});
    EXPECT_TRUE(overlay->showing().isEmpty());
    release();
    hold(0);

    // Another window closing mid-drag leaves the snap alone.
    window = sim.addWindow({.pid = 42, .appId = editor, .title = QStringLiteral("notes"), .frame = startFrame});
    const WindowRef other = sim.addWindow(
        {.pid = 43, .appId = QStringLiteral("org.example.Other"), .frame = QRectF(1200, 600, 300, 200)});
    press();
    drag({400, 300});
    hold(shift);
    drag({900, 540});
    sim.closeWindow(other);
    EXPECT_EQ(overlay->showing(), QStringLiteral("zones DP-1"));
    release();
    hold(0);
    EXPECT_EQ(frame(), QRectF(640, 0, 640, 1080)) << describe(frame());
}

// Two displays of 960 x 1080 side by side replace the fixture's own, so the right one begins at x
// = 960 and a column is 320 wide. The monitor is made anew once both are in place.
class TwoDisplayDragTest : public DragMonitorTest
{
protected:
    void SetUp() override
    {
        DragMonitorTest::SetUp();
        sim.setScreens({});
        sim.addScreen({0, 0, 960, 1080}, std::nullopt, QStringLiteral("left"), {}, true);
        sim.addScreen({960, 0, 960, 1080}, std::nullopt, QStringLiteral("right"));
        makeMonitor();
    }
};

TEST_F(TwoDisplayDragTest, ZoneOfTheDisplayUnderTheRelease)
{
    press();
    drag({300, 540});
    hold(shift);
    // x = 1300 is 340 into the right display, which is its second column, starting at 960 + 320 =
    // 1280. The snap began over the left display, but the release decides.
    drag({1300, 540});
    release();
    EXPECT_EQ(frame(), QRectF(1280, 0, 320, 1080)) << describe(frame());
}

TEST_F(TwoDisplayDragTest, SameTargetOnTheNextDisplayShowsThere)
{
    press();
    drag({100, 10});
    EXPECT_EQ(overlay->showing(), QStringLiteral("hint 0,0,0.5,0.5 left"));
    // The target is still the upper left quarter and only the display differs. Comparing targets
    // alone would leave the hint on the left display.
    drag({1000, 10});
    EXPECT_EQ(overlay->showing(), QStringLiteral("hint 0,0,0.5,0.5 right"));
    EXPECT_EQ(overlay->draws(), 2);
    release();
    EXPECT_EQ(frame(), QRectF(960, 0, 480, 540)) << describe(frame());
}

} // namespace
