// The window actions on real windows: Xvfb split into two monitors (960 × 1080 each, left one
// primary), openbox, xlogo and xterm clients. Every expected frame is read back with the X tools.
#include "Display/DisplayManager.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/WindowActions.h"
#include "Overlay/LayoutHUD.h"
#include "Persistence/LayoutStore.h"
#include "Platform/X11/X11HotkeyBackend.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "support/DescribeRect.h"
#include "support/PlatformSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Splits the unit square into `n` full-height zones of equal width, numbered from the left. With
// `n` = 3 they start at 0, 1/3 and 2/3, which on a 960 pixel wide monitor is x = 0, 320 and 640,
// the numbers the tests below expect.
Layout columnsLayout(const QString &name, int n)
{
    QList<Zone> zones;
    // `double(i) / n` keeps the fraction; with whole numbers `i / n` would be 0 for each zone and
    // they would all start at the left edge.
    for (int i = 0; i < n; ++i)
        zones.append(Zone{QUuid::createUuid(), QRectF(double(i) / n, 0, 1.0 / n, 1), std::nullopt});
    return Layout{QUuid::createUuid(), name, zones, false};
}

// Stands in for the overlay: nothing is drawn, only the layout's name is noted, so a test can tell
// what was shown and how often.
class RecordingHUD : public LayoutHUD
{
public:
    void show(const Layout &layout, const Screen &, const QString &) override { names << layout.name; }
    QStringList names;
};

// Real windows on a split screen, with the window actions built over them. Tests start a client,
// give it the focus, perform an action and compare the frame the X server reports. Both displays
// begin bound to `halves`; a test that needs `thirds` binds or cycles to it itself.
class WindowActionsE2E : public PlatformSession
{
protected:
    // Declared before `store`, whose file lies in it: members go in reverse order, so the folder
    // outlasts the store.
    QTemporaryDir dir;
    UserDefaults defaults{QString()};
    Preferences preferences{defaults, [](bool) {}};
    std::unique_ptr<LayoutStore> store;
    std::unique_ptr<DisplayManager> displays;
    RecordingHUD hud;
    std::unique_ptr<WindowActions> actions;
    // The ids are made once for each fixture object, so tests can bind by `halves.id` or
    // `thirds.id` and compare what the store answers with them.
    Layout halves = columnsLayout(QStringLiteral("Halves"), 2);
    Layout thirds = columnsLayout(QStringLiteral("Thirds"), 3);

    // Read when `SetUp` starts the X session, so a derived fixture has to set it before calling
    // this class's `SetUp`.
    XSession::WindowManager manager = XSession::WindowManager::Openbox;
    // What the window manager keeps at the bottom of the screen for a panel of its own (icewm's
    // task bar), read with xprop.
    int panel = 0;

    void SetUp() override
    {
        ASSERT_TRUE(x.start({.manager = manager})) << x.errorString().toStdString();
        // The work area is read while the screen is still one monitor, before the split below.
        const XSession::ToolResult area
            = x.run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        // The property lists x, y, width and height for each desktop, so the fourth number is the
        // first desktop's height: "0, 0, 1920, 1050" gives a panel of 30. Without the property
        // there is no "=" and too few values, and the check below fails with the tool's output.
        const QStringList values = area.out.mid(area.out.indexOf(QLatin1Char('=')) + 1).split(QLatin1Char(','));
        ASSERT_GE(values.size(), 4) << area.out.toStdString();
        panel = 1080 - values[3].trimmed().toInt();
        ASSERT_TRUE(x.splitIntoTwoMonitors()) << x.errorString().toStdString();
        ASSERT_NO_FATAL_FAILURE(connectPlatform());
        store = std::make_unique<LayoutStore>(dir.filePath(QStringLiteral("Paneloom/library.json")));
        displays = std::make_unique<DisplayManager>(platform->displays());
        ASSERT_EQ(displays->screens().size(), 2);
        store->setLayouts({halves, thirds});
        // Each display gets a layout, so the same zone number can be used on either one. The id is
        // dereferenced, so every screen must have one.
        for (const Screen &screen : displays->screens())
            store->bind(*screen.displayUUID, halves.id);
        // Made last, because it takes the store, the displays and the platform set up above.
        actions
            = std::make_unique<WindowActions>(*store, *displays, preferences, platform->windows(), backend.appIds,
                platform->desktops(), *scheduler, &hud);
    }

