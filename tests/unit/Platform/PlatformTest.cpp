/*
 * Adds and closes windows on a simulated desktop and checks how they are grouped into applications
 * by process, and which signals follow. Applications works out its lists from the window system on
 * request, while ApplicationWatcher keeps watching it and reports launches, terminations and
 * processes that become regular. These signals arrive during addWindow and closeWindow, so the
 * spies are read straight after. A desktop switch, in contrast, takes effect only once the fake
 * scheduler is advanced.
 */
#include "Platform/Applications.h"
#include "Platform/Sim/SimPlatform.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The scheduler is declared before the platform that takes it by reference, so it is built first
// and destroyed last.
class ApplicationsTest : public ::testing::Test
{
protected:
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
};

TEST_F(ApplicationsTest, AnApplicationIsTheWindowsOfOneLocalProcessInMappingOrder)
{
    // This process owns nothing but a dock: it still counts as an application, but a non-regular
    // one with an empty window list.
    sim.addWindow({.pid = 3, .appId = QStringLiteral("Panel"), .type = WindowType::Dock, .skipTaskbar = true});
    const WindowRef editor1 = sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor")});
    // Pid 0 stands for no local process, so five windows give three applications.
    sim.addWindow({.pid = 0, .appId = QStringLiteral("Remote")});
    const WindowRef term
        = sim.addWindow({.pid = 6, .appId = QStringLiteral("XTerm"), .type = WindowType::Untyped, .transient = true});
    // Mapped after pid 6's window, yet it joins pid 5, which keeps the place its first window gave
    // it.
    const WindowRef editor2 = sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor"), .type = WindowType::Dialog});

    // With an empty resolver the appId is the one the window was added with.
    const QList<RunningApplication> apps = Applications::running(sim.windows(), {});
    ASSERT_EQ(apps.size(), 3);
    EXPECT_EQ(apps[0].pid, 3);
    EXPECT_FALSE(apps[0].isRegular) << "a panel is no ordinary application";
    EXPECT_TRUE(apps[0].windows.isEmpty()) << "a dock is part of the desktop, no window to place";
    EXPECT_EQ(apps[0].appId, QStringLiteral("Panel"));
    EXPECT_EQ(apps[1].pid, 5);
    EXPECT_EQ(apps[1].appId, QStringLiteral("Editor"));
    EXPECT_TRUE(apps[1].isRegular);
    EXPECT_EQ(apps[1].windows, (QList<WindowRef>{editor1, editor2}));
    EXPECT_FALSE(apps[2].isRegular) << "an untyped transient window is a dialog";
    EXPECT_EQ(apps[2].windows, QList<WindowRef>{term});

    // The simulated window's class is its appId, so "Editor" becomes "org.example.Editor" with the
    // name "Nice Editor".
    const Applications::Resolver nice = [](const WindowInfo &w) {
        return Applications::Identity{
            QStringLiteral("org.example.") + w.wmClassClass, QStringLiteral("Nice ") + w.wmClassClass};
    };
    const auto editor = Applications::application(sim.windows(), nice, 5);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->appId, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(editor->name, QStringLiteral("Nice Editor"));
    // Looking up one pid and listing them all must give equal results, name and windows included.
    EXPECT_EQ(Applications::running(sim.windows(), nice)[1], *editor);

    // Grouping by process alone names nothing.
    const QList<RunningApplication> processes = Applications::processes(sim.windows());
    // The window with pid 0 is left out here too.
    ASSERT_EQ(processes.size(), 3);
    EXPECT_EQ(processes[1].windows, (QList<WindowRef>{editor1, editor2}));
    EXPECT_TRUE(processes[1].appId.isEmpty());
}

TEST_F(ApplicationsTest, TheWatcherNamesWhatItReportsWithTheResolverItIsGiven)
{
    // The resolver is given once, at construction, and serves the later launches.
    ApplicationWatcher watcher(sim.windows(), [](const WindowInfo &w) {
        return Applications::Identity{QStringLiteral("org.example.") + w.wmClassClass, w.wmClassClass};
    });
    QSignalSpy launched(&watcher, &ApplicationWatcher::applicationLaunched);
    sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor")});
    ASSERT_EQ(launched.count(), 1);
    EXPECT_EQ(launched[0][0].value<RunningApplication>().appId, QStringLiteral("org.example.Editor"));
}

