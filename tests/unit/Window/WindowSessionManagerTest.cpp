/*
 * Checks how a scene of windows is captured, stored and put back. Capture reads the simulated
 * windows, keeps those that show, and records for each its application, title, ordinal, state and
 * frame, both raw and as fractions of the screen's visible frame. Restore matches these records to
 * the windows open now, places the matches, and launches applications that are missing if the
 * scene allows it. Windows of launched applications are awaited by polling, so most tests call
 * restore and then advance the scheduler. The store, the displays and the simulated platform are
 * shared by the fixture and must outlive the manager.
 */
#include "Apps/AppLauncher.h"
#include "Window/WindowSessionManager.h"

#include "Display/DisplayManager.h"
#include "Logging/Log.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/SimPlatform.h"
#include "Window/ZoneGeometry.h"
#include "support/LogCursor.h"
#include "support/TestMessages.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QString editor = QStringLiteral("org.example.Editor");
const QString viewer = QStringLiteral("org.example.Viewer");

class WindowSessionManagerTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    // The manager is built on the store and the displays. Being declared after them, it is
    // destroyed before them.
    std::unique_ptr<SessionStore> store;
    std::unique_ptr<DisplayManager> displays;
    std::unique_ptr<WindowSessionManager> manager;
    // What launching an application does; none launches nothing.
    Applications::Launcher launch;
    std::optional<LogCursor> log;

    void SetUp() override
    {
        // Nothing creates this directory, so lookups through XDG_DATA_DIRS find none of the
        // machine's own desktop entries.
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("none")).toLocal8Bit());
        // A dock of 40 points at the top of the primary screen.
        sim.addScreen({0, 0, 1920, 1080}, QRectF(0, 40, 1920, 1040), QStringLiteral("DP-1"), {}, true);
        store = std::make_unique<SessionStore>(dir.filePath(QStringLiteral("sessions.json")));
        displays = std::make_unique<DisplayManager>(sim.displays());
        // The launcher reads launch at the time of the call, so a test can set it after SetUp has
        // built the manager. While it is not set, the default result is returned.
        manager = std::make_unique<WindowSessionManager>(*store, *displays, sim.windows(), Applications::Resolver(),
            scheduler, std::nullopt,
            [this](const QString &id) { return launch ? launch(id) : Applications::LaunchResult{}; });
        // Taken last, so that sessionLog() leaves out whatever the setup logged.
        log.emplace();
    }

    WindowRef open(
        std::int32_t pid, const QString &appId, std::optional<QString> title, QRectF frame = {100, 100, 800, 600})
    {
        return sim.addWindow({.pid = pid, .appId = appId, .title = std::move(title), .frame = frame}, false);
    }
    // The frame the simulated window really has, not the one requested for it.
    QRectF frameOf(WindowRef w) const { return sim.window(w).frame; }

    // Builds the record that a capture of a window at axRect on the first screen would hold,
    // without opening the window. A test can thus describe windows that are missing now or that
    // differ from the open ones.
    CapturedWindow captured(const QString &appId, std::optional<QString> title, qint64 ordinal, QRectF axRect)
    {
        CapturedWindow c;
        c.bundleID = appId;
        c.appName = appId;
        c.title = std::move(title);
        c.ordinal = ordinal;
        c.axRect = axRect;
        const Screen &screen = displays->screens().first();
        c.displayUUID = screen.displayUUID;
        c.normalizedRect = WindowSessionManager::normalize(sim.displays(), axRect, screen);
        return c;
    }
    // Makes a scene in memory only. It goes straight to restore and is not added to the store.
    WindowSession scene(QList<CapturedWindow> windows, bool launchMissing = true)
    {
        return WindowSession{
            QUuid::createUuid(), QStringLiteral("Work"), scheduler.now(), std::move(windows), launchMissing};
    }

    QStringList sessionLog() const { return log->messages(Log::session().category()); }
};

} // namespace