    // Taken down against the order of building: the actions were made over the displays, and the
    // displays over the platform, so both go before the base fixture's own teardown.
    void TearDown() override
    {
        actions.reset();
        displays.reset();
        PlatformSession::TearDown();
    }

    // An xlogo takes any pixel size, so its frame can be compared exactly. A failed start is
    // recorded and an empty client returned, since a function with a return value cannot use the
    // ASSERT macros; the test goes on until a later check stops it.
    XSession::Client logo(const QString &geometry = QStringLiteral("300x200+40+40"))
    {
        auto client = x.startXlogo(geometry);
        EXPECT_TRUE(client) << x.errorString().toStdString();
        return client.value_or(XSession::Client{});
    }

    // Here the geometry's size counts character cells and its offset pixels: "30x8+500+50" is 30
    // columns by 8 rows at x = 500, y = 50.
    XSession::Client terminal(const QString &instance, const QString &geometry)
    {
        auto client = x.startClient(
            {QStringLiteral("xterm"), QStringLiteral("-name"), instance, QStringLiteral("-geometry"), geometry},
            instance);
        EXPECT_TRUE(client) << x.errorString().toStdString();
        return client.value_or(XSession::Client{});
    }

    // A terminal sizes itself in whole character cells: its origin lands on the target, its size
    // up to one cell short of it.
    void expectCells(const XSession::Client &client, const QRect &target)
    {
        // For a target of 480 × 1080 this accepts widths from 461 to 480 and heights from 1051 to
        // 1080. A window without a frame yet counts as not there, and is asked for again.
        auto near = [&] {
            const auto f = x.outerFrame(client.window);
            return f && f->topLeft() == target.topLeft() && f->width() <= target.width()
                && f->width() > target.width() - 20 && f->height() <= target.height()
                && f->height() > target.height() - 30;
        };
        EXPECT_TRUE(eventually(near)) << "expected about " << describe(target) << ", landed at "
                                      << describe(x.outerFrame(client.window));
    }

    // Gives the window the focus and waits until the program sees it as the focused window.
    void focus(const XSession::Client &client)
    {
        // Actions work on whatever window has the focus, so a test must get through this before it
        // performs one. The assertion only leaves this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const WindowRef w(client.window);
        AXWindow::raise(platform->windows(), w);
        ASSERT_TRUE(eventually([&] { return AXWindow::focusedWindow(platform->windows(), platform->desktops()) == w; })) << "window never got the focus";
    }

    void expectFrame(const XSession::Client &client, const QRect &expected)
    {
        EXPECT_TRUE(eventually([&] { return x.outerFrame(client.window) == expected; }))
            << "expected " << describe(expected) << ", landed at " << describe(x.outerFrame(client.window));
    }

    // Runs the action on the focused window and waits for the expected outer frame, then lets the
    // settled frame be recorded.
    void press(const HotkeyAction &action, const XSession::Client &client, const QRect &expected)
    {
        // `client` only says whose frame is checked; the action itself finds the focused window,
        // so the two must be the same.
        actions->perform(action);
        expectFrame(client, expected);
        EXPECT_TRUE(delayedTasksRan());
    }
};

// Zones on two monitors under openbox and under icewm, whose task bar both monitors leave out.
class WindowActionsUnder : public WindowActionsE2E, public ::testing::WithParamInterface<XSession::WindowManager>
{
protected:
    void SetUp() override
    {
        // Before the base `SetUp`, which starts the window manager named here.
        manager = GetParam();
        WindowActionsE2E::SetUp();
    }
};

} // namespace

// Halves of 960 put the zones at x = 0 and 480 on the left display and 960 and 1440 on the right.
// Stepping right from the left display's last zone goes on to the right display's first.
// `moveToZoneOnDisplay` takes the zone first, then the display. Restoring returns to the frame
// from before the whole run of moves, not to the one before the last.
TEST_P(WindowActionsUnder, ZonesSteppingAcrossDisplaysAndRestore)
{
    const int h = 1080 - panel;
    const auto w = logo(QStringLiteral("300x200+100+100"));
    ASSERT_NO_FATAL_FAILURE(focus(w));
    const auto before = x.outerFrame(w.window);
    ASSERT_TRUE(before);
    press(HotkeyAction::moveToZone(1), w, QRect(0, 0, 480, h));
    press(HotkeyAction::stepZone(Direction::right), w, QRect(480, 0, 480, h));
    press(HotkeyAction::stepZone(Direction::right), w, QRect(960, 0, 480, h));
    press(HotkeyAction::moveToZoneOnDisplay(2, 1), w, QRect(480, 0, 480, h));
    press(HotkeyAction::restoreLastPosition(), w, *before);
}

