#include "Display/DisplayManager.h"
#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Applications.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "support/AppRules.h"
#include "support/DescribeRect.h"
#include "support/PlatformSession.h"
#include "support/RunningProgram.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstring>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The built program snapping real window drags: openbox moves the window by its title bar while
// xdotool plays the hand with relative moves (real pointer motion, as raw events report it), and
// the frames are read back with the X tools. "Three Columns" on every display, no gap, no margin.
namespace {

struct ProgramSetup
{
    bool dragToEdge = true;
    bool twoMonitors = false;
    bool compositor = false;
    // Windows of this application are left alone by drag snapping.
    std::optional<QString> ignoredAppId{};
};

class DragSnap : public PlatformSession
{
protected:
    QTemporaryDir home;
    std::unique_ptr<ChildProcess> compositor;
    std::unique_ptr<ChildProcess> program;
    Layout columns = Layout::threeColumns();
    std::optional<XSession::Client> logo;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSession()); }

    void TearDown() override
    {
        program.reset();
        compositor.reset();
        PlatformSession::TearDown();
    }

    void startProgram(const ProgramSetup &setup = {})
    {
        if (setup.twoMonitors) {
            ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
            ASSERT_NO_FATAL_FAILURE(connectPlatform());
        }
        if (setup.compositor) {
            ChildProcess::Options options;
            options.environment = x.environment();
            QString error;
            compositor = ChildProcess::start({QStringLiteral("xcompmgr")}, options, &error);
            ASSERT_TRUE(compositor) << error.toStdString();
        }
        // Relative moves go exactly as far as asked.
        ASSERT_EQ(
            x.run({QStringLiteral("xset"), QStringLiteral("m"), QStringLiteral("1"), QStringLiteral("1")}).exitCode, 0);
        ASSERT_TRUE(RunningProgram::makeHome(home));
        {
            UserDefaults defaults(home.filePath(QStringLiteral(".config/Paneloom/com.orvaneapp.paneloom.json")));
            Preferences preferences(defaults);
            preferences.setZoneGap(0);
            preferences.setScreenMargin(0);
            preferences.setSnapModifier(SnapModifier::shift);
            preferences.setSpanModifier(SnapModifier::control);
            preferences.setDragToEdgeEnabled(setup.dragToEdge);
            preferences.setHasSeenFirstRunTour(true);
            LayoutStore store(home.filePath(QStringLiteral(".local/share/Paneloom/library.json")));
            store.setLayouts({columns});
            DisplayManager displays(platform->displays());
            ASSERT_EQ(displays.screens().size(), setup.twoMonitors ? 2 : 1);
            for (const Screen &screen : displays.screens())
                store.bind(*screen.displayUUID, columns.id);
            if (setup.ignoredAppId)
                store.upsert(AppRules::ignoring(*setup.ignoredAppId, *setup.ignoredAppId));
            store.save();
        }
        QString error;
        program = RunningProgram::start(x, home, &error);
        ASSERT_TRUE(program) << error.toStdString();
        // The input machinery starts before the main window opens.
        ASSERT_TRUE(RunningProgram::waitUntil(
            [&] { return RunningProgram::visibleWindows(x, QStringLiteral("Paneloom")).size() == 1; }, 20s))
            << RunningProgram::log(home).toStdString();
    }

    // An xlogo at `geometry`, then the program, then the xlogo brought forward over its main window.
    void startWithLogo(const QString &geometry, const ProgramSetup &setup = {})
    {
        logo = x.startXlogo(geometry);
        ASSERT_TRUE(logo);
        ASSERT_NO_FATAL_FAILURE(startProgram(setup));
        ASSERT_NO_FATAL_FAILURE(bringForward(logo->window));
    }

    // Raises the window over the program's main window and waits until it has the focus.
    void bringForward(std::uint32_t window)
    {
        AXWindow::raise(platform->windows(), WindowRef(window));
        ASSERT_TRUE(eventually([&] { return platform->windows().activeWindow() == WindowRef(window); }));
    }

    void xdotool(const QStringList &arguments)
    {
        ASSERT_EQ(x.run(QStringList{QStringLiteral("xdotool")} + arguments).exitCode, 0);
    }
    QPoint pointer() const
    {
        const QString out = x.run({QStringLiteral("xdotool"), QStringLiteral("getmouselocation")}).out;
        const auto m = QRegularExpression(QStringLiteral(R"(x:(-?\d+) y:(-?\d+))")).match(out);
        return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    }
    // Where a press grabs the window's title bar.
    QPoint titleBar(std::uint32_t window) const
    {
        const auto frame = x.outerFrame(window);
        const auto extents = x.frameExtents(window);
        if (!frame || !extents)
            return {};
        return {frame->x() + std::min(120, frame->width() / 2), frame->y() + extents->top() / 2};
    }
    bool overlayShown() const
    {
        return !RunningProgram::visibleWindows(x, QStringLiteral("Paneloom Zone Overlay")).isEmpty();
    }

    // Moves the pointer to `target` in relative steps, as a hand does, noting whether the
    // overlay showed on the way.
    void glideTo(const QPoint &target, int steps = 6)
    {
        for (int i = 0; i < steps; ++i) {
            const QPoint left = target - pointer();
            const int remaining = steps - i;
            xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(left.x() / remaining),
                QString::number(left.y() / remaining)});
            QThread::msleep(15);
            overlaySeen = overlaySeen || overlayShown();
        }
        for (int i = 0; i < 3 && pointer() != target; ++i) {
            const QPoint left = target - pointer();
            xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(left.x()),
                QString::number(left.y())});
        }
        ASSERT_EQ(pointer(), target);
    }
    // Each press and release is waited for until the server holds the key or button as asked:
    // xdotool sends it on a connection of its own and the next step comes on another, and the
    // server need not take two connections' requests in the order they were sent.
    void waitHeld(std::uint16_t mask, bool down)
    {
        ASSERT_TRUE(RunningProgram::waitUntil([&] { return bool(RunningProgram::heldMask(x) & mask) == down; }, 10s))
            << "the server never had the " << (down ? "press" : "release") << " (mask " << mask << ")";
    }
    void key(bool down, const char *keys)
    {
        const std::uint16_t mask = std::strcmp(keys, "shift") == 0 ? XCB_MOD_MASK_SHIFT
            : std::strcmp(keys, "ctrl") == 0                     ? XCB_MOD_MASK_CONTROL
                                                                 : 0;
        ASSERT_NE(mask, 0) << keys << ": only shift and ctrl are held here, whose press the server's mask shows";
        xdotool({down ? QStringLiteral("keydown") : QStringLiteral("keyup"), QLatin1String(keys)});
        waitHeld(mask, down);
    }
    void button(bool down, int number = 1)
    {
        xdotool({down ? QStringLiteral("mousedown") : QStringLiteral("mouseup"), QString::number(number)});
        // The server's mask holds the buttons after the pointer mapping (a test mirrors them), and
        // the tests hold one button at a time: any button counts.
        waitHeld(XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5, down);
    }

    // Points at `at` and presses the button `number` there.
    void pressAt(const QPoint &at, int number = 1)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        button(true, number);
    }

    // Drags the window by its title bar to `to` and lets go, with no key held.
    void dragTitleBar(std::uint32_t window, const QPoint &to)
    {
        pressAt(titleBar(window));
        ASSERT_NO_FATAL_FAILURE(glideTo(to));
        button(false);
    }

    // Grabs the window's title bar, moves it a little, presses Shift once the move has begun and
    // carries the window on to `to`, the button and Shift still down.
    void shiftDragTo(std::uint32_t window, const QPoint &to)
    {
        const QPoint grip = titleBar(window);
        pressAt(grip);
        ASSERT_NO_FATAL_FAILURE(glideTo(grip + QPoint(80, 60)));
        key(true, "shift");
        ASSERT_NO_FATAL_FAILURE(glideTo(to));
    }
    // Ends a drag with Shift held: the button goes up first, then Shift.
    void releaseShiftDrag()
    {
        button(false);
        key(false, "shift");
    }

    void expectFrame(std::uint32_t window, const QRect &expected)
    {
        EXPECT_TRUE(RunningProgram::waitUntil([&] { return x.outerFrame(window) == expected; }, 10s))
            << "frame " << describe(x.outerFrame(window)) << ", expected " << describe(expected) << "\n"
            << RunningProgram::log(home).toStdString();
    }

    // The releases the program has handled without snapping anything.
    qsizetype releasesWithoutSnap() const
    {
        return RunningProgram::log(home).count(QStringLiteral("Button released; nothing snapped"));
    }
    // Waits until the program has handled a release after `before` of them and snapped nothing:
    // from then on no snap can follow it.
    void expectReleasedWithoutSnap(qsizetype before)
    {
        EXPECT_TRUE(RunningProgram::waitUntil([&] { return releasesWithoutSnap() > before; }, 10s))
            << "the release snapped something or never arrived\n"
            << RunningProgram::log(home).toStdString();
    }
    // Ends a drag with Shift held and waits until the program has handled the release, snapping
    // nothing.
    void releaseShiftDragExpectingNoSnap()
    {
        const qsizetype before = releasesWithoutSnap();
        releaseShiftDrag();
        expectReleasedWithoutSnap(before);
    }

    bool overlaySeen = false;
};