TEST_F(WindowSessionManagerTest, CaptureTakesTheWindowsThatShow)
{
    QList<PlatformScreen> screens = sim.displays().screens();
    screens.append(
        {QString(), {1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, false, {}}); // nothing to derive a UUID from
    sim.setScreens(screens);
    // The new screen has to reach the display manager before the capture, which is why the pending
    // work runs first and the refresh follows.
    scheduler.runPending();
    displays->refresh();
    const auto ownPid = std::int32_t(QCoreApplication::applicationPid());

    open(10, editor, QStringLiteral("one"), {100, 100, 800, 600});
    open(10, editor, QStringLiteral("thin"), {100, 100, 1, 600}); // skipped, still counted
    // It spans x 1500 to 2300: 420 points lie on the left screen and 380 on the right, so it
    // belongs to the left one and has a display UUID.
    open(10, editor, QStringLiteral("three"), {1500, 500, 800, 600}); // mostly on the left screen
    // Only x 0 to 10 is on the screen, so 10 x 10 = 100 square points show, just enough. The next
    // window shows 10 x 9.9 = 99.
    open(11, viewer, std::nullopt, {-90, 500, 100, 10}); // 100 sq pt on screen: in
    open(11, viewer, QString(), {-90, 500, 100, 9.9}); // 99 sq pt: out
    open(11, viewer, QStringLiteral("tiny"), {50, 60, 1.5, 1.5}); // big enough, but under 100 sq pt
    open(11, viewer, QStringLiteral("nowhere"), {5000, 5000, 300, 300}); // out
    open(11, viewer, QStringLiteral("right"), {2000, 100, 400, 300}); // on the screen without UUID
    // Not a regular application: its only window skips the task bar.
    sim.addWindow({.pid = 12, .appId = QStringLiteral("agent"), .frame = {0, 0, 500, 500}, .skipTaskbar = true}, false);
    open(ownPid, QStringLiteral("paneloom"), QStringLiteral("mine"));
    open(0, QStringLiteral("remote"), QStringLiteral("no pid"));
    // Being minimised does not keep a window out of the capture; the state is recorded with it.
    const WindowRef minimized = open(13, QStringLiteral("mini"), QStringLiteral("m"), {300, 300, 400, 300});
    sim.setMinimized(minimized, true);

    const WindowSession s = manager->capture(QStringLiteral("Desk"));
    struct Row
    {
        QString app;
        std::optional<QString> title;
        qint64 ordinal;
        bool hasDisplay;
    };
    QList<Row> rows;
    for (const CapturedWindow &w : s.windows)
        rows.append({w.bundleID, w.title, w.ordinal, w.displayUUID.has_value()});
    // Ordinals have gaps because windows left out still use up a number: "thin" was 1, so "three"
    // is 2, and three skipped viewer windows put "right" at 4. The last viewer window is kept
    // although its screen has no UUID.
    const QList<std::tuple<QString, std::optional<QString>, qint64, bool>> expected = {
        {editor, QStringLiteral("one"), 0, true},
        {editor, QStringLiteral("three"), 2, true},
        {viewer, std::nullopt, 0, true},
        {viewer, QStringLiteral("right"), 4, false},
        {QStringLiteral("mini"), QStringLiteral("m"), 0, true},
    };
    // The loop below uses one index for both lists, so a difference in size has to end the test
    // here.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].app, std::get<0>(expected[i]));
        EXPECT_EQ(rows[i].title, std::get<1>(expected[i]));
        EXPECT_EQ(rows[i].ordinal, std::get<2>(expected[i]));
        EXPECT_EQ(rows[i].hasDisplay, std::get<3>(expected[i]));
    }
    EXPECT_TRUE(s.launchMissingApps);
    EXPECT_EQ(s.name, QStringLiteral("Desk"));
    EXPECT_TRUE(s.windows.last().isMinimized);
    // Fractions of the visible frame (below the dock), unclamped.
    EXPECT_EQ(*s.windows[0].normalizedRect, QRectF(100.0 / 1920, 60.0 / 1040, 800.0 / 1920, 600.0 / 1040));
    // Entry 2 starts at x -90 and entry 1 ends at 2300 on a screen 1920 wide. Both keep fractions
    // outside 0 to 1, so that a restore can put them partly off the screen again.
    EXPECT_LT(s.windows[2].normalizedRect->x(), 0);
    EXPECT_GT(s.windows[1].normalizedRect->right(), 1);
    // capture also stores the session it returns.
    ASSERT_EQ(store->sessions().size(), 1);
    EXPECT_EQ(store->sessions().first(), s);
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Captured session 'Desk' with 5 windows")));
}

