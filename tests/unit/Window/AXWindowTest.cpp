/*
 * Builds small desktops in a simulated window system and checks what the AXWindow queries read
 * from them. Each test adds windows through the fixture, changes their state through the
 * simulator, then passes its window and desktop interfaces to static functions. The order of the
 * add calls matters: it sets both the mapping order and the stacking, and the expected answers
 * depend on one or the other.
 */
#include "Platform/Sim/SimPlatform.h"
#include "Window/AXWindow.h"

#include <gtest/gtest.h>

namespace {

class AXWindowTest : public ::testing::Test
{
protected:
    FakeScheduler scheduler;
    // Declared after the scheduler because it is built with a reference to it; members are
    // destroyed in reverse, so the scheduler also outlives it.
    SimPlatform sim{scheduler};

    void SetUp() override
    {
        sim.addScreen({0, 0, 1920, 1080});
        // The second desktop gives windows added with desktop 1 a place other than the current
        // one.
        sim.setDesktopCount(2);
    }

    // Added without focus, each on top of the previous one.
    WindowRef add(SimWindow w) { return sim.addWindow(w, false); }
};

} // namespace

TEST_F(AXWindowTest, FocusedWindowIsTheActiveWindowWhateverItsOwnerIs)
{
    const WindowRef pidless = add({.title = QStringLiteral("no pid")});
    add({.pid = 5});
    sim.activate(pidless);
    // A missing pid does not disqualify the active window, although a lookup of windows by pid 0
    // returns nothing.
    EXPECT_EQ(AXWindow::focusedWindow(sim.windows(), sim.desktops()), pidless);
}

TEST_F(AXWindowTest, WithoutAnActiveWindowTheFrontmostApplicationsMainWindowIsFocused)
{
    const WindowRef editorBack = add({.pid = 5});
    add({.pid = 6});
    const WindowRef editorFront = add({.pid = 5});
    add({.pid = 9, .type = WindowType::Dock});
    add({.pid = 8, .above = true});
    add({.pid = 7, .desktop = 1u});
    // Forces the fallback through the stack; an active window would be the answer by itself.
    sim.clearActiveWindow();
    EXPECT_EQ(AXWindow::focusedWindow(sim.windows(), sim.desktops()), editorFront)
        << "docks, windows kept above and windows of other desktops do not make an application frontmost";

    // The frontmost application's topmost window is minimised: its topmost shown window instead.
    sim.setMinimized(editorFront, true);
    // Pid 6 still has a shown window above editorBack, yet editorBack is expected. The application
    // is chosen first, with its minimised window counting towards that choice, and only then a
    // shown window within it.
    EXPECT_EQ(AXWindow::focusedWindow(sim.windows(), sim.desktops()), editorBack);
}

TEST_F(AXWindowTest, AFrontmostApplicationWithEveryWindowMinimisedGivesItsFirstWindow)
{
    const WindowRef first = add({.pid = 5, .minimized = true});
    add({.pid = 5, .minimized = true});
    sim.clearActiveWindow();
    // Both windows are minimised, so neither can be preferred as shown, and the earlier mapped one
    // is returned rather than the one higher in the stack.
    EXPECT_EQ(AXWindow::focusedWindow(sim.windows(), sim.desktops()), first);
}

TEST_F(AXWindowTest, NoWindowsOrNoWindowManagerMeansNoFocusedWindow)
{
    EXPECT_EQ(AXWindow::focusedWindow(sim.windows(), sim.desktops()), std::nullopt);
    sim.addWindow({.pid = 5});
    // A window exists by now, so the empty result below comes from the stopped window manager and
    // not from an empty list.
    sim.stopWindowManager();
    EXPECT_EQ(AXWindow::focusedWindow(sim.windows(), sim.desktops()), std::nullopt);
}

TEST_F(AXWindowTest, ReadsOfAWindowThatIsGoneFailQuietly)
{
    const WindowRef w = add({.pid = 5, .title = QStringLiteral("t"), .fullscreen = true});
    // Shows that the flag reads true while the window exists, so the false expected after closing
    // is a real change.
    EXPECT_TRUE(AXWindow::isFullscreen(sim.windows(), w));
    sim.closeWindow(w);
    EXPECT_EQ(AXWindow::title(sim.windows(), w), std::nullopt);
    EXPECT_EQ(AXWindow::position(sim.windows(), w), std::nullopt);
    EXPECT_EQ(AXWindow::size(sim.windows(), w), std::nullopt);
    EXPECT_EQ(AXWindow::subrole(sim.windows(), w), std::nullopt);
    EXPECT_EQ(AXWindow::windowNumber(sim.windows(), w), std::nullopt);
    EXPECT_EQ(AXWindow::cgPosition(sim.windows(), w), std::nullopt);
    // The yes or no reads have no empty result and fall back to false, so false alone does not
    // tell a closed window from an ordinary one.
    EXPECT_FALSE(AXWindow::isFullscreen(sim.windows(), w));
    EXPECT_FALSE(AXWindow::isMinimized(sim.windows(), w));
    EXPECT_EQ(AXWindow::window(sim.windows(), w.id, 5), std::nullopt);
}

