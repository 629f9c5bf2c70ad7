#include "support/DragSnapSession.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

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