TEST_F(WindowSessionManagerTest, EveryProcessOfAnApplicationBelongsToItInCaptureAndRestore)
{
    // Two terminals started apart, a third process that only draws the desktop, and another
    // application in between.
    const WindowRef a = open(10, editor, std::nullopt, {100, 100, 500, 400});
    const WindowRef other = open(30, viewer, QStringLiteral("v"), {900, 100, 400, 300});
    const WindowRef b = open(20, editor, std::nullopt, {700, 500, 500, 400});
    const WindowRef c = open(10, editor, std::nullopt, {1300, 600, 400, 300});
    sim.addWindow({.pid = 40, .appId = editor, .frame = {0, 0, 1920, 1080}, .type = WindowType::Desktop}, false);

    const WindowSession s = manager->capture(QStringLiteral("Desk"));
    QList<std::pair<QString, qint64>> rows;
    for (const CapturedWindow &w : s.windows)
        rows.append({w.bundleID, w.ordinal});
    // The viewer's window was mapped second but comes last, since the windows are grouped by
    // application.
    EXPECT_EQ(rows, (QList<std::pair<QString, qint64>>{{editor, 0}, {editor, 1}, {editor, 2}, {viewer, 0}}))
        << "ordinals count across the processes, in mapping order; the desktop is no window of it";

    // All four are put on the same spot, so a window that ended up with another one's frame, or
    // with none, would be noticed.
    for (WindowRef w : {a, b, c, other})
        sim.setUserFrame(w, {50, 60, 300, 200});
    manager->restore(s);
    scheduler.advance(1s);
    EXPECT_EQ(frameOf(a), QRectF(100, 100, 500, 400));
    EXPECT_EQ(frameOf(b), QRectF(700, 500, 500, 400));
    EXPECT_EQ(frameOf(c), QRectF(1300, 600, 400, 300));
    EXPECT_EQ(frameOf(other), QRectF(900, 100, 400, 300));
    EXPECT_TRUE(
        sessionLog().contains(QStringLiteral("Restored 'Desk': matched 4/4 windows, launching 0 app(s), skipped 0")))
        << sessionLog().join(u'\n').toStdString();
}

TEST_F(WindowSessionManagerTest, BestScreenPrefersTheLargestOverlapThenTheEarlierThenTheFirst)
{
    sim.addScreen({1920, 0, 1920, 1080}, std::nullopt, QStringLiteral("DP-2"));
    scheduler.runPending();
    displays->refresh();
    const QString left = *displays->screens()[0].displayUUID;
    const QString right = *displays->screens()[1].displayUUID;
    const struct
    {
        // For the first rectangle, x 1800 to 2100, the parts are 120 on the left and 180 on the
        // right; for the second, x 1820 to 2020, they are 100 each.
        QRectF rect;
        QString screen;
    } cases[] = {
        {{1800, 0, 300, 100}, right}, // 180 of 300 on the right
        {{1820, 0, 200, 100}, left}, // a tie keeps the earlier screen
        {{9000, 9000, 10, 10}, left}, // nowhere: the first
    };
    for (const auto &c : cases)
        EXPECT_EQ(manager->bestScreen(c.rect)->displayUUID, c.screen) << c.rect.x();
}

TEST_F(WindowSessionManagerTest, RestoreMatchesTitlesThenOrdinalsThenTheLowestFreeWindow)
{
    // Current windows of the editor, in mapping order.
    const WindowRef w0 = open(10, editor, QStringLiteral("b"));
    const WindowRef w1 = open(10, editor, QStringLiteral("a"));
    const WindowRef w2 = open(10, editor, QStringLiteral("a"));
    const WindowRef w3 = open(10, editor, QStringLiteral("c"));
    const WindowRef w4 = open(10, editor, std::nullopt);
    // Gives each entry a frame of its own, so a window's final frame tells which entry it was
    // matched to; at(3) is (310, 110, 330, 200).
    auto at = [](int n) { return QRectF(10 + 100 * n, 50 + 20 * n, 300 + 10 * n, 200); };
    // Titled entries go first, by ordinal: 1 takes w1, 3 takes the other "a", w2, and 4 finds no
    // such title and falls back to its ordinal, w4. Then the untitled ones: 0 takes w0, and the
    // second 4 finds w4 taken and gets the lowest window left, w3. Ordinal 9 finds no window free,
    // hence 5 of 6. Going through the entries in list order would match them differently.
    const WindowSession s = scene({
        captured(editor, std::nullopt, 0, at(0)), // untitled: after all titled ones, ordinal 0 free
        captured(editor, QStringLiteral("a"), 3, at(1)), // first "a"
        captured(editor, QStringLiteral("gone"), 4, at(2)), // title gone: its ordinal 4, at its turn
        captured(editor, QStringLiteral("a"), 1, at(3)), // turn before the other "a": takes w1
        captured(editor, QString(), 4, at(4)), // ordinal 4 used: lowest free
        captured(editor, std::nullopt, 9, at(5)), // nothing left
    });
    manager->restore(s);
    scheduler.advance(1s);
    EXPECT_EQ(frameOf(w1), at(3));
    EXPECT_EQ(frameOf(w2), at(1));
    EXPECT_EQ(frameOf(w4), at(2));
    EXPECT_EQ(frameOf(w0), at(0));
    EXPECT_EQ(frameOf(w3), at(4));
    EXPECT_TRUE(
        sessionLog().contains(QStringLiteral("Restored 'Work': matched 5/6 windows, launching 0 app(s), skipped 0")))
        << sessionLog().join(u'\n').toStdString();
}