// Shift pressed once the move has begun, the release over the middle column: the window fills
// it, the overlay shows during the snap and goes afterwards. Without and with a compositor.
class DragSnapZone : public DragSnap, public ::testing::WithParamInterface<bool>
{ };

TEST_P(DragSnapZone, ShiftPressedMidMoveSnapsIntoTheZoneUnderTheRelease)
{
    ASSERT_NO_FATAL_FAILURE(startWithLogo(QStringLiteral("300x200+100+100"), {.compositor = GetParam()}));

    ASSERT_NO_FATAL_FAILURE(shiftDragTo(logo->window, {900, 540}));
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return overlayShown(); }, 10s)) << "the overlay shows the zones";
    releaseShiftDrag();
    expectFrame(logo->window, {640, 0, 640, 1080});
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return !overlayShown(); }, 10s)) << "the overlay goes";
}

INSTANTIATE_TEST_SUITE_P(, DragSnapZone, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "WithCompositor" : "WithoutCompositor"; });

// A drag test on the window manager its parameter names.
class DragSnapOnManager : public DragSnap, public ::testing::WithParamInterface<XSession::WindowManager>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startSession({.manager = GetParam()})); }
};

std::string managerName(const ::testing::TestParamInfo<XSession::WindowManager> &info)
{
    return XSession::name(info.param).toStdString();
}