TEST_F(ApplicationsTest, LaunchIsTheFirstWindowOfAProcessAndTerminationItsLast)
{
    // Mapped before the watcher exists, so pid 5 counts as running from the start and its second
    // window is no launch.
    const WindowRef first = sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor")});
    ApplicationWatcher watcher(sim.windows(), {});
    QSignalSpy launched(&watcher, &ApplicationWatcher::applicationLaunched);
    QSignalSpy terminated(&watcher, &ApplicationWatcher::applicationTerminated);

    const WindowRef second = sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor")});
    const WindowRef other = sim.addWindow({.pid = 6, .appId = QStringLiteral("XTerm")});
    ASSERT_EQ(launched.count(), 1);
    EXPECT_EQ(launched[0][0].value<RunningApplication>().pid, 6);

    // The second window still holds pid 5, so only the next close ends the application.
    sim.closeWindow(first);
    EXPECT_EQ(terminated.count(), 0);
    sim.closeWindow(second);
    ASSERT_EQ(terminated.count(), 1);
    // The signal carries just the pid, as the application has no windows left to describe.
    EXPECT_EQ(terminated[0][0].value<std::int32_t>(), 5);
    sim.closeWindow(other);
    EXPECT_EQ(terminated.count(), 2);
}

TEST_F(ApplicationsTest, AnApplicationBecomesRegularWhenItsFirstOrdinaryWindowAppears)
{
    ApplicationWatcher watcher(sim.windows(), {});
    QSignalSpy launched(&watcher, &ApplicationWatcher::applicationLaunched);
    QSignalSpy regular(&watcher, &ApplicationWatcher::applicationBecameRegular);

    // A splash window is enough for a launch, but does not make the application regular.
    const WindowRef splash = sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor"), .type = WindowType::Splash});
    ASSERT_EQ(launched.count(), 1);
    EXPECT_FALSE(launched[0][0].value<RunningApplication>().isRegular);
    sim.addWindow({.pid = 6, .appId = QStringLiteral("Other")});
    EXPECT_EQ(regular.count(), 0) << "another process's window changes nothing for this one";

    const WindowRef main = sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor")});
    ASSERT_EQ(regular.count(), 1);
    const auto app = regular[0][0].value<RunningApplication>();
    EXPECT_EQ(app.windows, (QList<WindowRef>{splash, main})) << "the whole application, not just the new window";
    EXPECT_TRUE(app.isRegular);

    const WindowRef second = sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor")});
    EXPECT_EQ(regular.count(), 1) << "it was regular already";

    // Once its ordinary windows are gone it is no longer regular, and becomes so again.
    sim.closeWindow(main);
    sim.closeWindow(second);
    // The splash window is still open, so pid 5 stays in the list beside pid 6. That is why the
    // next window brings a second applicationBecameRegular and no new launch.
    EXPECT_EQ(watcher.runningPIDs().size(), 2);
    sim.addWindow({.pid = 5, .appId = QStringLiteral("Editor")});
    EXPECT_EQ(regular.count(), 2);
    EXPECT_EQ(launched.count(), 2) << "pid 5 and pid 6, each once";
}

TEST(SimPlatform, BehavesLikeAWindowManagerWithDesktopsEventsAndTrust)
{
    FakeScheduler scheduler;
    SimPlatform sim(scheduler);
    sim.setDesktopCount(2);
    // The spies are attached after setDesktopCount, so the single desktopsChanged counted below
    // belongs to the switch.
    QSignalSpy created(&sim.windows(), &WindowSystem::windowCreated);
    QSignalSpy destroyed(&sim.windows(), &WindowSystem::windowDestroyed);
    QSignalSpy desktops(&sim.desktops(), &DesktopSystem::desktopsChanged);

    const WindowRef w = sim.addWindow({.pid = 5, .desktop = 0u});
    EXPECT_EQ(created.count(), 1);
    EXPECT_TRUE(sim.windows().windowInfo(w)->viewable);

    // True means the request was accepted, not that the desktop has changed.
    EXPECT_TRUE(sim.desktops().requestDesktop(1));
    EXPECT_EQ(sim.desktops().currentDesktop(), 0u) << "applied later, as a window manager does";
    scheduler.advance(50ms);
    EXPECT_EQ(sim.desktops().currentDesktop(), 1u);
    EXPECT_EQ(desktops.count(), 1);
    EXPECT_FALSE(sim.windows().windowInfo(w)->viewable) << "windows of other desktops are not shown";

    // Without a window manager there are no desktops to count, but the window itself lives on.
    sim.stopWindowManager();
    EXPECT_FALSE(sim.windows().isWindowManagerRunning());
    EXPECT_EQ(sim.desktops().desktopCount(), 0);
    sim.startWindowManager();
    EXPECT_TRUE(sim.windows().isWindowManagerRunning());

    sim.closeWindow(w);
    // Stopping and restarting the window manager destroyed nothing: this is the first
    // windowDestroyed.
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_EQ(sim.windows().windowInfo(w), std::nullopt);
}