TEST_F(WindowSessionManagerTest, RestoreStatesAndFrames)
{
    sim.addScreen({1920, 0, 1280, 1024}, std::nullopt, QStringLiteral("DP-2"));
    scheduler.runPending();
    displays->refresh();
    const QRectF home(200, 300, 600, 400);
    // One restore of one window: the captured state, the state the window is in now, and what must
    // come of it.
    struct Case
    {
        const char *name;
        bool capturedFullscreen, capturedMinimized, fullscreenNow;
        std::optional<QString> display; // absent: as captured; "" none
        bool normalized;
        bool expectFullscreen;
        std::optional<QRectF> expectedFrame; // absent: no frame is written
    };
    // Computed with the geometry functions themselves and not written out as numbers, so that the
    // comparison does not depend on how they round.
    const QRectF fitted = ZoneGeometry::windowFrame(*WindowSessionManager::normalize(sim.displays(), home, displays->screens()[0]),
        ZoneGeometry::visibleAXFrame(sim.displays(), displays->screens()[0]), 0, 0);
    // A record of a minimised window changes nothing, not even the full screen the window is in
    // now. A window that has to enter full screen gets no frame, while one already there gets its
    // frame and stays in full screen. Without fractions the raw rectangle is used as it is.
    const Case cases[] = {
        {"plain: fitted frame", false, false, false, std::nullopt, true, false, fitted},
        {"minimised: untouched", false, true, true, std::nullopt, true, true, std::nullopt},
        {"captured full screen enters full screen", true, false, false, std::nullopt, true, true, std::nullopt},
        {"captured full screen, already: frame applied", true, false, true, std::nullopt, true, true, fitted},
        {"no normalised rectangle: raw frame", false, false, false, std::nullopt, false, false, home},
        {"display gone: fitted on the best screen", false, false, false, QStringLiteral("GONE"), true, false, fitted},
    };
    int pid = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new application and process per case keeps the windows of earlier cases, which stay
        // open, from being matched.
        const QString app = QStringLiteral("app%1").arg(pid);
        const WindowRef w = open(pid++, app, QStringLiteral("t"), {1000, 600, 300, 200});
        if (c.fullscreenNow)
            sim.setFullscreenNow(w, true);
        CapturedWindow cw = captured(app, QStringLiteral("t"), 0, home);
        cw.isFullscreen = c.capturedFullscreen;
        cw.isMinimized = c.capturedMinimized;
        if (c.display)
            cw.displayUUID = *c.display;
        if (!c.normalized)
            cw.normalizedRect.reset();
        manager->restore(scene({cw}));
        scheduler.advance(1s);
        EXPECT_EQ(sim.window(w).fullscreen, c.expectFullscreen);
        if (c.expectedFrame) {
            // With the clock a second on after each restore, the last request in the shared list
            // belongs to the current case.
            EXPECT_EQ(sim.frameRequests().last().frame, *c.expectedFrame);
        } else {
            EXPECT_EQ(sim.frameRequestCount(w), 0);
        }
        // In full screen only the request can be checked, so the window's real frame is compared
        // just for the other cases.
        if (c.expectedFrame && !c.expectFullscreen) {
            EXPECT_EQ(frameOf(w), *c.expectedFrame);
        }
    }
}

