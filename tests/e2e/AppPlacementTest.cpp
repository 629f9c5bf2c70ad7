/*
 * Checks window placement from end to end: rules, auto-fill and scenes act on real X clients, and
 * the tests read back the frames those windows end up with. The fixture supplies temporary stores
 * and a private application directory, and startWith has to run first in a test because it creates
 * the session, the layout store and the display manager the rest depends on. Windows move
 * asynchronously, so the tests poll for the expected frame instead of reading it once. Where a
 * scene is restored, the windows are first moved elsewhere, so that a restore that does nothing
 * fails.
 */
#include "Apps/AppIdentity.h"
#include "Apps/AppLauncher.h"
#include "Apps/AppRuleEngine.h"
#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Applications.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "Window/WindowSessionManager.h"
#include "Window/ZoneGeometry.h"
#include "support/AppRules.h"
#include "support/DescribeRect.h"
#include "support/PlatformSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// A missing frame counts as not near, so a poll simply goes on while a window has none. The
// tolerance applies to position and size separately and is inclusive; 0 asks for an exact match.
bool near(const std::optional<QRect> &actual, const QRectF &expected, double tolerance)
{
    return actual && std::abs(actual->x() - expected.x()) <= tolerance
        && std::abs(actual->y() - expected.y()) <= tolerance
        && std::abs(actual->width() - expected.width()) <= tolerance
        && std::abs(actual->height() - expected.height()) <= tolerance;
}

// A session with the program's stores and an application directory of our own: desktop entries
// are looked up only there (and in the private data home).
class AppPlacement : public PlatformSession
{
protected:
    QTemporaryDir data;
    UserDefaults defaults{QString()};
    // Built on the defaults, so it has to be declared after them.
    Preferences preferences{defaults};
    std::unique_ptr<LayoutStore> layouts;
    std::unique_ptr<DisplayManager> displays;
    QByteArray previousDataDirs = qgetenv("XDG_DATA_DIRS");
    QByteArray previousDisplay = qgetenv("DISPLAY");
    // Processes started through AppLauncher rather than through the X session helper; TearDown has
    // to end them itself.
    QList<qint64> launchedPids;

    void SetUp() override
    {
        QDir().mkpath(data.filePath(QStringLiteral("applications")));
        // The expected frames are computed with gap and margin 0, so the program's own settings
        // have to agree.
        preferences.setZoneGap(0);
        preferences.setScreenMargin(0);
    }
    void TearDown() override
    {
        // The launched clients are ended while the session still exists. The environment belongs
        // to the whole test process, so it is put back for the tests that follow.
        for (qint64 pid : std::as_const(launchedPids))
            ::kill(pid_t(pid), SIGTERM);
        qputenv("XDG_DATA_DIRS", previousDataDirs);
        qputenv("DISPLAY", previousDisplay);
        PlatformSession::TearDown();
    }

    // Call this through ASSERT_NO_FATAL_FAILURE: a failed assertion in here leaves this function
    // alone, and the test would go on with null stores. The layout is saved before the test builds
    // an engine or manager on it.
    void startWith(Layout layout)
    {
        ASSERT_NO_FATAL_FAILURE(startSession());
        // After the window manager has started: it needs the system's data directories.
        qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
        qputenv("DISPLAY", x.display().toLocal8Bit()); // for what the program launches
        layouts = std::make_unique<LayoutStore>(data.filePath(QStringLiteral("library.json")));
        layouts->setLayouts({layout});
        layouts->save();
        displays = std::make_unique<DisplayManager>(platform->displays());
        // The tests place windows on the first screen, so a second one would make the expected
        // frames ambiguous.
        ASSERT_EQ(displays->screens().size(), 1);
    }

    // The id serves as both file name and displayed name, and exec is written unescaped. The file
    // is closed when the function returns, so a lookup after it finds the whole entry.
    void writeEntry(const QString &id, const QByteArray &exec)
    {
        QFile file(data.filePath(QStringLiteral("applications/%1.desktop").arg(id)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec + "\n");
    }

    // The frame in screen pixels that a window filling the zone should have. The index counts in
    // stored order, not reading order, and has to be valid.
    QRectF zoneFrame(const Layout &layout, int index) const
    {
        return ZoneGeometry::windowFrame(
            layout.zones[index].rect, ZoneGeometry::visibleAXFrame(platform->displays(), displays->screens().first()), 0, 0);
    }
};

} // namespace

