/*
 * Drives the platform layer against an X session with a running window manager and compares what
 * it reads and does with what X command-line tools report. A test starts the session, opens xlogo
 * or xterm clients, acts through `platform`, `WindowMover` or `AXWindow`, and then checks the
 * result. Requests to the window manager are asynchronous, so effects of the program's own
 * requests are polled with `eventually`, and `delayedTasksRan` lets the mover's re-check pass.
 * Changes made by other clients are instead followed by one immediate read, which shows that
 * values kept between reads are refreshed. The parameterised fixtures repeat their tests under
 * several window managers.
 */
#include "support/TestMessages.h"
#include "Display/DisplayManager.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "Window/ZoneGeometry.h"
#include "support/DescribeRect.h"
#include "support/LogCursor.h"
#include "support/PlatformSession.h"
#include "support/RunningProgram.h"

#include <QSignalSpy>

#include <gtest/gtest.h>


using namespace std::chrono_literals;

namespace {

// Fractions of a visible frame, as x, y, width and height. On a frame 1920 wide this gives x 640
// and width 640, at full height.
const QRectF middleThird(1.0 / 3.0, 0, 1.0 / 3.0, 1);

// Holds the placement check and the panel measurement shared by the tests. The session `x`, the
// `platform` and the `scheduler` used in it are not set up here, so a test has to start its
// session before calling either helper.
class WindowControl : public PlatformSession
{
protected:
    // Places the window into the middle third of `screen` and checks, with the X tools and not
    // with the code under test, that its outer frame lands exactly there and stays.
    void placeIntoMiddleThird(const XSession::Client &client, const Screen &screen, const QRect &expected)
    {
        // The zone is computed against the visible frame of the given screen, not of the whole
        // desktop. For a screen at x 960 with width 960, the result is 960 + 320 = 1280 with width
        // 320.
        const QRectF target = ZoneGeometry::windowFrame(middleThird, ZoneGeometry::visibleAXFrame(platform->displays(), screen), 0, 0);
        // Checking the computed zone before moving keeps an error in the geometry apart from one
        // in the window manager's placement. A failed assertion here leaves this helper and not
        // the calling test, which goes on with its next statement.
        ASSERT_EQ(target, QRectF(expected));
        // The mover is a temporary that is destroyed at the end of this statement, so whatever
        // runs later through the scheduler must not depend on the object still existing.
        WindowMover(platform->windows(), *scheduler).move(WindowRef(client.window), target);
        // The window manager applies the move in its own time, hence the polling. `outerFrame`
        // returns an optional, and an empty one never equals `expected`, so a window that can't be
        // read yet just keeps the wait going.
        EXPECT_TRUE(eventually([&] { return x.outerFrame(client.window) == expected; }))
            << "landed at " << describe(x.outerFrame(client.window)) << "\n"
            << x.logs().toStdString();
        // Past the re-check: nothing moves it away again, and the program reads the same frame.
        EXPECT_TRUE(delayedTasksRan());
        EXPECT_EQ(x.outerFrame(client.window), expected) << describe(x.outerFrame(client.window));
        // The program's own reading has to agree with the X tools, decorations included. An empty
        // result fails here too.
        EXPECT_EQ(AXWindow::frame(platform->windows(), WindowRef(client.window)), QRectF(expected));
    }

    // How much the window manager keeps at the bottom of the screen for a panel of its own
    // (icewm's task bar), read with xprop.
    int bottomPanel() const
    {
        // The property lists x, y, width and height for each desktop in turn, so the first four
        // numbers describe the first desktop.
        const XSession::ToolResult r
            = x.run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        // Without an equals sign `indexOf` gives -1, the cut starts at 0 and the whole text is
        // split. A "not found" answer therefore yields too few values and is caught by the size
        // check below.
        const QStringList values = r.out.mid(r.out.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','));
        // The fourth value is the height of the work area. With "0, 0, 1920, 1050" the result is
        // 1080 - 1050 = 30. This equals the panel at the bottom as long as the area starts at y 0
        // on a screen 1080 high. The result -1 makes callers expect a height of 1081, so an
        // unreadable work area fails the placement instead of passing as "no panel".
        return values.size() >= 4 ? 1080 - values[3].trimmed().toInt() : -1;
    }
};

