#include "Display/DisplayManager.h"
#include "Display/SpaceManager.h"
#include "Display/SpaceTracker.h"
#include "Permissions/AccessibilityPermission.h"
#include "Window/AXWindow.h"
#include "Window/WindowOccupancy.h"
#include "support/PlatformSession.h"


#include <algorithm>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class SpacesAndTrust : public PlatformSession
{
protected:
    // xterm, unlike xlogo, names its process (_NET_WM_PID), so it counts as an application.
    std::optional<XSession::Client> startTerminal(const QString &instance, const QString &geometry)
    {
        return x.startClient(
            {QStringLiteral("xterm"), QStringLiteral("-name"), instance, QStringLiteral("-geometry"), geometry},
            instance);
    }

    void xdotool(const QStringList &arguments)
    {
        const auto result = x.run(QStringList{QStringLiteral("xdotool")} + arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    }
};

} // namespace

TEST_F(SpacesAndTrust, ADesktopSwitchCallsBackOnceWithTheNewOrdinalAndMoreDesktopsAloneDoNot)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    SpaceTracker tracker(platform->desktops(), *scheduler);
    QList<std::optional<int>> calls;
    QObject::connect(&tracker, &SpaceTracker::activeSpaceChanged, &tracker, [&] { calls.append(tracker.activeOrdinal(QStringLiteral("any display"))); });
    EXPECT_EQ(tracker.activeOrdinal(QStringLiteral("Main")), 1);
    EXPECT_EQ(tracker.spaceCount(QStringLiteral("Main")), 2);

    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("set_num_desktops"), QStringLiteral("4")}));
    // The tracker calls back, if at all, in the same turn that takes in the new count.
    EXPECT_TRUE(eventually([&] { return tracker.spaceCount(QStringLiteral("Main")) == 4; }));
    EXPECT_TRUE(calls.isEmpty()) << "a new number of desktops alone is silent";

    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("set_desktop"), QStringLiteral("2")}));
    EXPECT_TRUE(eventually([&] { return !calls.isEmpty(); }));
    // Another desktop after the switch: once the tracker has counted it, every notice of the
    // switch before it has been handled, and any second call for the switch would have come.
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("set_num_desktops"), QStringLiteral("5")}));
    EXPECT_TRUE(eventually([&] { return tracker.spaceCount(QStringLiteral("Main")) == 5; }));
    EXPECT_EQ(calls, QList<std::optional<int>>{3});
    EXPECT_EQ(tracker.activeOrdinals(), (QMap<QString, int>{{QStringLiteral("Main"), 3}}));
}

TEST_F(SpacesAndTrust, AWindowOnAnotherDesktopIsNotAnOccupant)
{
    ASSERT_NO_FATAL_FAILURE(startSession());
    auto here = startTerminal(QStringLiteral("pl-here"), QStringLiteral("60x20+40+40"));
    ASSERT_TRUE(here) << x.errorString().toStdString();
    auto away = startTerminal(QStringLiteral("pl-away"), QStringLiteral("60x20+700+40"));
    ASSERT_TRUE(away) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(
        xdotool({QStringLiteral("set_desktop_for_window"), QString::number(away->window), QStringLiteral("1")}));
    ASSERT_TRUE(eventually([&] { return !SpaceManager::windowIDsOnActiveSpace(platform->windows(), platform->desktops()).contains(away->window); }));

    DisplayManager displays(platform->displays());
    ASSERT_EQ(displays.screens().size(), 1);
    const Screen screen = displays.screens()[0];
    auto occupants = [&](const QSet<std::uint32_t> &restrictedTo) {
        QList<std::uint32_t> ids;
        for (const auto &w : WindowOccupancy::occupants(platform->windows(), platform->displays(), QRectF(0, 0, 1, 1), screen, restrictedTo))
            ids.append(w.element.id);
        return ids;
    };
    EXPECT_EQ(occupants(SpaceManager::windowIDsOnActiveSpace(platform->windows(), platform->desktops())), QList<std::uint32_t>{here->window});

    // The window manager hides the other desktop's windows, but they are not minimised: a scene
    // captured now must not record them so.
    EXPECT_FALSE(AXWindow::isMinimized(platform->windows(), WindowRef{away->window}));

    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("set_desktop"), QStringLiteral("1")}));
    EXPECT_TRUE(eventually(
        [&] { return occupants(SpaceManager::windowIDsOnActiveSpace(platform->windows(), platform->desktops())) == QList<std::uint32_t>{away->window}; }));
    EXPECT_FALSE(AXWindow::isMinimized(platform->windows(), WindowRef{here->window}));

    // A window minimised on the current desktop still reads as minimised.
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("windowminimize"), QString::number(away->window)}));
    EXPECT_TRUE(eventually([&] { return AXWindow::isMinimized(platform->windows(), WindowRef{away->window}); }));
}

