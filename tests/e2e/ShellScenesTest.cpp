/*
 * Drives an AppAssembly in-process against real xterm and xlogo windows and judges the results by
 * the outer frames read back through the X session. The fixture starts the session, then launch()
 * builds the assembly over temporary JSON files and tells its delegate that launching has
 * finished. Each test waits for isInputRunning() before relying on the program. Menu commands are
 * found in statusMenuModel() and run with the entry's own command and payload. Since windows
 * change asynchronously, frames are polled with eventually() rather than read once.
 */
#include "App/AppAssembly.h"
#include "Platform/Sim/SimHotkeyBackend.h"
#include "Window/WindowMover.h"
#include "Window/ZoneGeometry.h"
#include "support/AppRules.h"
#include "support/DescribeRect.h"
#include "support/DesktopInput.h"
#include "support/MenuEntries.h"
#include "support/ModalAnswer.h"
#include "support/PlatformSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The assembled program on a real X session, driven through its tray menu's model: a scene
// saved from the menu puts moved windows back when it is run from the menu, and an app rule
// places the window of an application that starts while the window manager is trusted.
namespace {

// Stands in for the application host: it ignores appearance changes and only remembers the
// activation policy, so whatever was set last is read back.
class QuietApplication final : public ApplicationHost
{
public:
    void applyAppearance(std::optional<Appearance::Scheme>) override { }
    ActivationPolicy activationPolicy() const override { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy) override { m_policy = policy; }

private:
    ActivationPolicy m_policy = ActivationPolicy::Accessory;
};

// Compares position and size separately, each within an inclusive tolerance in pixels. A missing
// frame counts as not near, so a negated call is also true when the window has no frame. With
// tolerance 20, a width of 484 passes for 500 and 479 does not.
bool near(const std::optional<QRect> &actual, const QRectF &expected, double tolerance)
{
    return actual && std::abs(actual->x() - expected.x()) <= tolerance
        && std::abs(actual->y() - expected.y()) <= tolerance
        && std::abs(actual->width() - expected.width()) <= tolerance
        && std::abs(actual->height() - expected.height()) <= tolerance;
}

class ShellScenes : public PlatformSession
{
protected:
    // Holds the assembly's three JSON files and also serves as XDG_DATA_DIRS. It is declared
    // before the assembly, so it is destroyed after it.
    QTemporaryDir data;
    QuietApplication application;
    SimHotkeyBackend hotkeys;
    std::unique_ptr<AppAssembly> assembly;
    // Read when the fixture is constructed, before start() replaces the variable, so that
    // TearDown() can put it back for later tests in the same process.
    QByteArray previousDataDirs = qgetenv("XDG_DATA_DIRS");

    void TearDown() override
    {
        // Empty when a test stopped before launch(). Otherwise the assembly is told to terminate
        // and destroyed while the session whose backend it uses still exists.
        if (assembly) {
            assembly->delegate().applicationWillTerminate();
            assembly.reset();
        }
        qputenv("XDG_DATA_DIRS", previousDataDirs);
        PlatformSession::TearDown();
    }

    // Applications are known by their WM_CLASS class: no desktop entries but ours (none).
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(startSession());
        qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
    }

    std::optional<XSession::Client> startTerm()
    {
        // The -name option changes only the instance part of WM_CLASS; the class stays XTerm,
        // which is what the app rule test names.
        return x.startClient(
            {QStringLiteral("xterm"), QStringLiteral("-name"), QStringLiteral("pl-term")}, QStringLiteral("pl-term"));
    }

    AppAssembly &launch()
    {
        // A copy, so that only the assembly gets the fixture's hot key backend and the session's
        // own stays as it was.
        Platform::Backend desktop = backend;
        desktop.hotkeys = &hotkeys;
        assembly = std::make_unique<AppAssembly>(AppAssembly::Environment{application,
            BundleInfo{QStringLiteral("/opt/Paneloom.app"), QStringLiteral("com.orvaneapp.paneloom")},
            QStringLiteral("1.0"), QStringLiteral("1"), data.filePath(QStringLiteral("defaults.json")),
            data.filePath(QStringLiteral("library.json")), data.filePath(QStringLiteral("sessions.json")),
            desktop});
        assembly->delegate().applicationDidFinishLaunching();
        // The reference is good until TearDown() resets the assembly.
        return *assembly;
    }
};

} // namespace