// The placement suite runs under openbox and under icewm, which draws a task bar of its own and
// puts the client, not the frame, where a move asks.
class WindowControlUnder : public WindowControl, public ::testing::WithParamInterface<XSession::WindowManager>
{ };

} // namespace

// The simplest placement: one monitor and an ordinary window. A third of 1920 is 640, so the frame
// must span x 640 to 1280, and its height is what the panel leaves of 1080.
TEST_P(WindowControlUnder, AWindowPlacedIntoTheMiddleOfThreeColumnsLandsThereExactly)
{
    // A fatal failure inside `startSession` returns from that function alone. The wrapper ends the
    // test as well, before `platform` is used.
    ASSERT_NO_FATAL_FAILURE(startSession({.manager = GetParam()}));
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    DisplayManager displays(platform->displays());
    // This has to be fatal, because the first screen is indexed right after it.
    ASSERT_EQ(displays.screens().size(), 1);
    EXPECT_EQ(displays.screens()[0].frame, QRectF(0, 0, 1920, 1080));
    // Without a title bar the frame and the client would coincide, and a placement that confused
    // the two would still pass.
    ASSERT_TRUE(x.frameExtents(logo->window)->top() > 0) << "the frame must include real decorations";
    placeIntoMiddleThird(*logo, displays.screens()[0], QRect(640, 0, 640, 1080 - bottomPanel()));
}

// The two monitors share one X screen, so the test can tell the right monitor's zone (x 1280,
// width 320) from that of the left one (x 320, width 320) and from that of the undivided screen (x
// 640, width 640).
TEST_P(WindowControlUnder, OnTheRightMonitorOfASplitScreenTheZoneIsThatMonitors)
{
    ASSERT_TRUE(x.start({.manager = GetParam()})) << x.errorString().toStdString();
    // The split comes before the platform connects, so its view of the displays begins with both
    // monitors in place. This is why the session is started in separate steps here.
    ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(connectPlatform());
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    DisplayManager displays(platform->displays());
    ASSERT_EQ(displays.screens().size(), 2);
    const Screen right = displays.screens()[1];
    EXPECT_EQ(right.frame, QRectF(960, 0, 960, 1080));
    EXPECT_EQ(right.outputName, QStringLiteral("PL-RIGHT"));
    // The right half begins at 960 and a third of its width is 320, which puts the middle column
    // at 960 + 320 = 1280.
    placeIntoMiddleThird(*logo, right, QRect(1280, 0, 320, 1080 - bottomPanel()));
}