// Zone 2 starts 480 into its display: x = 480 on the left one and 960 + 480 = 1440 on the right.
TEST_P(WindowActionsUnder, MoveToTheNextDisplayKeepsTheZoneNumber)
{
    const int h = 1080 - panel;
    const auto w = logo();
    ASSERT_NO_FATAL_FAILURE(focus(w));
    press(HotkeyAction::moveToZone(2), w, QRect(480, 0, 480, h));
    press(HotkeyAction::moveToDisplay(Direction::right), w, QRect(1440, 0, 480, h));
    press(HotkeyAction::moveToDisplay(Direction::left), w, QRect(480, 0, 480, h));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowActionsUnder,
    ::testing::Values(XSession::WindowManager::Openbox, XSession::WindowManager::IceWM),
    [](const auto &info) { return XSession::name(info.param).toStdString(); });

// Thirds are 320 wide. Expanding adds the neighbouring zone on the named side, 320 to 640 to 960;
// shrinking gives up the zone on the named side, so `left` moves the left edge to 320 and keeps
// the right one at 960.
TEST_F(WindowActionsE2E, ExpandAndShrinkAcrossZones)
{
    store->bind(*displays->screens()[0].displayUUID, thirds.id);
    const auto w = logo();
    ASSERT_NO_FATAL_FAILURE(focus(w));
    press(HotkeyAction::moveToZone(1), w, QRect(0, 0, 320, 1080));
    press(HotkeyAction::expandZone(Direction::right), w, QRect(0, 0, 640, 1080));
    press(HotkeyAction::expandZone(Direction::right), w, QRect(0, 0, 960, 1080));
    press(HotkeyAction::shrinkZone(Direction::left), w, QRect(320, 0, 640, 1080));
}

// Filling leaves 960 - 2 × 10 = 940 by 1060, and a second fill returns the window. A half is (940
// - 20) / 2 = 460, starting at 10 + 460 + 20 = 490; a third is (940 - 2 × 20) / 3 = 300. Centring
// keeps that size: 10 + (940 - 300) / 2 = 330. The last action takes 90% of the whole display, 864
// × 972, without regard to the margin.
TEST_F(WindowActionsE2E, FillCentreHalvesAndThirdsWithGapAndMargin)
{
    preferences.setScreenMargin(10);
    preferences.setZoneGap(20);
    const auto w = logo(QStringLiteral("300x200+100+100"));
    ASSERT_NO_FATAL_FAILURE(focus(w));
    const auto before = x.outerFrame(w.window);
    ASSERT_TRUE(before);
    press(HotkeyAction::fillDisplay(), w, QRect(10, 10, 940, 1060));
    press(HotkeyAction::fillDisplay(), w, *before);
    press(HotkeyAction::sizeCycle(Direction::right), w, QRect(490, 10, 460, 1060));
    press(HotkeyAction::firstThird(), w, QRect(10, 10, 300, 1060));
    press(HotkeyAction::centerOnDisplay(), w, QRect(330, 10, 300, 1060));
    press(HotkeyAction::almostMaximize(), w, QRect(48, 54, 864, 972));
}

TEST_F(WindowActionsE2E, CycleLayoutBindsTheNextLayoutAndMovesNothing)
{
    const auto w = logo();
    ASSERT_NO_FATAL_FAILURE(focus(w));
    const auto before = x.outerFrame(w.window);
    actions->perform(HotkeyAction::cycleLayout());
    EXPECT_EQ(store->layoutForDisplayUUID(*displays->screens()[0].displayUUID)->id, thirds.id);
    EXPECT_EQ(hud.names, QStringList{QStringLiteral("Thirds")});
    // Only the thirds have a zone 3, so this also shows that the new binding is the one in use.
    press(HotkeyAction::moveToZone(3), w, QRect(640, 0, 320, 1080));
    EXPECT_NE(x.outerFrame(w.window), before);
}

