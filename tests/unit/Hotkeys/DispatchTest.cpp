/*
 * Checks how a pressed key reaches a window and what is remembered about it: which window is the
 * target, when restore points and settled frames are recorded, how a full-screen window is retried
 * later and how bursts of presses are merged. Many of the tests run on one 1920 × 1080 screen
 * bound to a two-column layout. press() lets 300 ms pass, enough for the recording 200 ms after an
 * action. Tests that look at a state in between call perform() and advance the fake clock
 * themselves. Outcomes are read from the simulator's frames and request counts and from the maps
 * in restorePoints().
 */
#include "ActionFixture.h"

#include <QLoggingCategory>

#include <cmath>
#include <limits>

namespace {

// The halves of twoColumns() on the 1920 × 1080 screen, 0.5 × 1920 = 960 wide, with no margin or
// gap taken off.
const QRectF zone1(0, 0, 960, 1080);
const QRectF zone2(960, 0, 960, 1080);

class Dispatch : public ActionFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the base creates the store that start() hands to the actions, and
        // start() creates the displays that bindLayouts() looks up.
        ActionFixture::SetUp();
        start();
        bindLayouts({twoColumns()});
    }
    // Logging rules apply to the whole process, so a rule switched on in one test would otherwise
    // reach the tests after it.
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
};

} // namespace

TEST_F(Dispatch, WithoutAFocusedWindowOnlyOneDebugLineIsWritten)
{
    // The message is a debug one, so its category is switched on before the key is pressed.
    QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.hotkeys.actions.debug=true"));
    const LogCursor log;
    press(HotkeyAction::moveToZone(1));
    EXPECT_EQ(log.messages(Log::hotkeyActions().category()),
        QStringList{QStringLiteral("Hotkey moveToZone.1 ignored: no focused window")});
    EXPECT_TRUE(actions->restorePoints().restoreRects().isEmpty());
    EXPECT_TRUE(sim.frameRequests().isEmpty());
}

TEST_F(Dispatch, TheDesktopAndDocksAreNeverTheTarget)
{
    // A file manager draws the desktop and has a window of its own; a panel process a dock.
    const WindowRef own = addWindow(home);
    for (const WindowType type : {WindowType::Desktop, WindowType::Dock}) {
        SCOPED_TRACE(int(type));
        // The element has the process and application id of the ordinary window, which leaves the
        // window type to tell the two apart.
        const WindowRef element = sim.addWindow(
            {.pid = 100, .appId = QStringLiteral("org.example.App100"), .frame = {0, 0, 1920, 1080}, .type = type});
        // A newly added window takes the focus. Without that the keys below would reach the
        // ordinary window and the test would prove nothing.
        ASSERT_EQ(sim.windows().activeWindow(), element);
        for (const HotkeyAction &action : {HotkeyAction::moveToZone(1), HotkeyAction::almostMaximize(),
                 HotkeyAction::tileWindowsIntoLayout(), HotkeyAction::fillDisplay()})
            press(action);
        // Covers requests for any window: the keys must not fall back to the application's
        // ordinary window either.
        EXPECT_TRUE(sim.frameRequests().isEmpty());
        sim.closeWindow(element);
    }
    // Off every display, the desktop still is no window to gather.
    sim.addWindow({.pid = 100,
        .appId = QStringLiteral("org.example.App100"),
        .frame = {3000, 0, 1920, 1080},
        .type = WindowType::Desktop});
    EXPECT_EQ(actions->gatherOffScreenWindows(displays->screens()[0]), 0);
    EXPECT_EQ(frame(own), home);
}

// The first action stores home as the restore point. The second finds the window where the first
// one left it, so home stays stored and restoring skips zone 1.
TEST_F(Dispatch, RestoreReturnsToTheFrameBeforeASeriesOfActionsOnce)
{
    const WindowRef w = addWindow(home);
    press(HotkeyAction::moveToZone(1));
    press(HotkeyAction::moveToZone(2));
    ASSERT_EQ(frame(w), zone2);
    press(HotkeyAction::restoreLastPosition());
    EXPECT_EQ(frame(w), home);
    // Restoring removes the settled frame too, so the next action starts with no record of this
    // window.
    EXPECT_FALSE(actions->restorePoints().restoreRects().contains(w));
    EXPECT_FALSE(actions->restorePoints().lastManagedRects().contains(w));

    // Resets the count, so the check below sees only what the second restore asks for.
    sim.clearFrameRequests();
    press(HotkeyAction::restoreLastPosition());
    EXPECT_EQ(frame(w), home);
    EXPECT_EQ(sim.frameRequestCount(w), 0) << "a restore point is used once";
}