TEST_F(WindowSessionManagerTest, LeavingFullScreenAppliesTheFrame600msLaterUnlessBackInFullScreen)
{
    const QRectF home(200, 300, 600, 400);
    const WindowRef w = open(10, editor, QStringLiteral("t"));
    const WindowRef back = open(11, viewer, QStringLiteral("t"));
    sim.setFullscreenNow(w, true);
    sim.setFullscreenNow(back, true);
    manager->restore(
        scene({captured(editor, QStringLiteral("t"), 0, home), captured(viewer, QStringLiteral("t"), 0, home)}));
    scheduler.advance(100ms);
    EXPECT_FALSE(sim.window(w).fullscreen);
    // At 100 ms both windows have been taken out of full screen. The delayed step has to look at
    // the state again when it runs, or it would place a window the user has since put back.
    sim.setFullscreenNow(back, true); // the user put it back
    const QRectF backFrame = frameOf(back);
    // 100 + 490 = 590 ms is still too early; the next 10 ms reach 600.
    scheduler.advance(490ms);
    EXPECT_EQ(sim.frameRequestCount(w), 0);
    scheduler.advance(10ms);
    EXPECT_EQ(sim.frameRequestCount(w), 1);
    scheduler.advance(1s);
    EXPECT_EQ(frameOf(w),
        ZoneGeometry::windowFrame(*WindowSessionManager::normalize(sim.displays(), home, displays->screens()[0]),
            ZoneGeometry::visibleAXFrame(sim.displays(), displays->screens()[0]), 0, 0));
    EXPECT_EQ(frameOf(back), backFrame);
}

// The clock is never advanced here: the signal, the launches and the log lines all come from
// within restore itself. Waiting for the windows of launched applications is the subject of the
// next test.
TEST_F(WindowSessionManagerTest, MissingApplicationsAreSkippedOrLaunchedAndPlaced)
{
    TestMessages::expect(QStringLiteral("session"), QStringLiteral("Scene: failed to launch broken: Exec is empty"));
    const QRectF home(200, 300, 600, 400);
    int hookCalls = 0;
    QStringList launched;
    // Emitted once per restore and not once per application: three applications are missing below,
    // yet hookCalls ends at 1.
    QObject::connect(manager.get(), &WindowSessionManager::willLaunchApps, manager.get(), [&] {
        ++hookCalls;
        EXPECT_TRUE(launched.isEmpty()) << "the hook comes before the first launch";
    });
    // One application for each outcome: the editor starts, "absent" has no entry, and "broken"
    // fails with a reason that must appear in the log.
    launch = [&](const QString &id) {
        launched << id;
        if (id == QStringLiteral("absent"))
            return AppLauncher::Result{AppLauncher::Outcome::NotInstalled, QStringLiteral("no entry"), 0};
        if (id == QStringLiteral("broken"))
            return AppLauncher::Result{AppLauncher::Outcome::Failed, QStringLiteral("Exec is empty"), 0};
        return AppLauncher::Result{AppLauncher::Outcome::Launched, {}, 77};
    };
    const WindowSession s = scene(
        {captured(editor, QStringLiteral("e"), 0, home), captured(QStringLiteral("absent"), std::nullopt, 0, home),
            captured(QStringLiteral("broken"), std::nullopt, 0, home)});

    WindowSession skipping = s;
    // With launching turned off, missing windows count as skipped, and neither the signal nor the
    // launcher is used.
    skipping.launchMissingApps = false;
    manager->restore(skipping);
    EXPECT_EQ(hookCalls, 0);
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_TRUE(
        sessionLog().contains(QStringLiteral("Restored 'Work': matched 0/3 windows, launching 0 app(s), skipped 3")));

    manager->restore(s);
    EXPECT_EQ(hookCalls, 1);
    // A failed launch does not stop the ones after it: "broken" is still tried after "absent".
    // Only the editor counts as launching; the other two get counts of their own, and skipped
    // stays 0.
    EXPECT_EQ(launched, (QStringList{editor, QStringLiteral("absent"), QStringLiteral("broken")}));
    const QStringList log = sessionLog();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Restored 'Work': matched 0/3 windows, launching 1 app(s), skipped 0, not installed 1, failed to start 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("Scene: absent isn't installed; skipping")));
    EXPECT_TRUE(log.contains(QStringLiteral("Scene: failed to launch broken: Exec is empty")));

    // Nothing missing: no hook.
    open(10, editor, QStringLiteral("e"));
    manager->restore(scene({captured(editor, QStringLiteral("e"), 0, home)}));
    EXPECT_EQ(hookCalls, 1);
}

