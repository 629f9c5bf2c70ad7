/*
 * Runs AppRuleEngine against a simulated desktop whose scheduler moves only when a test advances
 * it, so delays are checked to the millisecond without real waiting. The tests store rules and
 * layouts, open windows before or after starting the engine, let time pass and then compare window
 * frames or the number of frame requests. Two mechanisms share one four-zone layout: auto-place,
 * where a rule names a zone by its stored index, and auto-fill, which picks the first free zone in
 * reading order. Changes to the store reach a started engine by themselves, so rules and flags may
 * change in the middle of a test.
 */
#include "Apps/AppRuleEngine.h"

#include "Logging/Log.h"
#include "Window/ZoneGeometry.h"
#include "support/LogCursor.h"
#include "support/SimDesktop.h"

#include <QLoggingCategory>
#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString editor = QStringLiteral("org.example.Editor");
const QString viewer = QStringLiteral("org.example.Viewer");

// Stored out of reading order on purpose: reading order is TL, TR, BL, BR.
Layout grid(bool autoFill)
{
    Layout layout;
    // Each call makes new ids, so two grids are two different layouts to the store even though
    // their zones lie alike.
    layout.id = QUuid::createUuid();
    layout.name = QStringLiteral("Grid");
    layout.autoFill = autoFill;
    // The stored indices come out as 0 = BR, 1 = TL, 2 = TR, 3 = BL. Rules use these numbers,
    // while auto-fill goes TL, TR, BL, BR, so a mix-up of the two orders shows up as a wrong
    // frame.
    for (const QRectF &r :
        {QRectF(0.5, 0.5, 0.5, 0.5), QRectF(0, 0, 0.5, 0.5), QRectF(0.5, 0, 0.5, 0.5), QRectF(0, 0.5, 0.5, 0.5)})
        layout.zones.append(Zone{QUuid::createUuid(), r, std::nullopt});
    return layout;
}
const QRectF TL(0, 0, 0.5, 0.5), TR(0.5, 0, 0.5, 0.5), BL(0, 0.5, 0.5, 0.5), BR(0.5, 0.5, 0.5, 0.5);

// Provides one 1920x1080 screen, the grid with auto-fill on and an engine that is built but not
// started. Each test calls start() itself, which lets it choose whether windows exist before the
// engine begins to watch.
class AppRuleEngineTest : public ::testing::Test, protected SimDesktop
{
protected:
    std::unique_ptr<AppRuleEngine> engine;
    Layout layout = grid(true);

    void SetUp() override
    {
        // No desktop entries: every application id is its WM_CLASS class.
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toLocal8Bit());
        sim.addScreen({0, 0, 1920, 1080}, std::nullopt, QStringLiteral("DP-1"), {}, true);
        preferences.setZoneGap(8);
        preferences.setScreenMargin(4);
        store->setLayouts({layout});
        store->save();
        // The screen has to be added before this, because uuid() and zoneFrame() take the first
        // entry of the display list without checking that there is one.
        displays = std::make_unique<DisplayManager>(sim.displays());
        engine = std::make_unique<AppRuleEngine>(*store, *displays, preferences, sim.windows(), Applications::Resolver(),
            sim.desktops(), scheduler);
    }

    QString uuid() const { return *displays->screens().first().displayUUID; }

    // The zone is an index into the stored zone order, not the reading order. Without one the rule
    // gets no auto-place target, and the display argument is then not used.
    void setRule(const QString &appId, bool ignore, std::optional<qint64> zone = std::nullopt,
        std::optional<QString> display = std::nullopt)
    {
        AppRule rule;
        rule.id = QUuid::createUuid();
        rule.bundleID = appId;
        rule.appName = appId;
        rule.ignore = ignore;
        if (zone)
            rule.autoPlace = AutoPlaceTarget{display, *zone};
        store->upsert(rule);
    }
    // Changes the fixture's own copy and stores it under its unchanged id, so the grid saved in
    // SetUp() is replaced instead of gaining a second layout beside it.
    void setAutoFill(bool on)
    {
        layout.autoFill = on;
        store->upsert(layout);
    }

    // Where a zone of the bound layout puts a window with the preferences above.
    QRectF zoneFrame(const QRectF &zone) const
    {
        // The 8 and the 4 repeat the zone gap and screen margin set in SetUp(); both places have
        // to change together or every expected frame is off.
        return ZoneGeometry::windowFrame(zone, ZoneGeometry::visibleAXFrame(displays->displaySystem(), displays->screens().first()), 8, 4);
    }
    QRectF frameOf(WindowRef w) const { return sim.window(w).frame; }

    // The default frame has its centre at (1500, 850), right of and below the middle of the
    // screen, so a window opened without a frame starts out in BR. Tests rely on this to keep TL,
    // TR and BL free.
    WindowRef open(std::int32_t pid, const QString &appId, QRectF frame = {1300, 700, 400, 300},
        WindowType type = WindowType::Normal)
    {
        return sim.addWindow({.pid = pid, .appId = appId, .frame = frame, .type = type});
    }
    // One simulated second outlasts both the 80 ms of auto-place and the 120 ms of auto-fill, so
    // placements that were due have been carried out afterwards.
    void settle() { scheduler.advance(1s); }
};

} // namespace