// Maximises the window through the X tools first, so the mover meets a state it did not set
// itself. The frame has to land in the zone and both maximised flags have to be gone afterwards.
TEST_P(WindowControlUnder, AMaximisedWindowIsUnmaximisedAndPlaced)
{
    ASSERT_NO_FATAL_FAILURE(startSession({.manager = GetParam()}));
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    ASSERT_TRUE(x.changeState(logo->window, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"));
    ASSERT_TRUE(
        eventually([&] { return x.states(logo->window).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")); }));
    // Maximised over the work area (icewm hides the borders beyond it).
    const QRect workArea(0, 0, 1920, 1080 - bottomPanel());
    // The state flag does not prove that the window has been resized yet, so the geometry is
    // awaited separately. The frame may reach past the work area by its hidden borders, but by
    // less than 20 pixels in height: with no panel, heights from 1080 to 1099 are accepted.
    ASSERT_TRUE(eventually([&] {
        const auto f = x.outerFrame(logo->window);
        return f && f->contains(workArea) && f->height() < workArea.height() + 20;
    })) << describe(x.outerFrame(logo->window));

    DisplayManager displays(platform->displays());
    placeIntoMiddleThird(*logo, displays.screens()[0], QRect(640, 0, 640, workArea.height()));
    // No further wait is needed, since the helper has already let the delayed tasks run. Each
    // direction has its own flag, and both are checked.
    EXPECT_FALSE(x.states(logo->window).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")));
    EXPECT_FALSE(x.states(logo->window).contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")));
}

// The last argument names each instance after its window manager instead of its index. GoogleTest
// needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowControlUnder,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM),
    [](const auto &info) { return XSession::name(info.param).toStdString(); });

namespace {

// Every window manager of the suite: they put a client one or two windows deep into its frame.
class KeptPlaceUnder : public WindowControl, public ::testing::WithParamInterface<XSession::WindowManager>
{
protected:
    // Waits for the X server's state with the X tools, without turning the program's event loop:
    // the read that follows must find the change by itself.
    static bool settle(const std::function<bool()> &condition) { return RunningProgram::waitUntil(condition, 20s); }
    // A window counts as viewable when it and all its ancestors are mapped, so this also notices a
    // window manager that hides just the frame around the client. If xwininfo prints nothing
    // useful, the answer is false.
    bool viewable(std::uint32_t window) const
    {
        return x.run({QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(window)})
            .out.contains(QStringLiteral("IsViewable"));
    }
    // Whether the window manager has marked the window minimised (Iconic, or hidden), by xprop.
    bool markedMinimised(std::uint32_t window) const
    {
        const QString out = x.run({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(window),
                                      QStringLiteral("WM_STATE"), QStringLiteral("_NET_WM_STATE")})
                                .out;
        // Either sign is enough. A missing property does not mislead the search, because
        // "_NET_WM_STATE: not found." contains neither of the two words.
        return out.contains(QStringLiteral("Iconic")) || out.contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }
};

} // namespace

// Where a window stands and whether it is shown are kept between reads: a move, a resize, a
// minimise and a restore made by another client are seen by the very next read, and a window
// nobody touched reads the same throughout.
TEST_P(KeptPlaceUnder, AWindowIsWhereItStandsRightAfterAnotherClientMovesOrHidesIt)
{
    ASSERT_NO_FATAL_FAILURE(startSession({.manager = GetParam()}));
    auto logo = x.startXlogo(QStringLiteral("300x200+100+120"));
    auto other = x.startXlogo(QStringLiteral("300x200+900+120"));
    ASSERT_TRUE(logo && other) << x.errorString().toStdString();
    // Both windows must be managed before the first read. Otherwise a missing entry could come
    // from a window still being set up.
    ASSERT_TRUE(eventually([&] {
        const QList<WindowRef> managed = platform->windows().managedWindows();
        return managed.contains(WindowRef(logo->window)) && managed.contains(WindowRef(other->window));
    }));
    // The results are used by position: index 0 is the untouched window and index 1 the one being
    // changed. An incomplete answer becomes an empty list, so the size checks fail before anything
    // is indexed.
    const auto read = [&] {
        const QList<WindowInfo> infos = platform->windows().windowInfos(
            {WindowRef(other->window), WindowRef(logo->window)}, WindowInfo::Frame | WindowInfo::State);
        return infos.size() == 2 ? infos : QList<WindowInfo>{};
    };
    // This first read gives the platform values to keep. Without it, the first step would not show
    // that an older value is replaced.
    ASSERT_EQ(read().size(), 2);
    const std::optional<QRect> otherFrame = x.outerFrame(other->window);
    ASSERT_TRUE(otherFrame);

    const QString id = QString::number(logo->window);
    // `shown` is the state expected after the step, and it also decides below which change is
    // waited for.
    struct Step
    {
        const char *name;
        QStringList xdotool;
        bool shown;
    };
    // The order matters, since each step starts from the result of the one before. A step that
    // leaves `shown` as it was must change the frame, or the wait for a different frame runs out.
    // The last move checks that the position is still followed after the window has been hidden
    // and shown again.
    const QList<Step> steps = {
        {"move", {QStringLiteral("windowmove"), id, QStringLiteral("420"), QStringLiteral("310")}, true},
        {"resize", {QStringLiteral("windowsize"), id, QStringLiteral("520"), QStringLiteral("260")}, true},
        {"minimise", {QStringLiteral("windowminimize"), id}, false},
        {"restore", {QStringLiteral("windowactivate"), id}, true},
        {"move again", {QStringLiteral("windowmove"), id, QStringLiteral("60"), QStringLiteral("90")}, true},
    };
    bool shown = true;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const std::optional<QRect> before = x.outerFrame(logo->window);
        ASSERT_TRUE(before);
        const auto result = x.run(QStringList{QStringLiteral("xdotool")} + step.xdotool);
        // Exit code 0 says that xdotool has done its part, not that the window manager has acted
        // on it, so the waits below are still needed.
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        // Minimise and restore are recognised by viewability, a move or a resize by a frame that
        // differs from the one taken before the command.
        if (step.shown != shown) {
            ASSERT_TRUE(settle([&] { return viewable(logo->window) == step.shown; }));
        } else {
            ASSERT_TRUE(settle([&] { return x.outerFrame(logo->window) != before; }));
        }
        shown = step.shown;
        // The window manager marks a window minimised, or no longer so, after it maps or unmaps it.
        ASSERT_TRUE(settle([&] { return markedMinimised(logo->window) != step.shown; }));
        // This is a single read with no polling, and it has to stay that way: retrying while
        // events are processed would also pass if the kept values were refreshed late.
        const QList<WindowInfo> infos = read();
        ASSERT_EQ(infos.size(), 2);
        EXPECT_EQ(infos[1].viewable, step.shown);
        EXPECT_EQ(infos[1].minimized, !step.shown);
        // For a minimised window the two flags are checked and its frame is left out of the
        // comparison.
        if (step.shown) {
            EXPECT_EQ(infos[1].frame, QRectF(*x.outerFrame(logo->window))) << describe(x.outerFrame(logo->window));
        }
        // A change to one window must not disturb what is kept for the other, even though both are
        // read in the same call.
        EXPECT_EQ(infos[0].frame, QRectF(*otherFrame));
        EXPECT_TRUE(infos[0].viewable);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeptPlaceUnder,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM, XSession::WindowManager::Xfwm4,
        XSession::WindowManager::Fluxbox),
    [](const auto &info) { return XSession::name(info.param).toStdString(); });

// A window reference holds an id and can outlive its window. The test removes one window before
// the move is asked for and another between the move and its re-check.
TEST_F(WindowControl, AWindowThatVanishesBeforeOrDuringAMoveIsSkippedWithoutACrash)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    auto before = x.startXlogo();
    auto during = x.startXlogo(QStringLiteral("300x200+400+40"));
    ASSERT_TRUE(before && during) << x.errorString().toStdString();
    const WindowRef gone(before->window);
    // Shows that the frame is readable while the window exists, so the empty result further down
    // can be put down to its disappearance.
    ASSERT_TRUE(AXWindow::frame(platform->windows(), gone));

    // Read, then the window goes, then the move.
    x.stopClient(*before);
    // Waits until the X server no longer knows the window. Otherwise the move might still reach a
    // living one.
    ASSERT_TRUE(eventually([&] { return !x.clientGeometry(before->window); }));
    WindowMover(platform->windows(), *scheduler).move(gone, QRectF(0, 0, 640, 1080));
    EXPECT_EQ(AXWindow::frame(platform->windows(), gone), std::nullopt);

    // Moved, then gone before the re-check.
    WindowMover(platform->windows(), *scheduler).move(WindowRef(during->window), QRectF(640, 0, 640, 1080));
    // The client is stopped straight after the move, while the re-check is still to come. Waiting
    // in between would let the re-check find a living window.
    x.stopClient(*during);
    EXPECT_TRUE(delayedTasksRan());
    EXPECT_EQ(AXWindow::frame(platform->windows(), WindowRef(during->window)), std::nullopt);
    // The X server answers requests for a destroyed window with errors. These must cost neither
    // the connection nor the recognition of the window manager.
    EXPECT_TRUE(platform->windows().isConnected());
    EXPECT_TRUE(platform->windows().isWindowManagerRunning());
}

TEST_F(WindowControl, ReportsWindowsAsTheyComeAndGo)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    // The spies are in place before the client starts, since a signal emitted earlier would not be
    // recorded.
    QSignalSpy created(&platform->windows(), &WindowSystem::windowCreated);
    QSignalSpy destroyed(&platform->windows(), &WindowSystem::windowDestroyed);
    auto logo = x.startXlogo(QStringLiteral("300x200+100+120"));
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    const WindowRef w(logo->window);
    // The comparison is with exactly one, so a window announced twice, or an extra window, can
    // make the test fail.
    ASSERT_TRUE(eventually([&] { return created.count() == 1; }));
    EXPECT_EQ(created[0][0].value<WindowRef>(), w);
    EXPECT_TRUE(platform->windows().managedWindows().contains(w));

    const auto info = platform->windows().windowInfo(w);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, logo->instance) << "xlogo titles its window with its name";
    EXPECT_EQ(info->wmClassInstance, logo->instance);
    EXPECT_EQ(info->wmClassClass, QStringLiteral("XLogo"));
    EXPECT_TRUE(info->viewable);
    EXPECT_TRUE(info->isStandard());
    // The reported frame is the outer one with its decorations, not the client area.
    EXPECT_EQ(info->frame, QRectF(*x.outerFrame(logo->window)));
    EXPECT_EQ(AXWindow::focusedWindow(platform->windows(), platform->desktops()), w);

    x.stopClient(*logo);
    ASSERT_TRUE(eventually([&] { return destroyed.count() == 1; }));
    // The signal still names the window after it is gone, which lets a listener match it to what
    // it holds.
    EXPECT_EQ(destroyed[0][0].value<WindowRef>(), w);
    EXPECT_FALSE(platform->windows().managedWindows().contains(w));
}

// What a managed window says about itself is kept between reads until an event says it changed.
// A change a client has just made is seen by the very next read, before the event loop has run,
// and listeners still hear of it afterwards.
TEST_F(WindowControl, AWindowIsReadAsItIsRightAfterAClientChangesIt)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    QSignalSpy created(&platform->windows(), &WindowSystem::windowCreated);
    auto logo = x.startXlogo(QStringLiteral("300x200+100+120"));
    auto other = x.startXlogo(QStringLiteral("300x200+500+120"));
    ASSERT_TRUE(logo && other) << x.errorString().toStdString();
    const WindowRef w(logo->window);
    // Both creations are awaited first, so each window is known before the first read fills the
    // kept values.
    ASSERT_TRUE(eventually([&] { return created.count() == 2; }));
    // The changed window is asked for second and returned from index 1. If either window is
    // missing the result is empty, which the callers assert on.
    const auto read = [&] {
        const QList<WindowInfo> infos = platform->windows().windowInfos({WindowRef(other->window), w});
        return infos.size() == 2 ? std::optional<WindowInfo>(infos[1]) : std::nullopt;
    };

    // One property to write with xprop and a predicate that tells whether a `WindowInfo` reflects
    // the new value.
    struct Change
    {
        const char *property;
        const char *format;
        QString value;
        std::function<bool(const WindowInfo &)> seen;
    };
    // The changes add up, so their order matters: the pid is changed before the client machine,
    // because a foreign machine makes the pid read below 1 and the pid predicate could no longer
    // hold. The frame extents arrive as left, right, top, bottom, while `QMarginsF` takes left,
    // top, right, bottom, so "1,2,3,4" must read as (1, 3, 2, 4). The formats give the item size
    // and kind: `8u` is UTF-8 text, `8s` a plain string, `32c` a cardinal and `32a` an atom.
    const QList<Change> changes = {
        {"_GTK_APPLICATION_ID", "8u", QStringLiteral("org.example.Logo"),
            [](const WindowInfo &i) { return i.gtkApplicationId == QLatin1String("org.example.Logo"); }},
        {"_KDE_NET_WM_DESKTOP_FILE", "8u", QStringLiteral("org.example.logo"),
            [](const WindowInfo &i) { return i.kdeDesktopFile == QLatin1String("org.example.logo"); }},
        {"WM_CLASS", "8s", QStringLiteral("pl-renamed"),
            [](const WindowInfo &i) { return i.wmClassInstance == QLatin1String("pl-renamed"); }},
        {"_NET_WM_PID", "32c", QString::number(logo->pid + 1),
            [&](const WindowInfo &i) { return i.pid == std::int32_t(logo->pid + 1); }},
        {"WM_CLIENT_MACHINE", "8s", QStringLiteral("elsewhere.invalid"),
            [](const WindowInfo &i) { return i.clientMachine == QLatin1String("elsewhere.invalid") && i.pid < 1; }},
        {"_NET_WM_WINDOW_TYPE", "32a", QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG"),
            [](const WindowInfo &i) { return i.type == WindowType::Dialog; }},
        {"_NET_WM_NAME", "8u", QStringLiteral("Renamed"),
            [](const WindowInfo &i) { return i.title == QLatin1String("Renamed"); }},
        {"_NET_WM_STATE", "32a", QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"),
            [](const WindowInfo &i) { return i.skipTaskbar; }},
        {"_NET_WM_DESKTOP", "32c", QStringLiteral("1"), [](const WindowInfo &i) { return i.desktop == 1u; }},
        {"_NET_FRAME_EXTENTS", "32c", QStringLiteral("1,2,3,4"),
            [](const WindowInfo &i) { return i.frameExtents == QMarginsF(1, 3, 2, 4); }},
    };
    QSignalSpy changed(&platform->windows(), &WindowSystem::windowPropertiesChanged);
    for (const Change &change : changes) {
        SCOPED_TRACE(change.property);
        const auto before = read();
        ASSERT_TRUE(before);
        // The predicate must be false beforehand, or its success after the change would prove
        // nothing.
        ASSERT_FALSE(change.seen(*before));
        // xprop writes the property on the window itself. The call returns once the tool has
        // exited, and `-f` tells it how to encode the value, which it needs for properties it does
        // not know.
        const auto result = x.run({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(logo->window),
            QStringLiteral("-f"), QLatin1String(change.property), QLatin1String(change.format), QStringLiteral("-set"),
            QLatin1String(change.property), change.value});
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        // There is no polling here: the read itself has to take in the change, before the event
        // loop gets a turn.
        const auto after = read();
        ASSERT_TRUE(after);
        EXPECT_TRUE(change.seen(*after));
    }
    // The events a read took early reach the listeners all the same.
    EXPECT_TRUE(eventually([&] { return changed.count() > 0; }));
    // Nobody wrote to the other window, so each recorded signal must name the changed one.
    // `std::as_const` keeps the loop from detaching the spy's list.
    for (const auto &arguments : std::as_const(changed))
        EXPECT_EQ(arguments[0].value<WindowRef>(), w);
    // The other window, whose properties nobody touched, reads the same throughout.
    const auto untouched = platform->windows().windowInfo(WindowRef(other->window));
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->pid, std::int32_t(other->pid));
    EXPECT_EQ(untouched->wmClassClass, QStringLiteral("XLogo"));
    EXPECT_EQ(untouched->title, other->instance);
    EXPECT_TRUE(untouched->isStandard());
    EXPECT_FALSE(untouched->skipTaskbar);
}