TEST_F(AXWindowTest, SubroleFollowsTheWindowType)
{
    struct Case
    {
        WindowType type;
        bool transient;
        const char *subrole;
    };
    // The transient flag decides only between the two untyped rows: without it the window is a
    // standard one, with it a dialog.
    const Case cases[] = {
        {WindowType::Normal, false, "AXStandardWindow"},
        {WindowType::Untyped, false, "AXStandardWindow"},
        {WindowType::Untyped, true, "AXDialog"},
        {WindowType::Dialog, false, "AXDialog"},
        {WindowType::Utility, false, "AXFloatingWindow"},
        {WindowType::Splash, false, "AXUnknown"},
    };
    for (const Case &c : cases) {
        const WindowRef w = add({.pid = 5, .type = c.type, .transient = c.transient});
        EXPECT_EQ(AXWindow::subrole(sim.windows(), w), QString::fromLatin1(c.subrole)) << c.subrole;
    }
}

TEST_F(AXWindowTest, AnApplicationsWindowsAreItsManagedWindowsInMappingOrder)
{
    const WindowRef a = add({.pid = 5});
    add({.pid = 6});
    const WindowRef b = add({.pid = 5, .minimized = true});
    add({.pid = 5, .type = WindowType::Dock});
    const WindowRef c = add({.pid = 5, .desktop = 1u});
    sim.activate(a); // restacking changes nothing
    // Being minimised (b) or on another desktop (c) does not remove a window from the list, while
    // being a dock does.
    EXPECT_EQ(AXWindow::windows(sim.windows(), 5), (QList<WindowRef>{a, b, c}));
    EXPECT_EQ(AXWindow::window(sim.windows(), b.id, 5), b);
    // The id exists but belongs to pid 5; a lookup has to match both id and pid.
    EXPECT_EQ(AXWindow::window(sim.windows(), b.id, 6), std::nullopt);
    EXPECT_TRUE(AXWindow::windows(sim.windows(), 0).isEmpty()) << "windows without a pid belong to no application";
}

TEST_F(AXWindowTest, FrontmostWindowAtAPointSkipsWhatIsNotAnOrdinaryWindowOfAnotherProcess)
{
    const WindowRef back = add({.pid = 5, .frame = {0, 0, 1000, 1000}});
    const WindowRef middle = add({.pid = 6, .frame = {100, 100, 400, 400}});
    add({.pid = 0, .frame = {0, 0, 1000, 1000}}); // no pid
    add({.pid = 7, .frame = {0, 0, 1000, 1000}, .above = true}); // kept above
    add({.pid = 8, .frame = {0, 0, 1000, 1000}, .desktop = 1u}); // another desktop
    add({.pid = 9, .frame = {0, 0, 1000, 1000}, .minimized = true}); // minimised
    add({.pid = 42, .frame = {0, 0, 1000, 1000}}); // our own

    // The point lies inside all seven frames. Going down from the top, the five added last are
    // each passed over for a different reason, which leaves middle above back. The last argument
    // is the pid to treat as our own.
    auto hit = AXWindow::frontmostWindow(sim.windows(), {200, 200}, 42);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, middle.id);
    EXPECT_EQ(hit->pid, 6);
    EXPECT_EQ(hit->bounds, QRectF(100, 100, 400, 400));

    // Maximum edges are outside a window, minimum edges inside.
    EXPECT_EQ(AXWindow::frontmostWindow(sim.windows(), {500, 200}, 42)->id, back.id);
    // Middle spans 100 to 500 on both axes, so x = 500 above falls through to back, while its own
    // corner at (100, 100) still hits it.
    EXPECT_EQ(AXWindow::frontmostWindow(sim.windows(), {100, 100}, 42)->id, middle.id);
    // Back ends at x = 1000, so this point is outside it as well and nothing is left to hit.
    EXPECT_EQ(AXWindow::frontmostWindow(sim.windows(), {1000, 10}, 42), std::nullopt);
}