TEST_F(AppRuleEngineTest, WatchSet)
{
    struct Case
    {
        const char *name;
        QString appId;
        // Plain is a rule with neither the ignore flag nor a target; PlaceIgnored has both at
        // once.
        enum { None, Plain, Ignore, Place, PlaceIgnored } rule;
        bool regular;
        bool autoFill;
        bool watched;
    };
    const QString self = QStringLiteral("com.orvaneapp.paneloom");
    // Together the rows fix an order of precedence. The program's own id and an empty id are
    // refused first, then a target wins over the ignore flag, over not being regular and over
    // auto-fill being off. Without a target, the ignore flag refuses, and what is left needs both
    // a regular application and auto-fill.
    const Case cases[] = {
        {"auto-place target: always", editor, Case::PlaceIgnored, false, false, true},
        {"auto-place target, regular", editor, Case::Place, true, false, true},
        {"ignore without target: never", editor, Case::Ignore, true, true, false},
        {"plain rule with auto-fill", editor, Case::Plain, true, true, true},
        {"plain rule, auto-fill off", editor, Case::Plain, true, false, false},
        {"plain rule, not regular", editor, Case::Plain, false, true, false},
        {"no rule with auto-fill", editor, Case::None, true, true, true},
        {"no rule, auto-fill off", editor, Case::None, true, false, false},
        {"no rule, not regular", editor, Case::None, false, true, false},
        {"this program, even with a target", self, Case::Place, true, true, false},
        {"no application id", QString(), Case::None, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rules are cleared for each row, since nearly all rows use the editor and would otherwise
        // inherit the rule of the row before.
        store->setAppRules({});
        if (c.rule != Case::None)
            setRule(c.appId, c.rule == Case::Ignore || c.rule == Case::PlaceIgnored,
                c.rule == Case::Place || c.rule == Case::PlaceIgnored ? std::optional<qint64>(1) : std::nullopt);
        setAutoFill(c.autoFill);
        // A separate engine is needed because the fixture's was built without the program's own
        // id. It is never started: shouldWatch() answers from the store and the application passed
        // in.
        AppRuleEngine own(*store, *displays, preferences, sim.windows(), {}, sim.desktops(), scheduler, self);
        RunningApplication app{.pid = 42, .appId = c.appId, .name = c.appId, .isRegular = c.regular, .windows = {}};
        EXPECT_EQ(own.shouldWatch(app), c.watched);
    }
}

TEST_F(AppRuleEngineTest, WatchesFollowLaunchesTerminationsRulesAndAutoFill)
{
    // With auto-fill off only a rule with a target makes an application watched, so pid 10 is the
    // only one expected at first.
    setAutoFill(false);
    open(10, editor);
    const WindowRef viewerWindow = open(11, viewer);
    open(12, QStringLiteral("org.example.Panel"), {0, 0, 300, 40}, WindowType::Utility); // not regular
    setRule(editor, false, 0);

    engine->start();
    engine->start(); // a second start changes nothing
    EXPECT_EQ(engine->watchedPIDs(), QList<std::int32_t>{10});

    setAutoFill(true); // saving the layout turns auto-fill on: every regular application
    EXPECT_EQ(engine->watchedPIDs(), (QList<std::int32_t>{10, 11}));
    setAutoFill(false);
    EXPECT_EQ(engine->watchedPIDs(), QList<std::int32_t>{10});

    setRule(viewer, false, 1); // a new rule with a target
    EXPECT_EQ(engine->watchedPIDs(), (QList<std::int32_t>{10, 11}));
    // This is the only window of pid 11, so closing it ends the application as far as the engine
    // can tell, and the pid has to leave the list although the rule stays.
    sim.closeWindow(viewerWindow); // terminated
    EXPECT_EQ(engine->watchedPIDs(), QList<std::int32_t>{10});
    open(21, viewer); // relaunched under a new pid
    EXPECT_EQ(engine->watchedPIDs(), (QList<std::int32_t>{10, 21}));

    engine->stop();
    EXPECT_TRUE(engine->watchedPIDs().isEmpty());
    engine->stop();
    EXPECT_FALSE(engine->isStarted());
    // The list is built anew from what is running now: pid 21 takes the place of pid 11, and pid
    // 12 stays out because its utility window does not make it regular.
    engine->start(); // rebuilt from the running applications
    EXPECT_EQ(engine->watchedPIDs(), (QList<std::int32_t>{10, 21}));
}

TEST_F(AppRuleEngineTest, AutoPlacePutsTheFirstAndLaterWindowsIntoTheRulesZoneAfter80ms)
{
    setRule(editor, true, 2); // stored index 2 is TR; the ignore flag does not stop auto-place
    engine->start();
    const WindowRef first = open(10, editor); // the launch itself
    const QRectF before = frameOf(first);
    // One millisecond short of the delay, then the last one. Requests are counted here because the
    // window manager may apply a frame later than it was asked to; the frame itself is compared
    // only after settle().
    scheduler.advance(79ms);
    EXPECT_EQ(sim.frameRequestCount(first), 0);
    EXPECT_EQ(frameOf(first), before);
    scheduler.advance(1ms);
    EXPECT_EQ(sim.frameRequestCount(first), 1);
    settle();
    EXPECT_EQ(frameOf(first), zoneFrame(TR));

    // Opened under the same pid, so this covers a later window of a running application. A rule's
    // target takes dialogs too, whereas auto-fill leaves them alone.
    const WindowRef dialog = open(10, editor, {10, 10, 200, 100}, WindowType::Dialog); // any kind of window
    settle();
    EXPECT_EQ(frameOf(dialog), zoneFrame(TR));
}

TEST_F(AppRuleEngineTest, AnApplicationThatOpensWithASplashScreenIsWatchedOnceItsMainWindowAppears)
{
    engine->start();
    const WindowRef splash = open(10, editor, {760, 390, 400, 300}, WindowType::Splash);
    settle();
    EXPECT_TRUE(engine->watchedPIDs().isEmpty()) << "a splash screen alone is no regular application";
    // Same pid as the splash screen, so no new process tells the engine about it: the application
    // has to be judged again when its windows change. There is no rule, so the window is then
    // filled into TL, the first free zone.
    const WindowRef main = open(10, editor, {1200, 500, 602, 425});
    sim.closeWindow(splash);
    EXPECT_EQ(engine->watchedPIDs(), QList<std::int32_t>{10});
    settle();
    EXPECT_EQ(frameOf(main), zoneFrame(TL));
}

TEST_F(AppRuleEngineTest, TheDesktopAndDocksAreNeverPlacedWhateverTheRule)
{
    setRule(editor, false, 1);
    engine->start();
    const QRectF whole(0, 0, 1920, 1080);
    // All three windows belong to pid 10 and fall under the same rule, so only the window type can
    // keep the first two from being moved.
    const WindowRef desktop = open(10, editor, whole, WindowType::Desktop);
    const WindowRef dock = open(10, editor, {0, 1040, 1920, 40}, WindowType::Dock);
    const WindowRef window = open(10, editor);
    settle();
    EXPECT_EQ(sim.frameRequestCount(desktop), 0);
    EXPECT_EQ(sim.frameRequestCount(dock), 0);
    EXPECT_EQ(frameOf(window), zoneFrame(TL)) << "the application's own windows still are";
}

TEST_F(AppRuleEngineTest, AutoPlaceUsesTheBoundLayoutAndNeverFallsBackToAutoFill)
{
    Layout live = grid(true);
    // The live layout has a single zone covering everything, so index 1 exists only in the bound
    // layout. A frame in TL can therefore come only from the bound one.
    live.zones = {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}};
    store->setLiveLayout(live, uuid());
    setRule(editor, false, 1); // TL of the bound layout
    // Valid indices are 0 to 3. The window stays put although auto-fill is on: a target that
    // cannot be used does not hand the application over to auto-fill.
    setRule(viewer, false, 7); // out of range
    engine->start();
    const WindowRef a = open(10, editor);
    const WindowRef b = open(11, viewer, {1300, 700, 400, 300});
    settle();
    EXPECT_EQ(frameOf(a), zoneFrame(TL)) << "the live layout is not used";
    EXPECT_EQ(frameOf(b), QRectF(1300, 700, 400, 300)) << "out of range: left alone";
    EXPECT_EQ(sim.frameRequestCount(b), 0);
}