// Escape in the middle of a snap-drag: the window manager gives up its move and puts the window
// back, and the release that follows snaps nothing. On each window manager that cancels moves so.
class DragSnapEscape : public DragSnapOnManager
{ };

TEST_P(DragSnapEscape, EscapeCancelsTheMoveAndTheSnap)
{
    ASSERT_NO_FATAL_FAILURE(startWithLogo(QStringLiteral("300x200+100+100")));
    const QRect before = *x.outerFrame(logo->window);

    ASSERT_NO_FATAL_FAILURE(shiftDragTo(logo->window, {900, 540}));
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return overlayShown(); }, 10s))
        << RunningProgram::log(home).toStdString();
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return x.outerFrame(logo->window) == before; }, 10s))
        << "the window manager puts the window back: " << describe(x.outerFrame(logo->window));
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return !overlayShown(); }, 10s))
        << "the overlay goes before the release";
    ASSERT_NO_FATAL_FAILURE(glideTo({920, 560}, 2));
    releaseShiftDragExpectingNoSnap();
    EXPECT_EQ(x.outerFrame(logo->window), before) << describe(x.outerFrame(logo->window)) << "\n"
                                                  << RunningProgram::log(home).toStdString();
    EXPECT_FALSE(overlayShown());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DragSnapEscape,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM, XSession::WindowManager::Xfwm4),
    managerName);