TEST_F(WindowControl, TrustFollowsTheWindowManager)
{
    // Without a window manager the connection alone must work, which separates the two conditions.
    ASSERT_NO_FATAL_FAILURE(startSession({.windowManager = false}));
    EXPECT_TRUE(platform->windows().isConnected());
    EXPECT_FALSE(platform->windows().isWindowManagerRunning());
    ASSERT_TRUE(x.startWindowManager()) << x.errorString().toStdString();
    EXPECT_TRUE(platform->windows().isWindowManagerRunning());
    // `DesktopsSwitchOnRequest` also depends on there being a second desktop, as it switches to
    // index 1.
    EXPECT_EQ(platform->desktops().desktopCount(), 2);
    QSignalSpy changed(&platform->windows(), &WindowSystem::windowManagerChanged);
    // Killing gives the window manager no chance to tidy up, so properties it set may remain. The
    // orderly stop at the end covers the other way of leaving.
    x.killWindowManager();
    EXPECT_FALSE(platform->windows().isWindowManagerRunning()) << "a dead window manager's leftovers are no trust";
    EXPECT_TRUE(eventually([&] { return changed.count() > 0; })) << "its death is reported, not only polled";
    ASSERT_TRUE(x.startWindowManager()) << x.errorString().toStdString();
    EXPECT_TRUE(platform->windows().isWindowManagerRunning());
    x.stopWindowManager();
    EXPECT_FALSE(platform->windows().isWindowManagerRunning());
}