TEST_F(AppRuleEngineTest, AutoPlaceOnADisconnectedDisplayGoesToTheMainScreen)
{
    sim.addScreen({1920, 0, 1280, 1024}, std::nullopt, QStringLiteral("HDMI-1"));
    // The display manager has to learn of the second screen first, otherwise the window opened
    // below would lie on no known display.
    scheduler.runPending();
    displays->refresh();
    setRule(editor, false, 1, QStringLiteral("00000000-0000-0000-0000-00000000DEAD"));
    engine->start();
    // The centre is at (2200, 250), on the second screen, so ending up in TL of the first one
    // shows that the window's own screen is not the fallback.
    const WindowRef w = open(10, editor, {2000, 100, 400, 300}, WindowType::Normal);
    sim.clearActiveWindow(); // no active window: the primary screen is the main one
    settle();
    EXPECT_EQ(frameOf(w), zoneFrame(TL));
}

TEST_F(AppRuleEngineTest, PendingAutoPlaceRunsAfterStopAndDestructionWhilePendingAutoFillDies)
{
    setRule(editor, false, 1);
    engine->start();
    const WindowRef placed = open(10, editor);
    const WindowRef filled = open(11, viewer);
    // 10 ms is below both delays, so one auto-place and one auto-fill are waiting when the engine
    // is stopped and destroyed. The auto-place still has to run, so its pending work must not
    // depend on the engine being alive; the auto-fill must be dropped.
    scheduler.advance(10ms); // both reported and waiting
    engine->stop();
    engine.reset();
    settle();
    EXPECT_EQ(frameOf(placed), zoneFrame(TL));
    EXPECT_EQ(sim.frameRequestCount(filled), 0);
}