// After the first key the settled frame is zone 1 at x 0. A drag to x 8 still counts as the same
// place, so restoring goes back to home. A drag to x 9 counts as the user's own move, and the
// dragged frame replaces home as the restore point.
TEST_F(Dispatch, AWindowMovedByHandBeyondEightPointsGetsANewRestorePoint)
{
    struct Drag
    {
        double by;
        bool newRestorePoint;
    };
    for (const Drag &drag : {Drag{8, false}, Drag{9, true}, Drag{40, true}}) {
        SCOPED_TRACE(drag.by);
        const WindowRef w = addWindow(home);
        press(HotkeyAction::moveToZone(1));
        const QRectF dragged = zone1.translated(drag.by, 0);
        sim.setUserFrame(w, dragged);
        press(HotkeyAction::moveToZone(2));
        press(HotkeyAction::restoreLastPosition());
        EXPECT_EQ(frame(w), drag.newRestorePoint ? dragged : home);
        // Each round needs a window without records from the round before.
        sim.closeWindow(w);
    }
}

// The settled frame is recorded 200 ms after an action. At 100 ms the window is already in zone 1
// but no settled frame says so, so the second action takes it for a window placed by the user and
// stores zone 1.
TEST_F(Dispatch, ASecondActionWithin200msComparesAgainstTheOlderSettledFrame)
{
    const WindowRef w = addWindow(home);
    actions->perform(HotkeyAction::moveToZone(1));
    scheduler.advance(100ms); // moved, not yet recorded as settled
    actions->perform(HotkeyAction::moveToZone(2));
    scheduler.advance(300ms);
    press(HotkeyAction::restoreLastPosition());
    EXPECT_EQ(frame(w), zone1) << "the first action's target became the restore point";
}

TEST_F(Dispatch, AnActionThatFindsNothingToDoStillRecordsBothFrames)
{
    const WindowRef w = addWindow(home);
    // The layout has two zones, so zone 9 does not exist and no move is asked for.
    actions->perform(HotkeyAction::moveToZone(9));
    EXPECT_EQ(actions->restorePoints().restoreRects().value(w), home);
    EXPECT_FALSE(actions->restorePoints().lastManagedRects().contains(w));
    // Pins the delay exactly: nothing after 199 ms, recorded at 200 ms.
    scheduler.advance(199ms);
    EXPECT_FALSE(actions->restorePoints().lastManagedRects().contains(w));
    scheduler.advance(1ms);
    EXPECT_EQ(actions->restorePoints().lastManagedRects().value(w), home);
    EXPECT_EQ(sim.frameRequestCount(w), 0);
}

// These actions go through without touching either map, even where one moves the window, as tiling
// does.
TEST_F(Dispatch, ActionsOfTheLayoutGroupKeepTheRestorePoint)
{
    const WindowRef w = addWindow(home);
    for (const HotkeyAction &action :
        {HotkeyAction::cycleLayout(), HotkeyAction::switchToLayout(store->layouts()[0].id),
            HotkeyAction::cycleWindowsInZone(Direction::right), HotkeyAction::tileWindowsIntoLayout(),
            HotkeyAction::restoreLastPosition(), HotkeyAction::showSnapPalette(), HotkeyAction::toggleFocusMode(),
            HotkeyAction::runScene(QUuid::createUuid())}) {
        SCOPED_TRACE(action.rawKey().toStdString());
        press(action);
        EXPECT_FALSE(actions->restorePoints().restoreRects().contains(w));
        EXPECT_FALSE(actions->restorePoints().lastManagedRects().contains(w));
    }
}

// The counter rises for the zone key and for filling, and stays at 1 across the tiling in between.
TEST_F(Dispatch, MovesAnimateExceptTiling)
{
    int animated = 0;
    QObject::connect(&snapFeedback, &SnapFeedback::snapAnimated, [&] { ++animated; });
    addWindow(home);
    press(HotkeyAction::moveToZone(1));
    EXPECT_EQ(animated, 1);
    press(HotkeyAction::tileWindowsIntoLayout());
    EXPECT_EQ(animated, 1);
    press(HotkeyAction::fillDisplay());
    EXPECT_EQ(animated, 2);
}