TEST_F(WindowActionsE2E, TileWindowsOfADisplayIntoItsLayout)
{
    // Terminals, because tiling takes the windows of applications, and xlogo names no process.
    const auto a = terminal(QStringLiteral("tileA"), QStringLiteral("30x8+500+50"));
    // Ten pixels lower than the first terminal, yet still in its row, so the x position decides
    // between the two.
    const auto b = terminal(QStringLiteral("tileB"), QStringLiteral("30x8+50+60"));
    const auto c = terminal(QStringLiteral("tileC"), QStringLiteral("30x8+60+700"));
    const auto elsewhere = terminal(QStringLiteral("tileD"), QStringLiteral("30x8+1500+50")); // right display
    ASSERT_NO_FATAL_FAILURE(focus(c));
    const auto untouched = x.outerFrame(elsewhere.window);
    actions->perform(HotkeyAction::tileWindowsIntoLayout());
    // Tiling order: b and a share the top row (b further left), then c.
    expectCells(b, QRect(0, 0, 480, 1080));
    expectCells(a, QRect(480, 0, 480, 1080));
    // Three windows for two zones: the third starts over at zone 1 and shares it with the first.
    expectCells(c, QRect(0, 0, 480, 1080));
    // Whatever the tiling set off for later has run too before the other display is looked at.
    EXPECT_TRUE(delayedTasksRan());
    EXPECT_EQ(x.outerFrame(elsewhere.window), untouched);
}

// A window counts as lost here although a strip of it is visible: its left edge is on the
// remaining display, its centre beyond x = 960.
TEST_F(WindowActionsE2E, GatherBringsBackATerminalLeftOnARemovedDisplay)
{
    const auto term = terminal(QStringLiteral("gathered"), QStringLiteral("40x10+1400+100"));
    ASSERT_TRUE(term.window);
    ASSERT_GT(x.outerFrame(term.window)->x(), 960) << "starts on the right display";
    // The right display goes. The window manager keeps a corner of the window in view, but its
    // centre stays beyond the remaining display.
    ASSERT_EQ(
        x.run({QStringLiteral("xrandr"), QStringLiteral("--delmonitor"), QStringLiteral("PL-RIGHT")}).exitCode, 0);
    platform->refreshScreens();
    ASSERT_TRUE(eventually([&] { return displays->screens().size() == 1; }));
    // The window manager has handled the change once it has pulled the window into view.
    std::optional<QRect> left;
    ASSERT_TRUE(eventually(
        [&] {
            // Kept from the last poll, because the expected frame below is worked out from this
            // size.
            left = x.outerFrame(term.window);
            return left && left->left() < 960;
        },
        10s))
        << "the window manager left the window at " << describe(left);
    // Without this the window would not be off the display by its centre, and gathering would have
    // nothing to bring back.
    ASSERT_GE(left->center().x(), 960) << describe(left);

    EXPECT_EQ(actions->gatherOffScreenWindows(displays->screens()[0]), 1);
    // Centred on the 960 × 1080 display, whose middle is (480, 540), with the size unchanged.
    // Halving an odd size rounds, hence the one pixel of play below.
    const QRect expected(480 - left->width() / 2, 540 - left->height() / 2, left->width(), left->height());
    EXPECT_TRUE(eventually([&] {
        const auto f = x.outerFrame(term.window);
        return f && std::abs(f->x() - expected.x()) <= 1 && std::abs(f->y() - expected.y()) <= 1
            && f->size() == expected.size();
    })) << "expected about "
        << describe(expected) << ", landed at " << describe(x.outerFrame(term.window));
    // The result is the number of windows moved, so a second run finds none.
    EXPECT_EQ(actions->gatherOffScreenWindows(displays->screens()[0]), 0) << "now on a display";
}

// The whole path from key to frame: xdotool presses the keys, the backend and manager turn them
// into an action, and the signal hands it to `actions`. Ctrl+Alt+2 lands in zone 2 and Ctrl+Alt+F
// fills the display.
TEST_F(WindowActionsE2E, AGlobalHotKeyPressPlacesTheFocusedWindow)
{
    // Hides the fixture's member of the same name for the rest of this test. It and the bindings
    // are declared before the manager that uses them, so they outlive it.
    X11HotkeyBackend backend(x.display().toLocal8Bit());
    ASSERT_TRUE(backend.isConnected());
    HotkeyBindings bindings(defaults);
    HotkeyManager manager(bindings, backend, *scheduler);
    QObject::connect(&manager, &HotkeyManager::windowActionPressed,
        [this](const HotkeyAction &action) { actions->perform(action); });
    // Started after the signal is connected and before any key is sent, so no press goes unheard.
    manager.start();
    const auto w = logo();
    ASSERT_NO_FATAL_FAILURE(focus(w));
    ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+alt+2")}).exitCode, 0);
    expectFrame(w, QRect(480, 0, 480, 1080));
    ASSERT_EQ(x.run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("ctrl+alt+f")}).exitCode, 0);
    expectFrame(w, QRect(0, 0, 960, 1080));
    manager.stop();
}