TEST_F(AppRuleEngineTest, AutoFillTakesTheFirstFreeZoneInReadingOrderAfter120ms)
{
    engine->start();
    // If the window counted as an occupant, TL would be taken by itself and it would move on to
    // TR.
    const WindowRef inTL = open(10, viewer, {100, 100, 400, 300}); // centre in TL
    settle();
    EXPECT_EQ(frameOf(inTL), zoneFrame(TL)) << "a new window never occupies a zone for itself";

    const WindowRef next = open(11, editor);
    scheduler.advance(119ms);
    EXPECT_EQ(sim.frameRequestCount(next), 0);
    scheduler.advance(1ms);
    EXPECT_EQ(sim.frameRequestCount(next), 1);
    settle();
    EXPECT_EQ(frameOf(next), zoneFrame(TR));

    // Minimised windows, windows of other desktops and full-screen windows occupy nothing. They
    // belong to an ignored application, which is never filled itself.
    setRule(QStringLiteral("still"), true);
    sim.setDesktopCount(2);
    // The centre is at (300, 850), in BL. TL and TR are taken by now, so if one of the three
    // windows below counted, the last window would have to skip BL.
    const QRectF inBL(100, 700, 400, 300);
    sim.setMinimized(open(30, QStringLiteral("still"), inBL), true);
    sim.addWindow({.pid = 31, .appId = QStringLiteral("still"), .frame = inBL, .desktop = 1u});
    sim.setFullscreenNow(open(32, QStringLiteral("still"), inBL), true);
    const WindowRef last = open(12, editor);
    settle();
    EXPECT_EQ(frameOf(last), zoneFrame(BL));
}