TEST_F(Dispatch, OfTheShellsOwnPlacementsOnlyTheSnapPickAnimates)
{
    QList<std::pair<QRectF, QRectF>> animated;
    QObject::connect(&snapFeedback, &SnapFeedback::snapAnimated, [&](const QRectF &from, const QRectF &to) {
        animated << std::pair{from, to};
    });
    const Screen screen = displays->screens().first();
    const WindowRef w = addWindow(home);
    actions->tileWindowsIntoActiveLayout(screen);
    // Starts at x 3000, beyond the screen's right edge at 1920, so it is the one window to gather.
    addWindow(QRectF(3000, 100, 800, 600), 101);
    EXPECT_EQ(actions->gatherOffScreenWindows(screen), 1);
    scheduler.advance(300ms);
    EXPECT_TRUE(animated.isEmpty()) << "tiling and gathering move without the animation";

    // snap() takes the zone as fractions of the screen: 0.5 × 1920 gives the left edge 960 of zone
    // 2.
    actions->snap(w, QRectF(0.5, 0, 0.5, 1), screen);
    ASSERT_EQ(animated.size(), 1);
    // The animation starts from zone 1 because the earlier tiling put the then only window there.
    EXPECT_EQ(animated[0].first, zone1);
    EXPECT_EQ(animated[0].second, zone2);
}

// The key first takes the window out of full screen and then tries again 600 ms after the press.
// The frame to restore is read at that retry, when the window is back at home, and not while it
// covers the screen.
TEST_F(Dispatch, AFullScreenWindowLeavesFullScreenAndIsPlacedLater)
{
    const WindowRef w = addWindow(home);
    sim.setFullscreenNow(w, true);
    actions->perform(HotkeyAction::moveToZone(1));
    scheduler.advance(599ms);
    EXPECT_FALSE(sim.window(w).fullscreen);
    EXPECT_FALSE(actions->restorePoints().restoreRects().contains(w)) << "nothing recorded before the retry";
    scheduler.advance(1ms);
    EXPECT_EQ(actions->restorePoints().restoreRects().value(w), home) << "recorded at the retry, out of full screen";
    scheduler.advance(300ms);
    EXPECT_EQ(frame(w), zone1);
}