TEST_F(WindowSessionManagerTest, LaunchedApplicationsArePlacedWhenTheirWindowsAppear)
{
    const QRectF home(200, 300, 600, 400);
    auto fitted = [&](const QRectF &r) {
        return ZoneGeometry::windowFrame(*WindowSessionManager::normalize(sim.displays(), r, displays->screens()[0]),
            ZoneGeometry::visibleAXFrame(sim.displays(), displays->screens()[0]), 0, 0);
    };
    launch = [](const QString &) { return AppLauncher::Result{AppLauncher::Outcome::Launched, {}, 1}; };

    // Three windows expected: placed at the first poll that sees three windows wider than 1 point.
    const QRectF second(900, 300, 500, 300), third(300, 700, 400, 200);
    // The scene has four records, but the minimised one is not waited for, so three windows are
    // enough.
    manager->restore(scene({captured(editor, QStringLiteral("one"), 0, home),
        captured(editor, QStringLiteral("two"), 1, second), captured(editor, QStringLiteral("three"), 2, third), [&] {
            auto m = captured(editor, QStringLiteral("min"), 3, home);
            m.isMinimized = true;
            return m;
        }()}));
    scheduler.advance(350ms);
    const WindowRef a = open(10, editor, QStringLiteral("one"));
    const WindowRef b = open(10, editor, QStringLiteral("two"));
    // At 1 point wide it does not count, so the polls up to 950 ms see two windows and nothing is
    // placed, not even the two that are ready.
    const WindowRef c = open(10, editor, QStringLiteral("three"), {0, 0, 1, 400}); // not yet wide enough
    scheduler.advance(600ms);
    EXPECT_EQ(sim.frameRequestCount(a), 0);
    sim.setUserFrame(c, {0, 0, 300, 400});
    scheduler.advance(300ms); // the poll at 1.2 s sees three windows
    EXPECT_EQ(sim.frameRequestCount(a), 1);
    // Takes the clock to 1.45 s, past the movers' own re-check at 1.2 + 0.13 s, so only the second
    // placement is left to undo the move that follows.
    scheduler.advance(200ms);
    EXPECT_EQ(frameOf(a), fitted(home));
    EXPECT_EQ(frameOf(b), fitted(second));
    EXPECT_EQ(frameOf(c), fitted(third));
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("Scene: placed 3 window(s) for launched %1").arg(editor)));
    // Once more 0.9 s later: a window the application moved meanwhile goes back.
    sim.setUserFrame(a, {0, 0, 640, 480});
    // Runs to 2.25 s, beyond the second placement at 1.2 + 0.9 = 2.1 s.
    scheduler.advance(800ms);
    EXPECT_EQ(frameOf(a), fitted(home));

    // One window expected that never grows wide enough: placed all the same after 10 s.
    manager->restore(scene({captured(viewer, QStringLiteral("v"), 0, home)}));
    const WindowRef v = open(20, viewer, QStringLiteral("v"), {0, 0, 1, 300});
    // Exactly 10 s after the restore there is still no request; it follows within the next 300 ms.
    scheduler.advance(10000ms);
    EXPECT_EQ(sim.frameRequestCount(v), 0);
    scheduler.advance(300ms);
    EXPECT_EQ(sim.frameRequestCount(v), 1);

    // An application that quits before its windows appear is dropped silently.
    const QString quitter = QStringLiteral("org.example.Quitter");
    manager->restore(scene({captured(quitter, QStringLiteral("q"), 0, home)}));
    // Past the 10 s limit, so the wait has ended one way or the other; an application without
    // windows must not be reported as placed.
    scheduler.advance(11s);
    EXPECT_FALSE(sessionLog().contains(QStringLiteral("Scene: placed 0 window(s) for launched %1").arg(quitter)));
    // Also shows that no poll, delayed placement or re-check from the three restores above is left
    // running.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// The scheduler outlives the manager, so a callback left in it would run on a destroyed object.
// The window is opened before the reset and would match the scene, so a surviving poll would place
// it. The 12 s cover the whole 10 s wait.
TEST_F(WindowSessionManagerTest, PendingWorkDiesWithTheManager)
{
    launch = [](const QString &) { return AppLauncher::Result{AppLauncher::Outcome::Launched, {}, 1}; };
    manager->restore(scene({captured(editor, QStringLiteral("one"), 0, {200, 300, 600, 400})}));
    const WindowRef a = open(10, editor, QStringLiteral("one"));
    manager.reset();
    scheduler.advance(12s);
    EXPECT_EQ(sim.frameRequestCount(a), 0);
}