// Any client may write the desktop count; one no window manager keeps counts as none, so
// nothing lists billions of desktops.
TEST_F(WindowControl, ADesktopCountNoWindowManagerKeepsCountsAsNone)
{
    TestMessages::expect(QStringLiteral("x11"), QStringLiteral("cannot be real; read as no desktops"));
    ASSERT_NO_FATAL_FAILURE(startSession());
    // The values lie on both sides of the limit: 1024 is passed on and 4096 reads as 0. The
    // plausible counts come last, which shows that a rejected count does not stick.
    for (const auto &[written, read] : {std::pair{2147483647, 0}, {4096, 0}, {1024, 1024}, {3, 3}}) {
        ASSERT_EQ(x.run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("-f"),
                          QStringLiteral("_NET_NUMBER_OF_DESKTOPS"), QStringLiteral("32c"), QStringLiteral("-set"),
                          QStringLiteral("_NET_NUMBER_OF_DESKTOPS"), QString::number(written)})
                      .exitCode,
            0);
        EXPECT_EQ(platform->desktops().desktopCount(), read) << written;
    }
}

TEST_F(WindowControl, DesktopsSwitchOnRequest)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    auto logo = x.startXlogo();
    ASSERT_TRUE(logo) << x.errorString().toStdString();
    QSignalSpy changed(&platform->desktops(), &DesktopSystem::desktopsChanged);
    EXPECT_EQ(platform->desktops().currentDesktop(), 0u);
    // The call just sends a request. The window manager does the switching, so the current desktop
    // is polled afterwards.
    ASSERT_TRUE(platform->desktops().requestDesktop(1));
    ASSERT_TRUE(eventually([&] { return platform->desktops().currentDesktop() == 1u; }));
    EXPECT_TRUE(eventually([&] { return changed.count() > 0; }));
    const auto info = platform->windows().windowInfo(WindowRef(logo->window));
    ASSERT_TRUE(info);
    // Switching desktops leaves the window on its own desktop and merely hides it. As it is the
    // sole client of the session, the on-screen list must then be empty.
    EXPECT_EQ(info->desktop, 0u);
    EXPECT_FALSE(info->viewable) << "a window of another desktop is not shown";
    EXPECT_TRUE(AXWindow::onScreenWindowList(platform->windows()).isEmpty());
}