TEST_F(Dispatch, TheFullScreenRetryActsOnTheSameWindowOnly)
{
    struct Case
    {
        const char *name;
        // Runs 300 ms after the press, halfway to the retry.
        std::function<void(WindowRef fullScreen, WindowRef other)> meanwhile;
        bool placed;
    };
    const Case cases[] = {
        {"another window took the focus", [&](WindowRef, WindowRef other) { sim.activate(other); }, true},
        {"the window stayed in full screen", [&](WindowRef w, WindowRef) { sim.setFullscreenNow(w, true); }, false},
        {"the window closed", [&](WindowRef w, WindowRef) { sim.closeWindow(w); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF otherFrame(1000, 200, 500, 400);
        const WindowRef other = addWindow(otherFrame, 200);
        // Added after the other window, so this one has the focus when the key is pressed.
        const WindowRef w = addWindow(home);
        sim.setFullscreenNow(w, true);
        actions->perform(HotkeyAction::moveToZone(2));
        scheduler.advance(300ms);
        c.meanwhile(w, other);
        scheduler.advance(1000ms);
        EXPECT_EQ(frame(other), otherFrame);
        EXPECT_EQ(sim.frameRequestCount(other), 0);
        // A closed window has no frame to compare; for it the check on the restore points has to
        // do.
        if (sim.contains(w)) {
            EXPECT_EQ(frame(w) == zone2, c.placed);
        }
        EXPECT_EQ(actions->restorePoints().restoreRects().contains(w), c.placed);
        sim.closeWindow(other);
        if (sim.contains(w))
            sim.closeWindow(w);
    }
}

TEST_F(Dispatch, ActionsThatRunInFullScreenLeaveItAlone)
{
    const WindowRef w = addWindow(home);
    sim.setFullscreenNow(w, true);
    const QUuid before = store->layoutForDisplayUUID(uuid(0))->id;
    // Gives the cycle a second layout to go to; with one alone the binding could not change.
    store->upsert(layout("Second", {zone(0, 0, 1, 1)}));
    press(HotkeyAction::cycleLayout());
    EXPECT_TRUE(sim.window(w).fullscreen);
    EXPECT_NE(store->layoutForDisplayUUID(uuid(0))->id, before);
}

// Filling leaves an entry in fillRestore, and the zone key leaves a recording that is still 200 ms
// away. Closing the window has to clear the maps at once and also stop that recording, which would
// otherwise bring back an entry for a window that no longer exists.
TEST_F(Dispatch, AClosedWindowLeavesNothingBehind)
{
    const WindowRef w = addWindow(home);
    press(HotkeyAction::fillDisplay());
    actions->perform(HotkeyAction::moveToZone(1));
    ASSERT_TRUE(actions->restorePoints().fillRestore().contains(w));
    ASSERT_TRUE(actions->restorePoints().restoreRects().contains(w));
    sim.closeWindow(w);
    EXPECT_FALSE(actions->restorePoints().fillRestore().contains(w));
    EXPECT_FALSE(actions->restorePoints().restoreRects().contains(w));
    EXPECT_FALSE(actions->restorePoints().lastManagedRects().contains(w));
    scheduler.advance(300ms);
    EXPECT_FALSE(actions->restorePoints().lastManagedRects().contains(w))
        << "the pending recording went with the window";
}

// The scheduler belongs to the fixture and outlives the actions object, so a retry still queued
// there must not reach into the destroyed object when the clock passes 600 ms.
TEST_F(Dispatch, NothingRunsForActionsObjectThatIsGone)
{
    const WindowRef w = addWindow(home);
    sim.setFullscreenNow(w, true);
    actions->perform(HotkeyAction::moveToZone(1));
    actions.reset();
    scheduler.advance(1000ms);
    EXPECT_NE(frame(w), zone1);
}

TEST(WindowActionsRules, ApproxEqualIsInclusivePerCoordinateAndRejectsNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        QRectF b;
        bool equal;
    };
    const QRectF a(10, 20, 300, 400);
    // Each coordinate may be off by 8 on its own: x 18 against 10 passes, 18.01 does not, and
    // width and height may both be 8 off together. The last row normalises to (10, 20, 308, 400),
    // 8 off in width and so still equal. NaN fails since comparisons with it are false.
    const Case cases[] = {
        {QRectF(18, 20, 300, 400), true}, {QRectF(10, 12, 300, 400), true}, {QRectF(10, 20, 308, 392), true},
        {QRectF(18.01, 20, 300, 400), false}, {QRectF(10, 20, 300, 408.01), false}, {QRectF(nan, 20, 300, 400), false},
        {QRectF(318, 420, -308, -400), true}, // the same rectangle, not in standard form
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlacementModel::approxEqual(a, c.b, 8), c.equal) << c.b.x() << "," << c.b.y() << " " << c.b.width();
}

TEST_F(ActionFixture, TheScreenOfARectangleIsTheOneItOverlapsMost)
{
    start({QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)});
    struct Case
    {
        QRectF rect;
        int screen;
    };
    // Overlap widths decide here. From x 1800 to 2200, 120 lie on the left screen and 280 on the
    // right. From 1600 to 2000 it is 320 against 80, and from 1720 to 2120 it is 200 on both.
    const Case cases[] = {
        {QRectF(1800, 100, 400, 300), 1}, // more on the right
        {QRectF(1600, 100, 400, 300), 0}, {QRectF(1720, 100, 400, 300), 0}, // equal overlaps: the earlier screen
        {QRectF(5000, 5000, 100, 100), 0}, // off every screen: the first
    };
    for (const Case &c : cases)
        EXPECT_EQ(actions->placementModel().screen(c.rect), displays->screens().at(c.screen)) << c.rect.x();

    // The fallback to the first screen needs a screen to exist; with none the result is empty.
    sim.clearScreens();
    displays->refresh();
    EXPECT_EQ(actions->placementModel().screen(QRectF(0, 0, 10, 10)), std::nullopt);
}