TEST_F(AppRuleEngineTest, WindowsCreatedTogetherTakeDifferentZones)
{
    engine->start();
    // Both start in BR, so each sees the other there; the first to be placed is then read at its
    // requested frame by the second, not where the window manager still has it.
    const WindowRef a = open(10, viewer);
    const WindowRef b = open(11, editor);
    settle();
    EXPECT_EQ(frameOf(a), zoneFrame(TL));
    EXPECT_EQ(frameOf(b), zoneFrame(TR));
}

TEST_F(AppRuleEngineTest, AutoFillLeavesAloneWhatItMustNot)
{
    setRule(QStringLiteral("ignored"), true);
    engine->start();
    const WindowRef ignored = open(10, QStringLiteral("ignored"));
    const WindowRef dialog = open(11, viewer, {1300, 700, 400, 300}, WindowType::Dialog);
    settle();
    EXPECT_EQ(sim.frameRequestCount(ignored), 0);
    EXPECT_EQ(sim.frameRequestCount(dialog), 0);

    // Pauses after a scene restore asks for it; auto-place goes on meanwhile.
    setRule(editor, false, 0);
    // The pause is given in seconds. The first window opens at 11.9 s, so its 120 ms would end at
    // 12.02 s, after the pause, and it is still left alone: the time of opening decides. The
    // window opened at exactly 12 s is filled, so the end of the pause no longer belongs to it.
    engine->suppressAutoFill(12);
    scheduler.advance(11900ms);
    const WindowRef paused = open(12, viewer);
    const WindowRef placed = open(13, editor);
    scheduler.advance(100ms); // now exactly 12 s after the pause began
    const WindowRef after = open(14, QStringLiteral("late"));
    settle();
    EXPECT_EQ(sim.frameRequestCount(paused), 0) << "not placed later either";
    EXPECT_EQ(frameOf(placed), zoneFrame(BR));
    EXPECT_EQ(frameOf(after), zoneFrame(TL));
}