TEST_F(ShellScenes, ASceneSavedFromTheTrayMenuPutsMovedWindowsBackWhenRunFromIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto left = startTerm();
    auto right = x.startXlogo(QStringLiteral("400x300+900+400"));
    ASSERT_TRUE(left && right) << x.errorString().toStdString();
    WindowMover(platform->windows(), *scheduler).move(WindowRef(left->window), QRectF(100, 120, 500, 400));
    ASSERT_TRUE(eventually([&] { return near(x.outerFrame(left->window), QRectF(100, 120, 500, 400), 20); }));
    ASSERT_TRUE(delayedTasksRan()); // past the mover's re-check
    // The frames actually reached are recorded, not the ones asked for, because the xterm may have
    // settled on a slightly different size.
    const QRect leftHome = *x.outerFrame(left->window);
    const QRect rightHome = *x.outerFrame(right->window);

    AppAssembly &a = launch();
    ASSERT_TRUE(eventually([&] { return a.delegate().isInputRunning(); })) << "the window manager is trusted";
    // Set up before the command runs, because saving a scene asks for its name; the same name
    // finds the scene's menu entry later.
    answerNextNamePrompt(QStringLiteral("Desk"));
    const QList<MenuEntry> menu = a.statusMenuModel();
    const MenuEntry *save = MenuEntries::find(menu, StatusCommand::SaveScene);
    ASSERT_TRUE(save);
    a.commands().run(save->command, save->payload);
    ASSERT_EQ(a.sessionStore().sessions().size(), 1);
    EXPECT_EQ(a.sessionStore().sessions().first().windows.size(), 2);

    // Both position and size change, so running the scene has to restore both. Waiting for the
    // windows to leave home keeps the final checks from passing on frames that never changed.
    WindowMover(platform->windows(), *scheduler).move(WindowRef(left->window), QRectF(1200, 600, 300, 200));
    WindowMover(platform->windows(), *scheduler).move(WindowRef(right->window), QRectF(50, 500, 500, 400));
    ASSERT_TRUE(eventually([&] { return !near(x.outerFrame(left->window), leftHome, 2); }));
    ASSERT_TRUE(eventually([&] { return near(x.outerFrame(right->window), QRectF(50, 500, 500, 400), 0); }));
    ASSERT_TRUE(delayedTasksRan()); // past the mover's re-check

    // The model is built again because the earlier list predates the scene and has no entry to run
    // it.
    const QList<MenuEntry> withScene = a.statusMenuModel();
    const MenuEntry *run = MenuEntries::find(withScene, StatusCommand::RunScene, QStringLiteral("Desk"));
    ASSERT_TRUE(run);
    a.commands().run(run->command, run->payload);
    // xterm sizes itself in whole character cells.
    EXPECT_TRUE(eventually([&] { return near(x.outerFrame(left->window), leftHome, 2); }))
        << describe(x.outerFrame(left->window)) << " expected " << describe(leftHome);
    EXPECT_TRUE(eventually([&] { return near(x.outerFrame(right->window), rightHome, 0); }))
        << describe(x.outerFrame(right->window)) << " expected " << describe(rightHome);
}