TEST_F(WindowControl, ApplicationWindowsAreFoundRaisedAndPutIntoFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    // The larger terminal is started first so that the smaller one opens above it. The geometry
    // gives the size in character cells and the position in pixels.
    auto back = x.startClient({QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-term-back"),
                                  QStringLiteral("-geometry"), QStringLiteral("80x24+0+0")},
        QStringLiteral("pl-term-back"));
    auto front = x.startClient({QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-term-front"),
                                   QStringLiteral("-geometry"), QStringLiteral("40x10+100+100")},
        QStringLiteral("pl-term-front"));
    ASSERT_TRUE(back && front) << x.errorString().toStdString();
    const WindowRef backWindow(back->window);
    const WindowRef frontWindow(front->window);

    // A local client's pid is its own.
    EXPECT_EQ(AXWindow::pid(platform->windows(), frontWindow), front->pid);
    // Each xterm is a process of its own with one window, so looking up by pid must return that
    // window and not its neighbour.
    EXPECT_EQ(AXWindow::windows(platform->windows(), front->pid), QList<WindowRef>{frontWindow});
    // Waiting for the second terminal to take the focus lets the windows settle before the hit
    // tests.
    ASSERT_TRUE(eventually([&] { return AXWindow::focusedWindow(platform->windows(), platform->desktops()) == frontWindow; }));

    // The point lies in both windows; the front one is hit unless its process is left out.
    const QPointF inBoth(150, 150);
    // The last argument is a pid to leave out, and 0 leaves out nobody. With the front terminal's
    // pid the same point reaches the window behind it.
    auto hit = AXWindow::frontmostWindow(platform->windows(), inBoth, 0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, frontWindow.id);
    EXPECT_EQ(hit->pid, front->pid);
    EXPECT_EQ(AXWindow::frontmostWindow(platform->windows(), inBoth, front->pid)->id, backWindow.id);

    ASSERT_TRUE(AXWindow::raise(platform->windows(), backWindow));
    // Focus and stacking are separate effects of raising and need not arrive together, so each has
    // its own wait.
    EXPECT_TRUE(eventually([&] { return AXWindow::focusedWindow(platform->windows(), platform->desktops()) == backWindow; }));
    EXPECT_TRUE(eventually([&] { return AXWindow::frontmostWindow(platform->windows(), inBoth, 0)->id == backWindow.id; }));

    ASSERT_TRUE(AXWindow::setFullscreen(platform->windows(), frontWindow, true));
    ASSERT_TRUE(eventually([&] { return AXWindow::isFullscreen(platform->windows(), frontWindow); }));
    // The fullscreen flag can be set before the window has its new size. The frame must cover the
    // entire 1920x1080 screen, without decorations or a work area taken off.
    EXPECT_TRUE(eventually([&] { return AXWindow::frame(platform->windows(), frontWindow) == QRectF(0, 0, 1920, 1080); }))
        << describe(x.outerFrame(front->window));
    ASSERT_TRUE(AXWindow::setFullscreen(platform->windows(), frontWindow, false));
    EXPECT_TRUE(eventually([&] { return !AXWindow::isFullscreen(platform->windows(), frontWindow); }));
}