TEST_F(AppPlacement, ARuleSendsANewXtermIntoItsZone)
{
    const Layout columns = Layout::threeColumns();
    ASSERT_NO_FATAL_FAILURE(startWith(columns));
    // xterm has no desktop entry: its identifier is the WM_CLASS class.
    layouts->upsert(AppRules::placing(QStringLiteral("XTerm"), QStringLiteral("XTerm"), 1));
    AppRuleEngine engine(
        *layouts, *displays, preferences, platform->windows(), backend.appIds, platform->desktops(), *scheduler);
    // The engine runs before the client starts, so the xterm arrives as a new window.
    engine.start();

    // The -name option changes the instance part of WM_CLASS; the class stays XTerm, which is what
    // the rule names.
    auto term = x.startClient(
        {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-term")}, QStringLiteral("pl-term"));
    ASSERT_TRUE(term) << x.errorString().toStdString();
    const QRectF zone = zoneFrame(columns, 1); // (640, 0, 640, 1080)
    // xterm sizes itself in whole character cells: the origin is exact, the size within a cell.
    EXPECT_TRUE(eventually([&] {
        // One reading serves the whole condition, so position and size belong to the same moment.
        // For this zone a width above 620 up to 640 and a height above 1050 up to 1080 pass.
        const auto f = x.outerFrame(term->window);
        return f && f->x() == zone.x() && f->y() == zone.y() && f->width() <= zone.width()
            && f->width() > zone.width() - 20 && f->height() <= zone.height() && f->height() > zone.height() - 30;
    })) << describe(x.outerFrame(term->window))
        << "\n"
        << x.logs().toStdString();
}

TEST_F(AppPlacement, AutoFillPutsThreeNewWindowsIntoZonesInReadingOrder)
{
    Layout columns = Layout::threeColumns();
    columns.autoFill = true;
    std::reverse(columns.zones.begin(), columns.zones.end()); // reading order is not stored order
    ASSERT_NO_FATAL_FAILURE(startWith(columns));
    AppRuleEngine engine(
        *layouts, *displays, preferences, platform->windows(), backend.appIds, platform->desktops(), *scheduler);
    engine.start();

    const QList<Zone> reading = columns.zonesInReadingOrder();
    // A window has to reach its zone, or time out, before the next one starts, so the order of
    // arrival is known. They open at 300x200, far from the size of a column, so an unmoved window
    // cannot pass.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto logo = x.startXlogo(QStringLiteral("300x200+%1+%2").arg(40 + 30 * i).arg(40 + 30 * i));
        ASSERT_TRUE(logo) << x.errorString().toStdString();
        const QRectF expected = ZoneGeometry::windowFrame(
            reading[i].rect, ZoneGeometry::visibleAXFrame(platform->displays(), displays->screens().first()), 0, 0);
        // Unlike xterm, xlogo takes whatever size it is given, so the frame has to match exactly.
        EXPECT_TRUE(eventually([&] { return x.outerFrame(logo->window) == expected.toRect(); })) << describe(
            x.outerFrame(logo->window)) << "\n" << x.logs().toStdString();
    }
}

TEST_F(AppPlacement, AScenePutsWindowsBackAndRelaunchesAMissingApplication)
{
    ASSERT_NO_FATAL_FAILURE(startWith(Layout::threeColumns()));
    // The geometry differs from the captured place, so a relaunched window found there was moved
    // by the restore and did not just open in position.
    writeEntry(QStringLiteral("xlogo"), "xlogo -geometry 320x240+600+400");
    SessionStore sessions(data.filePath(QStringLiteral("sessions.json")));
    WindowSessionManager manager(
        sessions, *displays, platform->windows(), backend.appIds, *scheduler, std::nullopt, [this](const QString &id) {
            AppLauncher::Result result = AppLauncher::launch(id);
            // Zero or a negative number passed to kill would signal a whole process group, so just
            // real pids are kept for TearDown.
            if (result.pid > 0)
                launchedPids << result.pid;
            return result;
        });
    // Tells the two restores apart: it has to stay 0 while both applications run and become 1 once
    // one is missing.
    int hookCalls = 0;
    QObject::connect(&manager, &WindowSessionManager::willLaunchApps, &manager, [&] { ++hookCalls; });

    auto term = x.startClient(
        {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-term")}, QStringLiteral("pl-term"));
    ASSERT_TRUE(term) << x.errorString().toStdString();
    auto logo = x.startXlogo(QStringLiteral("320x240+900+500"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    WindowMover(platform->windows(), *scheduler).move(WindowRef(term->window), QRectF(100, 120, 500, 400));
    WindowMover(platform->windows(), *scheduler).move(WindowRef(logo->window), QRectF(1000, 300, 400, 300));
    ASSERT_TRUE(eventually([&] { return near(x.outerFrame(logo->window), QRectF(1000, 300, 400, 300), 0); }));
    ASSERT_TRUE(eventually([&] { return near(x.outerFrame(term->window), QRectF(100, 120, 500, 400), 20); }));
    ASSERT_TRUE(delayedTasksRan()); // past the mover's re-check
    // The frames as they landed, not as requested: xterm rounds its size to character cells, so
    // comparing with 500x400 would need a wide tolerance. The polls above have shown that both
    // frames exist.
    const QRect termHome = *x.outerFrame(term->window);
    const QRect logoHome = *x.outerFrame(logo->window);

    const WindowSession scene = manager.capture(QStringLiteral("Desk"));
    QStringList apps;
    for (const CapturedWindow &w : scene.windows)
        apps << w.bundleID;
    // The two identifiers come from different sources: the xterm falls back to its window class,
    // while the xlogo is known by the desktop entry written above.
    ASSERT_EQ(apps, (QStringList{QStringLiteral("XTerm"), QStringLiteral("xlogo")}));

    WindowMover(platform->windows(), *scheduler).move(WindowRef(term->window), QRectF(700, 500, 600, 400));
    WindowMover(platform->windows(), *scheduler).move(WindowRef(logo->window), QRectF(50, 600, 300, 200));
    // Both windows must have left their captured places before the restore, or the checks after it
    // would pass at once.
    ASSERT_TRUE(eventually([&] { return near(x.outerFrame(logo->window), QRectF(50, 600, 300, 200), 0); }));
    ASSERT_TRUE(eventually([&] { return !near(x.outerFrame(term->window), termHome, 2); }));

    manager.restore(scene);
    EXPECT_TRUE(eventually([&] { return near(x.outerFrame(term->window), termHome, 2); }))
        << describe(x.outerFrame(term->window)) << " expected " << describe(termHome);
    EXPECT_TRUE(eventually([&] { return near(x.outerFrame(logo->window), logoHome, 2); }))
        << describe(x.outerFrame(logo->window)) << " expected " << describe(logoHome);
    EXPECT_EQ(hookCalls, 0);

    // The logo goes; restoring starts it again from its desktop entry and puts its window back.
    x.stopClient(*logo);
    // Wait until the application is no longer listed as running; a restore before that could still
    // count it as present and launch nothing.
    ASSERT_TRUE(eventually([&] {
        for (const RunningApplication &app : Applications::running(platform->windows(), backend.appIds)) {
            if (app.appId == QStringLiteral("xlogo"))
                return false;
        }
        return true;
    }));
    manager.restore(scene);
    // Checked without polling: the signal and the launch both have to happen inside the call to
    // restore.
    EXPECT_EQ(hookCalls, 1);
    ASSERT_EQ(launchedPids.size(), 1);
    // The new process has a new window id, so the window is looked up by application. It is kept
    // outside the poll so that the failure message can describe it.
    std::optional<WindowRef> relaunched;
    EXPECT_TRUE(eventually(
        [&] {
            for (const RunningApplication &app : Applications::running(platform->windows(), backend.appIds)) {
                if (app.appId == QStringLiteral("xlogo") && !app.windows.isEmpty())
                    relaunched = app.windows.first();
            }
            return relaunched && near(x.outerFrame(relaunched->id), logoHome, 2);
        },
        15s))
        << (relaunched ? describe(x.outerFrame(relaunched->id)) : std::string("no window")) << " expected "
        << describe(logoHome) << "\n"
        << x.logs().toStdString();
}

TEST_F(AppPlacement, APidCountsOnlyWhenTheClientRunsOnThisHost)
{
    ASSERT_NO_FATAL_FAILURE(startWith(Layout::threeColumns()));
    // xterm publishes _NET_WM_PID; xlogo does not, and the server tells its pid.
    auto term = x.startClient(
        {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-term")}, QStringLiteral("pl-term"));
    ASSERT_TRUE(term) << x.errorString().toStdString();
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    for (const XSession::Client *client : {&*term, &*logo}) {
        SCOPED_TRACE(client->instance.toStdString());
        // Establishes that the pid is known and right first; otherwise the missing pid below could
        // have another cause.
        EXPECT_EQ(AXWindow::pid(platform->windows(), WindowRef(client->window)), std::int32_t(client->pid));
        // Overwrites the host name the client published, as an 8-bit string. Nothing else about
        // the window changes, so the host alone decides the second result.
        const auto set = x.run({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(client->window),
            QStringLiteral("-f"), QStringLiteral("WM_CLIENT_MACHINE"), QStringLiteral("8s"), QStringLiteral("-set"),
            QStringLiteral("WM_CLIENT_MACHINE"), QStringLiteral("elsewhere.invalid")});
        ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
        EXPECT_EQ(AXWindow::pid(platform->windows(), WindowRef(client->window)), std::nullopt)
            << "a pid from another host means nothing here";
    }
}

// A splash window comes first and must not use up the first zone: the main window is expected in
// zone 0. It opens at x 1200 with width 602, so its centre at 1501 lies in the right-hand column
// and it cannot end up in the left one by chance.
TEST_F(AppPlacement, AnApplicationThatOpensWithASplashScreenHasItsMainWindowAutoFilled)
{
    Layout columns = Layout::threeColumns();
    columns.autoFill = true;
    ASSERT_NO_FATAL_FAILURE(startWith(columns));
    AppRuleEngine engine(
        *layouts, *displays, preferences, platform->windows(), backend.appIds, platform->desktops(), *scheduler);
    engine.start();

    auto app = x.startTypedWindows(QStringLiteral("pl-splashed"),
        {QStringLiteral("splash"), QStringLiteral("400x300+760+390"), QStringLiteral("700"), QStringLiteral("normal"),
            QStringLiteral("602x425+1200+500")});
    ASSERT_TRUE(app) << x.errorString().toStdString();
    // The title tells the main window from the splash window of the same client.
    const auto main = x.findWindowTitled(QStringLiteral("pl-splashed-normal"));
    ASSERT_TRUE(main) << "the main window never appeared\n" << x.logs().toStdString();
    EXPECT_TRUE(eventually([&] { return x.outerFrame(*main) == zoneFrame(columns, 0).toRect(); })) << describe(
        x.outerFrame(*main)) << "\n" << x.logs().toStdString();
}

// Both terminals share the identifier XTerm but run as separate processes, so numbering windows
// per process would give both ordinal 0 and mix up their places. The homes differ by hundreds of
// pixels, which makes a swap visible.
TEST_F(AppPlacement, ASceneWithTwoProcessesOfOneApplicationPutsAllTheirWindowsBack)
{
    ASSERT_NO_FATAL_FAILURE(startWith(Layout::threeColumns()));
    SessionStore sessions(data.filePath(QStringLiteral("sessions.json")));
    WindowSessionManager manager(sessions, *displays, platform->windows(), backend.appIds, *scheduler);
    auto one = x.startClient(
        {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-one")}, QStringLiteral("pl-one"));
    auto two = x.startClient(
        {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-two")}, QStringLiteral("pl-two"));
    auto logo = x.startXlogo(QStringLiteral("320x240+900+500"));
    ASSERT_TRUE(one && two && logo) << x.errorString().toStdString();
    // Guards the premise: two windows of a single process would not test this case.
    ASSERT_NE(one->pid, two->pid);
    const QList<std::pair<std::uint32_t, QRectF>> homes = {{one->window, QRectF(100, 120, 500, 400)},
        {two->window, QRectF(700, 150, 500, 400)}, {logo->window, QRectF(1300, 300, 400, 300)}};
    for (const auto &[window, frame] : homes)
        WindowMover(platform->windows(), *scheduler).move(WindowRef(window), frame);
    ASSERT_TRUE(delayedTasksRan()); // past the mover's re-check
    // Holds the real frames in the order of homes, so one index finds a window and the place it
    // should return to. The tolerance of 20 covers the cell rounding of the terminals.
    QList<QRect> landed;
    for (const auto &home : homes) {
        ASSERT_TRUE(eventually([&] { return near(x.outerFrame(home.first), home.second, 20); }))
            << describe(x.outerFrame(home.first));
        landed.append(x.outerFrame(home.first).value_or(QRect()));
    }

    const WindowSession scene = manager.capture(QStringLiteral("Terminals"));
    ASSERT_EQ(scene.windows.size(), 3);
    EXPECT_EQ(scene.windows[0].ordinal, 0);
    EXPECT_EQ(scene.windows[1].ordinal, 1) << "the second terminal counts as the application's second window";

    // The windows are stacked on one requested frame, so their positions give no hint which is
    // which when the scene is restored.
    for (const auto &[window, frame] : homes)
        WindowMover(platform->windows(), *scheduler).move(WindowRef(window), QRectF(60, 700, 400, 300));
    ASSERT_TRUE(delayedTasksRan()); // no late re-check moves a window after the restore
    manager.restore(scene);
    for (qsizetype i = 0; i < homes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(eventually([&] { return near(x.outerFrame(homes[i].first), landed[i], 2); }))
            << describe(x.outerFrame(homes[i].first)) << " expected " << describe(landed[i]);
    }
}