// The dragged window's program ends in the middle of a snap-drag, the button still down: the
// overlay goes with the window, and the release that follows snaps nothing.
class DragSnapClosed : public DragSnapOnManager
{ };

TEST_P(DragSnapClosed, TheOverlayGoesWithTheDraggedWindowAndTheReleaseSnapsNothing)
{
    ASSERT_NO_FATAL_FAILURE(startWithLogo(QStringLiteral("300x200+100+100")));

    ASSERT_NO_FATAL_FAILURE(shiftDragTo(logo->window, {900, 540}));
    ASSERT_TRUE(RunningProgram::waitUntil([&] { return overlayShown(); }, 10s))
        << RunningProgram::log(home).toStdString();
    x.stopClient(*logo);
    EXPECT_TRUE(RunningProgram::waitUntil([&] { return !overlayShown(); }, 10s))
        << "the overlay stays after the window closed\n"
        << RunningProgram::log(home).toStdString();
    ASSERT_NO_FATAL_FAILURE(glideTo({920, 560}, 2));
    EXPECT_FALSE(overlayShown()) << "the rest of the press shows nothing";
    releaseShiftDragExpectingNoSnap();
    const QString log = RunningProgram::log(home);
    EXPECT_FALSE(log.contains(QStringLiteral("Snap to zone"))) << log.toStdString();
    EXPECT_FALSE(overlayShown());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DragSnapClosed,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM), managerName);

TEST_F(DragSnap, SpanSweptAcrossThreeZonesCoversThemAll)
{
    ASSERT_NO_FATAL_FAILURE(startWithLogo(QStringLiteral("300x200+100+100")));

    pressAt(titleBar(logo->window));
    ASSERT_NO_FATAL_FAILURE(glideTo({300, 540}));
    key(true, "shift");
    key(true, "ctrl");
    ASSERT_NO_FATAL_FAILURE(glideTo({960, 540}));
    ASSERT_NO_FATAL_FAILURE(glideTo({1600, 540}));
    key(false, "ctrl");
    ASSERT_NO_FATAL_FAILURE(glideTo({1620, 560}, 2));
    releaseShiftDrag();
    expectFrame(logo->window, {0, 0, 1920, 1080});
}