TEST_F(AppRuleEngineTest, ZoneEdgesAndTheAutoFillFlagOfLiveLayouts)
{
    const QRectF v = ZoneGeometry::visibleAXFrame(displays->displaySystem(), displays->screens().first());
    // Takes the centre as fractions of the visible area and builds a 200x100 frame around it,
    // hence the 100 and 50 taken off.
    auto centredAt
        = [&](QPointF f) { return QRectF(v.x() + f.x() * v.width() - 100, v.y() + f.y() * v.height() - 50, 200, 100); };
    struct Case
    {
        const char *name;
        QPointF centre;
        QRectF expected; // where the next window goes
    };
    // A zone owns its left and top edges but not its right and bottom ones. A centre at x = 0.5
    // therefore lies in TR alone, which leaves TL free for the next window; without this rule two
    // neighbours would both claim it.
    const Case cases[] = {
        {"centre on TL's left edge occupies TL", {0.0, 0.25}, TR},
        {"centre on TL's top edge occupies TL", {0.25, 0.0}, TR},
        {"centre on TL's right edge occupies TR, not TL", {0.5, 0.25}, TL},
        {"centre on TL's bottom edge occupies BL, not TL", {0.25, 0.5}, TL},
    };
    setRule(QStringLiteral("still"), true); // its windows stay where they are put
    engine->start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WindowRef occupant = open(50, QStringLiteral("still"), centredAt(c.centre));
        const WindowRef next = open(52, editor);
        settle();
        EXPECT_EQ(frameOf(next), zoneFrame(c.expected));
        // Both windows go before the next row, so that each row finds an empty screen.
        sim.closeWindow(next);
        sim.closeWindow(occupant);
    }

    // A live layout without a stored twin decides by its own flag; with a twin, the twin's flag.
    store->upsert(grid(true)); // another stored layout keeps auto-fill alive
    setAutoFill(false); // the displayed one
    // A new grid has an id the store does not know, so its own flag, which is on, decides although
    // the bound layout's is off.
    Layout live = grid(true);
    store->setLiveLayout(live, uuid());
    const WindowRef byOwnFlag = open(60, editor);
    settle();
    EXPECT_EQ(frameOf(byOwnFlag), zoneFrame(TL));
    // Only the id changes and the live flag stays on, so the missing request shows that the stored
    // layout with the same id has the final say.
    live.id = layout.id; // the stored twin says no
    store->setLiveLayout(live, uuid());
    const WindowRef byTwin = open(61, viewer);
    settle();
    EXPECT_EQ(sim.frameRequestCount(byTwin), 0);
}

TEST_F(AppRuleEngineTest, EveryZoneOccupiedLeavesTheWindowAndSaysSo)
{
    engine->start();
    // Four windows for four zones: they fill TL, TR, BL and BR, so the fifth one finds none free.
    for (std::int32_t pid = 10; pid < 14; ++pid)
        open(pid, QStringLiteral("filler%1").arg(pid));
    settle();
    // Debug output is switched on only after the four fillers have settled, because just the
    // message for the fifth window matters. Filter rules apply to the whole process.
    QLoggingCategory::setFilterRules(QStringLiteral("com.orvaneapp.paneloom.apprules.debug=true"));
    const LogCursor log;
    const WindowRef extra = open(20, editor);
    settle();
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(sim.frameRequestCount(extra), 0);
    const QStringList messages = log.messages(Log::apprules().category());
    EXPECT_TRUE(
        messages.contains(QStringLiteral("Auto-fill: every zone on %1 is occupied; leaving window alone").arg(uuid())))
        << messages.join(u'\n').toStdString();
}

TEST_F(AppRuleEngineTest, ShouldIgnoreFollowsTheRuleStartedOrNot)
{
    const WindowRef w = open(10, editor);
    // It carries the editor's id but no pid. The rule matches that id, yet the window is not
    // ignored, since the application is looked up through the process.
    const WindowRef pidless = sim.addWindow({.appId = editor});
    EXPECT_FALSE(engine->shouldIgnore(w));
    setRule(editor, true);
    EXPECT_TRUE(engine->shouldIgnore(w));
    EXPECT_FALSE(engine->shouldIgnore(pidless)) << "no process, no application";
    engine->start();
    EXPECT_TRUE(engine->shouldIgnore(w));
}

TEST_F(AppRuleEngineTest, DestroyingTheEngineStopsFollowingTheStore)
{
    open(10, editor);
    engine.reset();
    const LogCursor log;
    // Counted after the engine is gone, so tasks left over from opening the window do not blur the
    // comparison.
    const std::size_t pending = scheduler.pendingCount();
    setAutoFill(true); // saves: nothing may reach the destroyed engine
    setRule(editor, false, 1);
    EXPECT_EQ(scheduler.pendingCount(), pending) << "no placement was set off";
    settle();
    EXPECT_TRUE(sim.frameRequests().isEmpty());
    EXPECT_TRUE(log.messages(QStringLiteral("apprules")).isEmpty()) << log.text().toStdString();
}