// A terminal can't take any size it is asked for. The mover has to accept the nearest size the
// window manager grants instead of sending the request again.
TEST_F(WindowControl, AWindowThatSizesInCharacterCellsLandsOnWholeCellsWithoutAReissue)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    auto term = x.startClient({QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-term"),
                                  QStringLiteral("-geometry"), QStringLiteral("80x24+0+0")},
        QStringLiteral("pl-term"));
    ASSERT_TRUE(term) << x.errorString().toStdString();
    // Taken after the terminal has started, so the count at the end covers messages from the move
    // onwards.
    const LogCursor log;

    const QRectF target(640, 0, 640, 1080);
    WindowMover(platform->windows(), *scheduler).move(WindowRef(term->window), target);
    ASSERT_TRUE(delayedTasksRan()); // past the re-check

    const auto landed = x.outerFrame(term->window);
    ASSERT_TRUE(landed);
    EXPECT_EQ(AXWindow::frame(platform->windows(), WindowRef(term->window)), QRectF(*landed)) << "no request is pending any more";
    // Rounding affects the size alone, so the corner must still be exact.
    EXPECT_EQ(landed->topLeft(), QPoint(640, 0));
    // The larger of the two size differences. A frame of 636x1075, for instance, gives max(4, 5) =
    // 5.
    const double deviation
        = std::max(std::abs(landed->width() - target.width()), std::abs(landed->height() - target.height()));
    // Makes sure rounding really took place. With an exact fit the check for repeated requests
    // would have nothing to show.
    EXPECT_GT(deviation, 0) << "the terminal rounds its size to whole character cells";

    // The count depends on the wording of the log message, so this text and the message have to
    // change together, or the check passes without testing anything.
    const qsizetype reissues = log.messages(Log::ax().category()).filter(QStringLiteral("re-issuing")).size();
    EXPECT_EQ(reissues, 0) << "landed " << describe(landed) << " on the nearest whole cells";
}
