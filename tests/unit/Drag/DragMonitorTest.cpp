#include "Drag/DragMonitor.h"

#include "Apps/AppRuleEngine.h"
#include "Settings/SnapModifier.h"
#include "Window/SnapFeedback.h"
#include "Window/OwnMoves.h"
#include "Window/WindowMover.h"
#include "DragTestSupport.h"
#include "support/AppRules.h"
#include "support/SimDesktop.h"
#include "support/TestMessages.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString editor = QStringLiteral("org.example.Editor");
constexpr std::uint64_t shift = PointerMonitor::shiftFlag;
constexpr std::uint64_t control = PointerMonitor::controlFlag;
const QRectF startFrame(100, 100, 800, 600);
// On the title bar of the window at startFrame.
const QPointF grip(300, 110);

std::string describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// What a drag can show when something ends it: the modifiers held and where the pointer is.
struct SnapInProgress
{
    const char *name;
    std::uint64_t flags;
    QPointF at;
};
const SnapInProgress snapsInProgress[] = {
    {"zone snap", shift, {900, 540}},
    {"edge hint", 0, {10, 540}},
    {"span", shift | control, {1500, 540}},
};

class DragMonitorTest : public ::testing::Test, protected SimDesktop
{
protected:
    std::unique_ptr<AppRuleEngine> rules;
    std::unique_ptr<DrawnOverlay> overlay;
    SnapFeedback snapFeedback;
    std::unique_ptr<DragMonitor> monitor;
    WindowRef window;
    Layout columns = Layout::threeColumns();

    void SetUp() override
    {
        // No desktop entries: every application id is its WM_CLASS class.
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toLocal8Bit());
        sim.addScreen({0, 0, 1920, 1080}, std::nullopt, QStringLiteral("DP-1"), {}, true);
        preferences.setZoneGap(0);
        preferences.setScreenMargin(0);
        preferences.setSnapModifier(SnapModifier::shift);
        preferences.setSpanModifier(SnapModifier::control);
        preferences.setDragToEdgeEnabled(true);
        makeMonitor();
        window = sim.addWindow({.pid = 42, .appId = editor, .title = QStringLiteral("notes"), .frame = startFrame});
    }

    // Made again after the screens change, as the program's display manager follows them.
    void makeMonitor()
    {
        monitor.reset();
        displays = std::make_unique<DisplayManager>(sim.displays());
        rules = std::make_unique<AppRuleEngine>(
            *store, *displays, preferences, sim.windows(), Applications::Resolver(), sim.desktops(), scheduler);
        overlay = std::make_unique<DrawnOverlay>(*store, *displays, preferences, reducedMotion, scheduler);
        useLayout(columns);
        monitor = std::make_unique<DragMonitor>(
            overlay->controller, preferences, *rules, *displays, snapFeedback, sim.pointer(), sim.dragObserver(),
            sim.windows(), sim.desktops(), scheduler);
        monitor->start();
    }

    // The layout every display shows.
    void useLayout(const Layout &layout)
    {
        for (const Screen &screen : displays->screens())
            store->setLiveLayout(layout, *screen.displayUUID);
    }

    void press(const QPointF &at = grip)
    {
        sim.pointer().moveTo(at);
        sim.pointer().press(1);
    }
    // The pointer moves; the window manager has not moved the window yet.
    void move(const QPointF &to) { sim.pointer().moveTo(to); }
    // The pointer moves and the window manager reports the window where the pointer took it, a
    // step behind the motion, as X11 does.
    void drag(const QPointF &to)
    {
        move(to);
        sim.setUserFrame(window, startFrame.translated(to - grip));
    }
    void hold(std::uint64_t flags) { sim.pointer().setModifiers(flags); }
    void release()
    {
        sim.pointer().release(1);
        scheduler.advance(300ms);
    }
    QRectF frame() const { return sim.window(window).frame; }
    // The frame the window was asked for last; none when nothing moved it.
    std::optional<QRectF> requested() const
    {
        const auto &requests = sim.frameRequests();
        if (requests.isEmpty())
            return std::nullopt;
        return requests.last().frame;
    }
};

TEST_F(DragMonitorTest, ZoneSnapWithTheModifierPressedMidMove)
{
    press();
    drag({400, 300});
    EXPECT_TRUE(monitor->isDragging());
    EXPECT_TRUE(overlay->showing().isEmpty());
    hold(shift);
    EXPECT_TRUE(monitor->isSnapping()) << "pressing the modifier switches at once, without motion";
    EXPECT_EQ(overlay->showing(), QStringLiteral("zones DP-1"));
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
    drag({900, 540});
    drag({1500, 540});
    EXPECT_EQ(overlay->selection().size(), 3);
    hold(shift);
    drag({1510, 540});
    EXPECT_EQ(overlay->selection().size(), 3) << "zones are never taken out of a span";
    release();
    EXPECT_EQ(frame(), QRectF(0, 0, 1920, 1080)) << describe(frame());
}

TEST_F(DragMonitorTest, ANewSnapStartsWithAnEmptySelection)
{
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
    sim.clearFrameRequests();
    press();
    drag({960, 540});
    release();
    EXPECT_FALSE(requested());
}

TEST_F(DragMonitorTest, HintRedrawsOnlyWhenTheTargetChanges)
{
    press();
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

    hold(0);
    EXPECT_FALSE(monitor->isSnapping()) << "zones back to the edge hint at once";
    EXPECT_EQ(monitor->edgeTarget(), EdgeSnapTarget::leftHalf);
    EXPECT_EQ(overlay->showing(), QStringLiteral("hint 0,0,0.5,1 DP-1"));

    hold(shift | control);
    drag({300, 540});
    EXPECT_EQ(overlay->selection().size(), 1);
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
        ASSERT_FALSE(overlay->showing().isEmpty());
        sim.pointer().pressEscape();
        sim.setUserFrame(window, startFrame);
        EXPECT_TRUE(overlay->showing().isEmpty()) << "the overlay goes with the move";
        move(c.at + QPointF(5, 5));
        EXPECT_TRUE(overlay->showing().isEmpty()) << "the rest of the press shows nothing";
        release();
        hold(0);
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
    drag({1300, 540});
    release();
    EXPECT_EQ(frame(), QRectF(1280, 0, 320, 1080)) << describe(frame());
}

TEST_F(TwoDisplayDragTest, SameTargetOnTheNextDisplayShowsThere)
{
    press();
    drag({100, 10});
    EXPECT_EQ(overlay->showing(), QStringLiteral("hint 0,0,0.5,0.5 left"));
    drag({1000, 10});
    EXPECT_EQ(overlay->showing(), QStringLiteral("hint 0,0,0.5,0.5 right"));
    EXPECT_EQ(overlay->draws(), 2);
    release();
    EXPECT_EQ(frame(), QRectF(960, 0, 480, 540)) << describe(frame());
}

} // namespace
