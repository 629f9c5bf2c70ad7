#include "DragMonitorFixture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// What proves that the pointer drags a window, and whose window it drags.
namespace {

TEST_F(DragMonitorTest, DragStartsAtFourPointsOfTravel)
{
    hold(shift);
    press();
    sim.setUserFrame(window, startFrame.translated(3, 0));
    move(grip + QPointF(3, 0));
    EXPECT_FALSE(monitor->isDragging());
    move(grip + QPointF(0, 2.9));
    EXPECT_FALSE(monitor->isDragging());
    EXPECT_TRUE(overlay->showing().isEmpty());
    move(grip + QPointF(0, 4));
    EXPECT_TRUE(monitor->isDragging()) << "dx² + dy² = 16";
    EXPECT_TRUE(monitor->isSnapping()) << "the event that starts the drag also updates the snap";
}

TEST_F(DragMonitorTest, WindowCountsAsMovedFromOnePoint)
{
    hold(shift);
    press();
    move({600, 500});
    sim.setUserFrame(window, startFrame.translated(0.6, 0.7));
    EXPECT_FALSE(monitor->capturedWindow()) << "0.85 points is no move";
    sim.setUserFrame(window, startFrame.translated(0, 1));
    EXPECT_EQ(monitor->capturedWindow(), window);
}

TEST_F(DragMonitorTest, ProofArrivingAfterTheMotionRunsTheUpdateAgain)
{
    hold(shift);
    press();
    move({900, 540});
    EXPECT_TRUE(monitor->isDragging());
    EXPECT_FALSE(monitor->isSnapping()) << "no window is known to move yet";
    EXPECT_TRUE(overlay->showing().isEmpty());
    // The window manager's report of the move it made for that motion.
    sim.setUserFrame(window, startFrame.translated(QPointF(900, 540) - grip));
    EXPECT_TRUE(monitor->isSnapping());
    release();
    EXPECT_EQ(frame(), QRectF(640, 0, 640, 1080)) << describe(frame());
}

TEST_F(DragMonitorTest, TextSelectionMovesNothing)
{
    // A drag inside a window that selects text: the window stays where it is, so no update
    // ever captures it, however long the drag.
    hold(shift);
    press({300, 135});
    for (int x = 310; x <= 900; x += 10)
        move({double(x), 140});
    EXPECT_FALSE(monitor->capturedWindow());
    EXPECT_TRUE(overlay->showing().isEmpty());
    release();
    EXPECT_FALSE(requested());
    EXPECT_EQ(frame(), startFrame);
}

TEST_F(DragMonitorTest, MoveRequestOfAClientDecoratedWindowIsProofEnough)
{
    hold(shift);
    press();
    move({900, 540});
    EXPECT_FALSE(monitor->capturedWindow());
    sim.dragObserver().requestMove(window);
    EXPECT_EQ(monitor->capturedWindow(), window);
    release();
    EXPECT_EQ(frame(), QRectF(640, 0, 640, 1080)) << describe(frame());
}

TEST_F(DragMonitorTest, MoveRequestOfAnotherWindowProvesNothing)
{
    const WindowRef other = sim.addWindow(
        {.pid = 43, .appId = QStringLiteral("org.example.Other"), .frame = {1200, 100, 400, 300}}, false);
    hold(shift);
    press();
    move({900, 540});
    sim.dragObserver().requestMove(other);
    EXPECT_FALSE(monitor->capturedWindow());
}

TEST_F(DragMonitorTest, FocusedWindowMovingProvesTheDragWhenNoWindowIsUnderThePointer)
{
    // The press lands where no window is; the focused window moves all the same (the window
    // manager moves it for a keyboard-started move, say).
    sim.activate(window);
    hold(shift);
    press({1700, 900});
    move({1500, 800});
    EXPECT_FALSE(monitor->capturedWindow());
    sim.setUserFrame(window, startFrame.translated(-20, 0));
    EXPECT_EQ(monitor->capturedWindow(), window);
}

TEST_F(DragMonitorTest, WindowUnderThePointerIsTakenOverTheFocusedOne)
{
    const WindowRef focused = sim.addWindow(
        {.pid = 43, .appId = QStringLiteral("org.example.Other"), .frame = {1200, 100, 400, 300}}, false);
    sim.activate(focused);
    press();
    drag({10, 540});
    release();
    EXPECT_EQ(frame(), QRectF(0, 0, 960, 1080)) << describe(frame());
    EXPECT_EQ(sim.frameRequestCount(focused), 0);
}

TEST_F(DragMonitorTest, IgnoredApplicationNeverGetsAnOverlayOrAHint)
{
    store->upsert(AppRules::ignoring(editor, QStringLiteral("Editor")));
    press();
    drag({300, 540});
    hold(shift);
    drag({900, 540});
    hold(0);
    drag({10, 540});
    EXPECT_FALSE(monitor->capturedWindow()) << "capture is tried again and fails again";
    EXPECT_EQ(overlay->draws(), 0) << "neither zones nor a hint";
    release();
    EXPECT_FALSE(requested());
}

TEST_F(DragMonitorTest, OurOwnWindowIsNotTheDraggedWindow)
{
    const WindowRef own = sim.addWindow({.pid = std::int32_t(QCoreApplication::applicationPid()),
                                            .appId = QStringLiteral("Paneloom"),
                                            .frame = {1000, 100, 600, 400}},
        false);
    press({1100, 110});
    sim.pointer().moveTo({10, 540});
    sim.setUserFrame(own, QRectF(1000, 100, 600, 400).translated(QPointF(10, 540) - QPointF(1100, 110)));
    EXPECT_FALSE(monitor->capturedWindow());
    release();
    EXPECT_EQ(sim.frameRequestCount(own), 0);
}

// A press on a panel of ours (a seam handle) moves windows through the program: whatever then
// moves, and whichever keys are held, no window is being dragged by the user.
TEST_F(DragMonitorTest, APressOnAPanelOfOursIsNoWindowDrag)
{
    std::unique_ptr<PointerArea> handle
        = sim.panels().makePointerArea(FloatingPanels::Level::SeamHandles, QStringLiteral("Seam Handle"));
    handle->setGeometry(QRect(893, 6, 14, 1068));
    handle->show();
    for (const std::uint64_t flags : {std::uint64_t(0), shift}) {
        SCOPED_TRACE(flags);
        sim.setUserFrame(window, startFrame);
        sim.activate(window);
        hold(flags);
        press({900, 540});
        // The focused window moves with the pointer, as a window beside the seam does.
        for (const double x : {700.0, 400.0, 100.0, 4.0}) {
            move({x, 540});
            sim.setUserFrame(window, startFrame.translated(x - 900, 0));
        }
        EXPECT_FALSE(monitor->capturedWindow());
        EXPECT_EQ(overlay->draws(), 0) << "neither zones nor a hint";
        release();
        hold(0);
        EXPECT_FALSE(requested());
    }
    // Away from the panel a press is the user's again.
    sim.setUserFrame(window, startFrame);
    press();
    drag({10, 540});
    release();
    EXPECT_EQ(frame(), QRectF(0, 0, 960, 1080)) << describe(frame());
}

// The program moves windows by itself (hot keys, auto-fill, restores, seam drags). Such a move in
// the middle of a press that drags no window proves nothing; where the program put the window is
// where a drag of the user's starts from.
TEST_F(DragMonitorTest, MovesTheProgramMakesAreNotTheUsersDrag)
{
    const QRectF target(960, 0, 960, 1080);
    struct Case
    {
        const char *name;
        std::uint64_t flags;
        QPointF pressAt; // on the desktop, or inside the window selecting text
        std::function<void(const WindowMover &)> moveIt;
    };
    const Case cases[] = {
        {"frame, no key", 0, {1700, 900}, [&](const WindowMover &m) { m.move(window, target); }},
        {"frame, snap key", shift, {1700, 900}, [&](const WindowMover &m) { m.move(window, target); }},
        {"live frame, text selection", 0, {300, 400}, [&](const WindowMover &m) { m.applyImmediate(window, target); }},
        {"position, snap key", shift, {300, 400}, [&](const WindowMover &m) { m.move(window, target.topLeft()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.setUserFrame(window, startFrame);
        sim.activate(window);
        scheduler.advance(2s);
        const qsizetype requestsBefore = sim.frameRequests().size();
        hold(c.flags);
        press(c.pressAt);
        move({1000, 500});
        c.moveIt(WindowMover(sim.windows(), scheduler));
        scheduler.advance(300ms);
        ASSERT_EQ(frame().topLeft(), target.topLeft()) << describe(frame());
        move({4, 540});
        EXPECT_FALSE(monitor->capturedWindow());
        EXPECT_EQ(overlay->draws(), 0) << "neither zones nor a hint";
        release();
        hold(0);
        EXPECT_EQ(sim.frameRequests().size(), requestsBefore + 1) << "the program's move alone";
    }

    // Right after the program placed it, the user grabs the window: that drag is the user's,
    // even when the grab comes a moment after the request, once the window is where it was sent.
    scheduler.advance(2s);
    WindowMover(sim.windows(), scheduler).move(window, target);
    scheduler.advance(50ms);
    const QRectF placed = frame();
    ASSERT_EQ(placed, target) << describe(placed);
    const QPointF grab = placed.topLeft() + QPointF(200, 10);
    press(grab);
    move({10, 540});
    sim.setUserFrame(window, placed.translated(QPointF(10, 540) - grab));
    EXPECT_EQ(monitor->capturedWindow(), window);
    release();
    EXPECT_EQ(frame(), QRectF(0, 0, 960, 1080)) << describe(frame());
}

// A terminal (character cells), a fixed-size window and one with a minimum size wider than the
// zone never take the frame the program sends them exactly. The window manager's answer lands the
// request all the same, read at the press or reported during it, so the user's drag right after
// it is the user's: no frame of that drag is taken for the program's request.
TEST_F(DragMonitorTest, ADragRightAfterTheProgramPlacedAWindowThatCannotTakeTheFrameIsTheUsers)
{
    const QMarginsF titleBar(1, 20, 1, 1);
    const struct
    {
        const char *name;
        SimWindow window;
    } kinds[] = {
        {"terminal", {.pid = 51, .appId = QStringLiteral("Term"), .frame = startFrame, .decorations = titleBar,
                         .sizeIncrement = {6, 13}, .baseSize = {4, 4}}},
        {"fixed size", {.pid = 52, .appId = QStringLiteral("Fixed"), .frame = {100, 100, 502, 421},
                           .decorations = titleBar, .minSize = {500, 400}, .maxSize = {500, 400}}},
        {"wider than the zone", {.pid = 53, .appId = QStringLiteral("Wide"), .frame = {100, 100, 802, 421},
                                    .decorations = titleBar, .minSize = {800, 300}}},
    };
    const struct
    {
        const char *name;
        std::chrono::milliseconds answerAfter;
        std::chrono::milliseconds pressAfter;
        std::chrono::milliseconds dragAfter; // after the press
    } timings[] = {
        {"answered before the press", 50ms, 150ms, 200ms},
        {"answered during the press", 120ms, 20ms, 200ms},
        // The mover looks again 130 ms after its request, the window in the user's hand by then.
        {"dragged before the mover looks again", 30ms, 60ms, 20ms},
    };
    const QRectF zoneOne(0, 0, 640, 1080);
    for (const auto &kind : kinds) {
        for (const auto &timing : timings) {
            SCOPED_TRACE(std::string(kind.name) + ", " + timing.name);
            const WindowRef w = sim.addWindow(kind.window);
            sim.setApplyDelay(timing.answerAfter);
            scheduler.advance(2s);
            WindowMover(sim.windows(), scheduler).move(w, zoneOne);
            scheduler.advance(timing.pressAfter);
            // On the title bar where the window is sent.
            const QPointF grab(200, 10);
            press(grab);
            move(grab + QPointF(2, 0));
            scheduler.advance(timing.dragAfter);
            const QRectF landed = sim.window(w).frame;
            ASSERT_EQ(landed.topLeft(), zoneOne.topLeft());
            // The user carries it to the left edge.
            for (const QPointF to : {QPointF(100, 300), QPointF(4, 540)}) {
                move(to);
                sim.setUserFrame(w, landed.translated(to - grab));
            }
            scheduler.advance(200ms);
            EXPECT_EQ(monitor->capturedWindow(), w);
            EXPECT_EQ(monitor->edgeTarget(), EdgeSnapTarget::leftHalf);
            EXPECT_EQ(sim.frameRequestCount(w), 1) << "the program's request is not sent again";
            release();
            EXPECT_EQ(requested(), QRectF(0, 0, 960, 1080));
            sim.closeWindow(w);
        }
    }
}

TEST_F(DragMonitorTest, ReleaseOverNoZoneMovesNothing)
{
    // A layout whose one zone leaves the right half of the display free.
    Layout half = columns;
    half.zones = {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt}};
    useLayout(half);
    press();
    drag({400, 540});
    hold(shift);
    drag({1500, 540});
    release();
    EXPECT_FALSE(requested());
    EXPECT_TRUE(overlay->showing().isEmpty());
}

TEST_F(DragMonitorTest, ASnapIsReportedForTheSnapAnimation)
{
    QList<std::pair<QRectF, QRectF>> animations;
    QObject::connect(&snapFeedback, &SnapFeedback::snapAnimated, [&](const QRectF &from, const QRectF &to) {
        animations << std::pair{from, to};
    });
    press();
    drag({10, 540});
    release();
    ASSERT_EQ(animations.size(), 1);
    EXPECT_EQ(animations[0].first, startFrame.translated(QPointF(10, 540) - grip)) << "where the drag left it";
    EXPECT_EQ(animations[0].second, requested());
}

TEST_F(DragMonitorTest, GapAndMarginShapeTheFrame)
{
    preferences.setZoneGap(10);
    preferences.setScreenMargin(4);
    press();
    drag({300, 540});
    hold(shift);
    drag({900, 540});
    release();
    EXPECT_EQ(frame(), QRectF(645, 4, 630, 1072)) << describe(frame());
}

TEST_F(DragMonitorTest, OtherButtonsAreNotDrags)
{
    hold(shift);
    sim.pointer().moveTo(grip);
    sim.pointer().press(3);
    drag({900, 540});
    EXPECT_FALSE(monitor->mouseIsDown());
    sim.pointer().release(3);
    scheduler.advance(300ms);
    EXPECT_FALSE(requested());
}

TEST_F(DragMonitorTest, StopDropsTheDragAndListensNoMore)
{
    press();
    drag({10, 540});
    ASSERT_FALSE(overlay->showing().isEmpty());
    monitor->stop();
    EXPECT_TRUE(overlay->showing().isEmpty());
    EXPECT_FALSE(monitor->mouseIsDown());
    EXPECT_FALSE(sim.dragObserver().isRunning());
    release();
    EXPECT_FALSE(requested());

    monitor->start();
    monitor->start();
    sim.setUserFrame(window, startFrame);
    press();
    drag({10, 540});
    release();
    EXPECT_EQ(frame(), QRectF(0, 0, 960, 1080)) << "started again, it snaps again";
}

TEST_F(DragMonitorTest, UnobservableDesktopIsLoggedAndSnapsNothing)
{
    TestMessages::expect(QStringLiteral("drag"), QStringLiteral("The pointer cannot be observed; windows are not snapped by dragging"));
    TestMessages::expect(QStringLiteral("drag"), QStringLiteral("Window moves cannot be observed; windows are not snapped by dragging"));
    monitor->stop();
    sim.pointer().setUnavailable(true);
    sim.dragObserver().setUnavailable(true);
    monitor->start();
    EXPECT_TRUE(monitor->isRunning());
    press();
    drag({10, 540});
    release();
    EXPECT_FALSE(requested());
}

} // namespace