// How often trust is polled is the unit tests' business, on a fake clock; here the real window
// manager's start and end reach it at all, waited for generously.
TEST_F(SpacesAndTrust, TrustFollowsTheWindowManager)
{
    ASSERT_NO_FATAL_FAILURE(startSession({.windowManager = false}));
    AccessibilityPermission permission(platform->windows(), *scheduler);
    QList<bool> changes;
    QObject::connect(&permission, &AccessibilityPermission::isTrustedChanged, &permission, [&](bool trusted) { changes.append(trusted); });
    EXPECT_FALSE(permission.isTrusted()) << "no window manager, no trust";

    ASSERT_TRUE(x.startWindowManager()) << x.errorString().toStdString();
    EXPECT_TRUE(eventually([&] { return permission.isTrusted(); }, 30s)) << x.logs().toStdString();
    EXPECT_EQ(changes, QList<bool>{true});

    x.stopWindowManager();
    EXPECT_TRUE(eventually([&] { return !permission.isTrusted(); }, 30s)) << x.logs().toStdString();
    EXPECT_EQ(changes, (QList<bool>{true, false}));
}

namespace {

class SpacesUnder : public SpacesAndTrust, public ::testing::WithParamInterface<XSession::WindowManager>
{ };

} // namespace

// Every reader of the windows on the desktop shown (occupancy, and through it tiling, auto-fill
// and the seam handles; the focused window, and through it focus mode and the snap palette) sees
// a desktop without windows as one: not as the desktop it came from, however often it was read
// before the switch.
TEST_P(SpacesUnder, ADesktopWithoutWindowsHasNoOccupantsAndNoFocusedWindow)
{
    ASSERT_NO_FATAL_FAILURE(startSession({.manager = GetParam()}));
    auto left = startTerminal(QStringLiteral("pl-left"), QStringLiteral("60x20+40+40"));
    ASSERT_TRUE(left) << x.errorString().toStdString();
    auto right = startTerminal(QStringLiteral("pl-right"), QStringLiteral("60x20+900+40"));
    ASSERT_TRUE(right) << x.errorString().toStdString();
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
        QString::number(right->window)}));

    DisplayManager displays(platform->displays());
    ASSERT_FALSE(displays.screens().isEmpty());
    const Screen screen = displays.screens()[0];
    const auto occupants = [&] {
        QList<std::uint32_t> ids;
        for (const auto &w : WindowOccupancy::windows(platform->windows(), platform->displays(), screen, SpaceManager::windowIDsOnActiveSpace(platform->windows(), platform->desktops())))
            ids.append(w.element.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto focused = [this] { return AXWindow::focusedWindow(platform->windows(), platform->desktops()).value_or(WindowRef()).id; };
    QList<std::uint32_t> both{left->window, right->window};
    std::sort(both.begin(), both.end());

    struct Step
    {
        const char *name;
        QStringList wmctrl;
        QList<std::uint32_t> occupants;
        std::uint32_t focused;
    };
    const QList<Step> steps = {
        {"to an empty desktop", {QStringLiteral("-s"), QStringLiteral("1")}, {}, 0},
        {"back", {QStringLiteral("-s"), QStringLiteral("0")}, both, right->window},
        {"to it again", {QStringLiteral("-s"), QStringLiteral("1")}, {}, 0},
    };
    ASSERT_TRUE(eventually([&] { return occupants() == both && focused() == right->window; }));
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const auto result = x.run(QStringList{QStringLiteral("wmctrl")} + step.wmctrl);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_TRUE(eventually([&] { return occupants() == step.occupants; })) << occupants().size();
        EXPECT_TRUE(eventually([&] { return focused() == step.focused; })) << focused();
        EXPECT_TRUE(eventually([&] { return AXWindow::onScreenWindowList(platform->windows()).isEmpty() == step.occupants.isEmpty(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SpacesUnder,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM),
    [](const auto &info) { return XSession::name(info.param).toStdString(); });