TEST_F(ActionFixture, TheContextNamesLayoutNormalisedFrameAndBestZone)
{
    sim.setScreens(
        {PlatformScreen{QStringLiteral("SIM-1"), QRectF(0, 0, 1920, 1080), QRectF(0, 40, 1920, 1000), true, {}}});
    startWith();
    // Each call of twoColumns() makes new ids, so the bound layout is kept for the comparisons
    // below.
    const Layout two = twoColumns();
    bindLayouts({two});
    // A frame is all the model needs: no window is read.
    const QRectF windowFrame(480, 290, 960, 500);
    const PlacementModel &model = actions->placementModel();
    const auto ctx = model.context(windowFrame);
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->frameAX, QRectF(480, 290, 960, 500));
    EXPECT_EQ(ctx->layout, two);
    EXPECT_EQ(ctx->normalizedFrame, QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(ctx->currentZone, two.zones[0]) << "equal overlaps: the earlier zone";

    store->setLiveLayout(rows(), uuid(0));
    EXPECT_EQ(model.context(windowFrame)->layout.name, QStringLiteral("Rows")) << "the live layout counts";

    // The visible frame has no width to divide by, so there is no context although the screen is
    // still there.
    sim.setScreens(
        {PlatformScreen{QStringLiteral("SIM-1"), QRectF(0, 0, 1920, 1080), QRectF(0, 0, 0, 1080), true, {}}});
    displays->refresh();
    EXPECT_FALSE(model.context(windowFrame)) << "an empty visible frame";
}

// A key hammered or held: presses of an action while it is still pending join one later run, so
// the work stays bounded however many presses come, stops soon after the last one, and the
// window ends where the last press puts it, also when two keys take turns.
TEST_F(Dispatch, ABurstOfPressesRunsEachActionABoundedNumberOfTimesAndEndsAsTheLastPressLeftIt)
{
    struct Case
    {
        const char *name;
        QList<HotkeyAction> keys; // pressed in turn
        // With 0 ms the clock stands still during the burst, and whatever is pending waits for the
        // advance after the loop.
        std::chrono::milliseconds between;
        QRectF last;
        // Frame requests at most: one per run, two where a run finds the window moved by the
        // other key's run and asks again.
        int mostRequests;
    };
    const HotkeyAction left = HotkeyAction::moveToZone(1);
    const HotkeyAction right = HotkeyAction::moveToZone(2);
    constexpr int presses = 2000;
    // At one press a millisecond the burst lasts 2000 ms, which holds 2000 / 200 = 10 runs, plus 2
    // for the ends. Two keys double that, and a second request per run doubles it again, giving
    // 48. Pressed all at once, a key gets one run straight away and one joined run.
    const Case cases[] = {
        {"all at once", {right}, 0ms, zone2, 2},
        {"one a millisecond", {right}, 1ms, zone2, presses / 200 + 2},
        {"two keys in turn, at once", {left, right}, 0ms, zone2, 2 * 4},
        {"two keys in turn, one a millisecond", {right, left}, 1ms, zone1, 2 * 2 * (presses / 200 + 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WindowRef w = addWindow(home);
        for (int i = 0; i < presses; ++i) {
            // The last index, 1999, is odd, so the second key in the list is pressed last and
            // decides the final zone.
            actions->perform(c.keys.at(i % c.keys.size()));
            scheduler.advance(c.between);
        }
        scheduler.advance(1s);
        const int requests = sim.frameRequestCount(w);
        EXPECT_LE(requests, c.mostRequests);
        EXPECT_EQ(frame(w), c.last);
        // Work that kept rescheduling itself would raise the count during these ten quiet seconds.
        scheduler.advance(10s);
        EXPECT_EQ(sim.frameRequestCount(w), requests) << "still working after the burst";
        sim.closeWindow(w);
    }
}

// A press held back for a pending action belongs to an earlier key than one that runs at once:
// it lands first, and the window ends where the last key put it.
TEST_F(Dispatch, APressHeldBackLandsBeforeALaterKeyOfAnotherAction)
{
    const WindowRef w = addWindow(home);
    actions->perform(HotkeyAction::moveToZone(1));
    // Held back, as the same action is still pending. The key for zone 2 then has to let this run
    // go first, or it would later pull the window back to zone 1.
    actions->perform(HotkeyAction::moveToZone(1));
    actions->perform(HotkeyAction::moveToZone(2));
    scheduler.advance(1s);
    EXPECT_EQ(frame(w), zone2);

    // A key handled outside the window actions first lets the held-back runs land, long before
    // their pending time is over.
    actions->perform(HotkeyAction::moveToZone(1));
    actions->perform(HotkeyAction::moveToZone(2));
    actions->perform(HotkeyAction::moveToZone(1));
    actions->runHeldBack();
    // Much shorter than the pending time, so the window can be in zone 1 only because
    // runHeldBack() started the waiting run.
    scheduler.advance(WindowActions::settleDelay / 4);
    EXPECT_EQ(frame(w), zone1);
    // Once the pending times are over, no leftover run may move the window again.
    scheduler.advance(1s);
    EXPECT_EQ(frame(w), zone1);
}
