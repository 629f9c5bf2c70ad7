/*
 * Runs the X session harness against real servers, window managers and clients. The parameterised
 * test takes a session from start to destruction once per window manager; the other two start a
 * bare server, one to bring a window manager up and down, the other to read the monitor layout
 * back through xrandr.
 */
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <signal.h>

using namespace std::chrono_literals;

namespace {

bool processExists(pid_t pid)
{
    // Signal 0 delivers nothing and only checks the pid. An exited child that was not yet waited
    // for still counts as existing, so a false answer also needs the child reaped.
    return kill(pid, 0) == 0;
}

} // namespace

// The harness itself: later tests rely on it starting what it says and stopping all of it, under
// each window manager the suite runs on.
class XSessionUnder : public ::testing::TestWithParam<XSession::WindowManager>
{ };

TEST_P(XSessionUnder, StartsServerWindowManagerAndClientsAndStopsThemAll)
{
    // Kept outside the block so the pid outlives the session, whose destruction must come before
    // the last check.
    pid_t clientPid = -1;
    {
        XSession x;
        ASSERT_TRUE(x.start({.manager = GetParam()})) << x.errorString().toStdString();
        EXPECT_TRUE(x.display().startsWith(QLatin1Char(':')));
        EXPECT_TRUE(x.isWindowManagerRunning());

        auto logo = x.startXlogo(QStringLiteral("200x150+10+20"));
        ASSERT_TRUE(logo) << x.errorString().toStdString() << x.logs().toStdString();
        clientPid = logo->pid;
        auto extents = x.frameExtents(logo->window);
        ASSERT_TRUE(extents);
        EXPECT_GT(extents->top(), 0) << "the window manager decorates its windows";
        auto client = x.clientGeometry(logo->window);
        ASSERT_TRUE(client);
        // The size excludes the frame: 200x150 stays 200x150 although the top extent is above 0.
        EXPECT_EQ(client->size(), QSize(200, 150));
        EXPECT_TRUE(processExists(clientPid));
    }
    EXPECT_FALSE(processExists(clientPid)) << "the client is stopped with the session";
}

// GoogleTest needs these name suffixes unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(WindowManagers, XSessionUnder,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM, XSession::WindowManager::Xfwm4,
        XSession::WindowManager::Fluxbox),
    [](const auto &info) { return XSession::name(info.param).toStdString(); });

TEST(XSession, WindowManagerStartsAndStopsOnItsOwn)
{
    XSession x;
    ASSERT_TRUE(x.start({.windowManager = false})) << x.errorString().toStdString();
    EXPECT_FALSE(x.isWindowManagerRunning());
    ASSERT_TRUE(x.startWindowManager()) << x.errorString().toStdString();
    EXPECT_TRUE(x.isWindowManagerRunning());
    x.stopWindowManager();
    EXPECT_FALSE(x.isWindowManagerRunning());
}

TEST(XSession, SplitsTheScreenIntoTwoMonitors)
{
    XSession x;
    ASSERT_TRUE(x.start({.windowManager = false})) << x.errorString().toStdString();
    ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
    const auto monitors = x.run({QStringLiteral("xrandr"), QStringLiteral("--listmonitors")});
    EXPECT_TRUE(monitors.out.contains(QStringLiteral("Monitors: 2"))) << monitors.out.toStdString();
    // xrandr prints pixels/millimetres, then the offset: 960 wide from x = 960, the right half of
    // 1920.
    EXPECT_TRUE(monitors.out.contains(QStringLiteral("960/254x1080/286+960+0"))) << monitors.out.toStdString();
}