TEST_F(ShellScenes, AnAppRulePlacesTheWindowOfAnApplicationThatStarts)
{
    ASSERT_NO_FATAL_FAILURE(start());

    AppAssembly &a = launch();
    ASSERT_TRUE(eventually([&] { return a.delegate().isInputRunning(); }));
    LayoutStore &store = a.layoutStore();
    const Screen screen = a.displayManager().screens().first();
    const Layout columns = Layout::threeColumns();
    store.setLayouts({columns});
    const DisplayProfile desk{
        QUuid::createUuid(), QStringLiteral("Desk"), {{*screen.displayUUID, columns.id}}, std::nullopt};
    store.setProfiles({desk});
    store.setActiveProfileID(desk.id);
    // Zero gap and margin match the two zeros passed to windowFrame() for the expected frame
    // below.
    a.preferences().setZoneGap(0);
    a.preferences().setScreenMargin(0);
    // The rule must be stored before the terminal starts, since it is the start that triggers it.
    // Its zone index 2 is the third column, the same zones[2] used for the expected frame.
    store.upsert(AppRules::placing(QStringLiteral("XTerm"), QStringLiteral("XTerm"), 2));

    auto next = startTerm();
    ASSERT_TRUE(next) << x.errorString().toStdString();
    const QRectF zone = ZoneGeometry::windowFrame(columns.zones[2].rect, ZoneGeometry::visibleAXFrame(platform->displays(), screen), 0, 0);
    // xterm sizes itself in whole character cells: the origin is exact, the size within a cell.
    EXPECT_TRUE(eventually([&] {
        // The size may fall short of the zone but not exceed it: for a zone 640 wide, widths from
        // 621 to 640 pass.
        const auto f = x.outerFrame(next->window);
        return f && f->x() == zone.x() && f->y() == zone.y() && f->width() <= zone.width()
            && f->width() > zone.width() - 20 && f->height() <= zone.height() && f->height() > zone.height() - 30;
    })) << describe(x.outerFrame(next->window))
        << " expected (" << zone.x() << ", " << zone.y() << ", " << zone.width() << " x " << zone.height() << ")";
}

TEST_F(ShellScenes, TileFromTheTrayMenuArrangesWindowsIntoTheDisplaysLayout)
{
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<XSession::Client> logos;
    // None of the windows starts at a zone's size, and xlogo takes any size it is given, so the
    // final frames can be compared exactly.
    for (const char *geometry : {"300x200+40+40", "300x200+700+300", "300x200+1300+600"}) {
        auto logo = x.startXlogo(QString::fromLatin1(geometry));
        ASSERT_TRUE(logo) << x.errorString().toStdString();
        logos.push_back(*logo);
    }

    AppAssembly &a = launch();
    ASSERT_TRUE(eventually([&] { return a.delegate().isInputRunning(); }));
    const Screen screen = a.displayManager().screens().first();
    const Layout columns = Layout::threeColumns();
    a.layoutStore().setLayouts({columns});
    a.layoutStore().bind(*screen.displayUUID, columns.id);
    a.preferences().setZoneGap(0);
    a.preferences().setScreenMargin(0);
    DesktopInput::pointTo(x, QPoint(960, 540));

    const QList<MenuEntry> menu = a.statusMenuModel();
    const MenuEntry *tile = MenuEntries::find(menu, StatusCommand::TileWindows);
    ASSERT_TRUE(tile);
    a.commands().run(tile->command, tile->payload);

    // Every zone of "Three Columns" ends up holding exactly one of the windows.
    QList<QRect> expected;
    // Built in the layout's zone order, which has to run left to right to match the sorted frames
    // below.
    for (const Zone &zone : columns.zones)
        expected.append(ZoneGeometry::windowFrame(zone.rect, ZoneGeometry::visibleAXFrame(platform->displays(), screen), 0, 0).toRect());
    auto frames = [&] {
        QList<QRect> result;
        for (const XSession::Client &logo : logos)
            result.append(x.outerFrame(logo.window).value_or(QRect()));
        // Sorting by left edge makes the result independent of which window went to which zone. A
        // window without a frame contributes an empty rectangle, which equals no zone and fails
        // the comparison.
        std::sort(result.begin(), result.end(), [](const QRect &l, const QRect &r) { return l.x() < r.x(); });
        return result;
    };
    EXPECT_TRUE(eventually([&] { return frames() == expected; }))
        << describe(frames().value(0)) << " " << describe(frames().value(1)) << " " << describe(frames().value(2));
}