TEST_F(DragSnap, ScreenEdgesSnapWithoutAModifier)
{
    ASSERT_NO_FATAL_FAILURE(startWithLogo(QStringLiteral("300x200+600+300")));
    const struct
    {
        QPoint at;
        QRect frame;
    } cases[] = {
        {{10, 540}, {0, 0, 960, 1080}},
        {{100, 10}, {0, 0, 960, 540}},
        {{960, 5}, {0, 0, 1920, 1080}},
        {{10, 1000}, {0, 540, 960, 540}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(describe(QRect(c.at, QSize(0, 0))));
        // From the middle of the screen each time, so that each drag crosses no other band.
        ASSERT_NO_FATAL_FAILURE(dragTitleBar(logo->window, {900, 500}));
        ASSERT_NO_FATAL_FAILURE(dragTitleBar(logo->window, c.at));
        expectFrame(logo->window, c.frame);
    }
}

TEST_F(DragSnap, EdgeSnappingTurnedOffLeavesTheWindowWhereItWasDropped)
{
    ASSERT_NO_FATAL_FAILURE(startWithLogo(QStringLiteral("300x200+600+300"), {.dragToEdge = false}));
    const QRect before = *x.outerFrame(logo->window);
    const QPoint grip = titleBar(logo->window);
    const qsizetype released = releasesWithoutSnap();
    ASSERT_NO_FATAL_FAILURE(dragTitleBar(logo->window, {10, 540}));
    expectReleasedWithoutSnap(released);
    expectFrame(logo->window, before.translated(QPoint(10, 540) - grip));
    EXPECT_FALSE(overlaySeen);
}

TEST_F(DragSnap, TextSelectionInAnXtermMovesNoWindow)
{
    auto term = x.startClient({QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-term"),
                                  QStringLiteral("-geometry"), QStringLiteral("80x24+200+200")},
        QStringLiteral("pl-term"));
    ASSERT_TRUE(term);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(bringForward(term->window));
    const QRect before = *x.outerFrame(term->window);
    const auto client = x.clientGeometry(term->window);
    ASSERT_TRUE(client);
    // In the first line of text, Shift held from the press on.
    xdotool({QStringLiteral("mousemove"), QString::number(client->x() + 20), QString::number(client->y() + 6)});
    key(true, "shift");
    button(true);
    ASSERT_NO_FATAL_FAILURE(glideTo({900, 540}));
    ASSERT_NO_FATAL_FAILURE(glideTo({10, 540}));
    releaseShiftDragExpectingNoSnap();
    EXPECT_EQ(x.outerFrame(term->window), before) << describe(x.outerFrame(term->window));
    EXPECT_FALSE(overlaySeen);
}

TEST_F(DragSnap, ClientDecoratedWindowSnaps)
{
    const auto client = x.startClient(
        {QStringLiteral(PANELOOM_MOVERESIZE_CLIENT), QStringLiteral("pl-csd"), QStringLiteral("400x300+200+200")},
        QStringLiteral("pl-csd"));
    ASSERT_TRUE(client);
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_NO_FATAL_FAILURE(bringForward(client->window));
    const QRect before = *x.outerFrame(client->window);
    // Its own title bar: the top 30 pixels of the client.
    pressAt(before.topLeft() + QPoint(100, 10));
    ASSERT_NO_FATAL_FAILURE(glideTo({400, 400}));
    ASSERT_NO_FATAL_FAILURE(glideTo({10, 540}));
    button(false);
    expectFrame(client->window, {0, 0, 960, 1080});
}

TEST_F(DragSnap, IgnoredApplicationNeverGetsTheOverlay)
{
    logo = x.startXlogo(QStringLiteral("300x200+100+100"));
    ASSERT_TRUE(logo);
    const auto pid = AXWindow::pid(platform->windows(), WindowRef(logo->window));
    ASSERT_TRUE(pid);
    const auto application = Applications::application(platform->windows(), backend.appIds, *pid);
    ASSERT_TRUE(application && !application->appId.isEmpty());
    ASSERT_NO_FATAL_FAILURE(startProgram({.ignoredAppId = application->appId}));
    ASSERT_NO_FATAL_FAILURE(bringForward(logo->window));

    ASSERT_NO_FATAL_FAILURE(shiftDragTo(logo->window, {900, 540}));
    releaseShiftDragExpectingNoSnap();
    EXPECT_FALSE(overlaySeen);
    EXPECT_NE(x.outerFrame(logo->window), QRect(640, 0, 640, 1080));
}

TEST_F(DragSnap, MirroredButtonsSnapWithThePhysicalRightButton)
{
    ASSERT_NO_FATAL_FAILURE(startWithLogo(QStringLiteral("300x200+600+300")));
    ASSERT_EQ(x.run({QStringLiteral("xmodmap"), QStringLiteral("-e"), QStringLiteral("pointer = 3 2 1")}).exitCode, 0);
    pressAt(titleBar(logo->window), 3);
    ASSERT_NO_FATAL_FAILURE(glideTo({10, 540}));
    button(false, 3);
    expectFrame(logo->window, {0, 0, 960, 1080});
}

TEST_F(DragSnap, ReleaseOnTheSecondMonitorUsesItsZones)
{
    ASSERT_NO_FATAL_FAILURE(startWithLogo(QStringLiteral("300x200+100+100"), {.twoMonitors = true}));
    ASSERT_NO_FATAL_FAILURE(shiftDragTo(logo->window, {1300, 540}));
    releaseShiftDrag();
    expectFrame(logo->window, {1280, 0, 320, 1080});
}

} // namespace
