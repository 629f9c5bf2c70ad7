/*
 * Runs the whole assembled program against a simulated desktop and checks what reaches the stores,
 * the hot-key backend, the windows and the drag observer. A test builds a `Program`, calls make()
 * to get the assembly, fills the stores where launching should already find something, and then
 * calls launch(). Time moves only when the test advances the fake scheduler, so a reaction put off
 * to a later turn or a delay shows up after runPending() or advance() and not before. The stores
 * write real files in a temporary folder that belongs to the one `Program`. Tests that end with
 * applicationWillTerminate() often go on to check that nothing reacts any more.
 */
#include "App/AppAssembly.h"
#include "Overlay/LayoutHUDController.h"
#include "Overlay/LayoutHUDPanel.h"
#include "Overlay/LayoutHUDView.h"
#include "Overlay/SnapGhostController.h"
#include "Platform/Sim/SimHotkeyBackend.h"
#include "Platform/Sim/SimPlatform.h"
#include "support/AppRules.h"
#include "support/LogCursor.h"
#include "support/MenuEntries.h"
#include "support/ModalAnswer.h"
#include "ShellFakes.h"
#include "Settings/DesignSystem.h"
#include "Window/ZoneGeometry.h"
#include "support/TestMessages.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The program as main() builds it, on real stores and a simulated desktop: trust from the
// window manager, hot keys following it, and the profile and display reactions reaching the
// real layout store.
namespace {

// Call order is construct, make(), launch(). The gap between make() and launch() is where tests
// prepare layouts, profiles and preferences, because launching already acts on them.
struct Program
{
    // Both the window manager's state and the single 1000 x 800 screen are settled before an
    // assembly exists, so building and launching see a complete desktop. The frames that the tests
    // expect are worked out from this screen size.
    explicit Program(bool windowManager)
    {
        if (windowManager)
            sim.startWindowManager();
        else
            sim.stopWindowManager();
        sim.addScreen(QRectF(0, 0, 1000, 800), std::nullopt, QStringLiteral("Left"), {}, true);
    }

    // The three store paths lie in `dir`, so each `Program` starts without files unless a test
    // writes one first. The returned reference is good only as long as `assembly` holds this
    // object.
    AppAssembly &make()
    {
        assembly = std::make_unique<AppAssembly>(AppAssembly::Environment{application,
            BundleInfo{QStringLiteral("/opt/Paneloom.app"), QStringLiteral("com.orvaneapp.paneloom")},
            QStringLiteral("1.0"), QStringLiteral("1"), dir.filePath(QStringLiteral("defaults.json")),
            dir.filePath(QStringLiteral("library.json")), dir.filePath(QStringLiteral("sessions.json")),
            sim.backend()});
        return *assembly;
    }

    // Needs make() first, since `assembly` is null until then. The extra scheduler turn lets work
    // that launching put off finish before the test looks.
    void launch()
    {
        assembly->delegate().applicationDidFinishLaunching();
        scheduler.runPending();
    }

    // Declaration order matters here: members are built from top to bottom and destroyed in
    // reverse. `sim` takes the scheduler, `hotkeys` refers into `sim` and `application` takes the
    // log, so each must follow what it uses. `assembly` stands last so that it is destroyed first,
    // while the simulated platform, the application fake and the folder it was given still exist.
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    SimHotkeyBackend &hotkeys = sim.hotkeys();
    CallLog log;
    FakeApplication application{log};
    QTemporaryDir dir;
    std::unique_ptr<AppAssembly> assembly;
};

} // namespace

// Takes the window manager away and brings it back in one session, from both starting states.
// Registered keys and press listeners are checked together: a listener left behind, or added
// twice, would not show in the list of registered keys.
TEST(AppAssembly, HotKeysFollowTheWindowManagerFromLaunchToShutDown)
{
    // Both cases lose the window manager mid-session, so the message is announced once before the
    // loop. The text is the beginning of a longer message.
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("The window manager went away mid-session — disabling input and re-prom"));
    struct Case
    {
        const char *name;
        bool windowManagerAtLaunch;
    };
    const Case cases[] = {{"window manager running", true}, {"window manager starts later", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.windowManagerAtLaunch);
        AppAssembly &a = p.make();
        // Checked before launch(), so the library file has to come from building the assembly and
        // not from launching it.
        EXPECT_TRUE(QFile::exists(p.dir.filePath(QStringLiteral("library.json")))) << "the library is seeded";
        p.launch();
        EXPECT_EQ(p.hotkeys.registered().empty(), !c.windowManagerAtLaunch);
        EXPECT_EQ(a.windows().mainWindow() != nullptr, c.windowManagerAtLaunch)
            << "without trust only the onboarding window opens";
        EXPECT_EQ(a.windows().isOnboardingVisible(), !c.windowManagerAtLaunch);

        if (!c.windowManagerAtLaunch) {
            p.sim.startWindowManager();
            // 1.5 s is the time allowed for noticing that the window manager arrived; losing it
            // below is given 5 s. The turn after the advance is needed because the delegate reacts
            // to a trust change on a later turn than the one that found it.
            p.scheduler.advance(1500ms);
            p.scheduler.runPending();
            EXPECT_FALSE(p.hotkeys.registered().empty()) << "the poll notices the window manager";
            EXPECT_EQ(p.hotkeys.pressListeners(), 1);
            EXPECT_FALSE(a.windows().isOnboardingVisible());
        }

        // The window manager goes: hot keys are released within a poll and onboarding returns.
        p.sim.stopWindowManager();
        p.scheduler.advance(5000ms);
        p.scheduler.runPending();
        EXPECT_TRUE(p.hotkeys.registered().empty());
        EXPECT_EQ(p.hotkeys.pressListeners(), 0);
        EXPECT_TRUE(a.windows().isOnboardingVisible());

        // Trust is regained so that shut-down has real grabs to release. Without this step the
        // final checks would pass on an already empty list.
        p.sim.startWindowManager();
        p.scheduler.advance(1500ms);
        p.scheduler.runPending();
        ASSERT_FALSE(p.hotkeys.registered().empty());
        a.delegate().applicationWillTerminate();
        EXPECT_TRUE(p.hotkeys.registered().empty()) << "shut-down releases every grab";
        EXPECT_EQ(p.hotkeys.pressListeners(), 0);
    }
}

// Follows one store through launch, a new display and a desktop switch. The steps build on each
// other: each begins with the profile and the layouts that the one before left behind.
TEST(AppAssembly, ProfilesFollowTheDisplaysAndDisplayChangesDropLiveLayouts)
{
    Program p(true);
    p.sim.setDesktopCount(2);
    AppAssembly &a = p.make();
    LayoutStore &store = a.layoutStore();
    const QString left = *a.displayManager().screens().first().displayUUID;
    const Layout one = layout(QStringLiteral("One"));
    store.setLayouts({one});
    WindowSession scene;
    scene.id = QUuid::createUuid();
    scene.name = QStringLiteral("Desk scene");
    scene.capturedAt = QDateTime::currentDateTimeUtc();
    a.sessionStore().upsert(scene);
    // The laptop profile assigns no display, while the desk profile assigns the connected one and
    // names a scene. Making the laptop profile active first forces launching to switch, so the
    // checks after it cannot pass by doing nothing.
    const DisplayProfile laptop{QUuid::createUuid(), QStringLiteral("Laptop"), {}, std::nullopt};
    const DisplayProfile desk{QUuid::createUuid(), QStringLiteral("Desk & Dock"), {{left, one.id}}, scene.id};
    store.setProfiles({laptop, desk});
    store.setActiveProfileID(laptop.id);
    QStringList restored;
    // Connected before launch() so that no request is missed. Only the names are kept, which is
    // enough to tell both whether and how often a restore was asked for.
    QObject::connect(&a.world(), &StoreWorld::sceneRestoreRequested, &a.world(),
        [&](const WindowSession &s) { restored << s.name; });

    // Launch activates the profile that fits the connected display, silently; its scene follows
    // 0.4 s after the store reported the change.
    p.launch();
    EXPECT_EQ(store.activeProfile()->id, desk.id);
    EXPECT_EQ(a.statusItem().toolTip(), QStringLiteral("Paneloom — Desk & Dock"));
    // 399 ms and then 1 ms more pin the delay to exactly 400 ms: a shorter one fails the empty
    // check, a longer one fails the comparison.
    p.scheduler.advance(399ms);
    EXPECT_TRUE(restored.isEmpty());
    p.scheduler.advance(1ms);
    EXPECT_EQ(restored, QStringList{QStringLiteral("Desk scene")});

    // A display change re-matches (the right profile is active already) and drops live layouts.
    store.setLiveLayout(layout(QStringLiteral("Dragged")), left);
    p.sim.addScreen(QRectF(1000, 0, 800, 600), std::nullopt, QStringLiteral("Right"));
    // Two turns, so that work which the first turn puts off again is also done before the checks.
    p.scheduler.runPending();
    p.scheduler.runPending();
    EXPECT_EQ(store.effectiveLayout(left)->id, one.id);
    EXPECT_EQ(store.activeProfile()->id, desk.id);

    // Space bindings apply only while the preference is on.
    const Layout spaceLayout = layout(QStringLiteral("Space two"));
    // `one` stays in the list because the desk profile still assigns it, and the last check of
    // this test falls back to it.
    store.setLayouts({one, spaceLayout});
    store.setSpaceBinding(left, 2, spaceLayout.id);
    // Desktops are counted from 0 in the simulation and from 1 in the bindings: switchDesktop(1)
    // brings up the second desktop, which is ordinal 2 and so matches the binding just set.
    p.sim.switchDesktop(1);
    p.scheduler.runPending();
    p.scheduler.runPending();
    EXPECT_EQ(store.layoutForDisplayUUID(left)->id, spaceLayout.id);
    // No scheduler turn follows. The lookup has to read the preference at the moment it is asked,
    // so turning it off brings back the profile's layout at once.
    a.preferences().setAutoApplySpaceBinding(false);
    EXPECT_EQ(store.layoutForDisplayUUID(left)->id, one.id);

    a.delegate().applicationWillTerminate();
}

// Deletes one layout and one scene, and checks after each that only the binding naming the deleted
// id goes. The bindings are made after launching, since the delegate wires this clean-up while it
// launches.
TEST(AppAssembly, DeletingASceneOrLayoutClearsExactlyItsHotKeys)
{
    Program p(true);
    AppAssembly &a = p.make();
    p.launch();
    const Layout gone = layout(QStringLiteral("Gone"));
    const Layout kept = layout(QStringLiteral("Kept"));
    // The first layout is taken from the seeded library, so the list is not empty here and first()
    // is allowed.
    a.layoutStore().setLayouts({a.layoutStore().layouts().first(), gone, kept});
    WindowSession scene;
    scene.id = QUuid::createUuid();
    scene.capturedAt = QDateTime::currentDateTimeUtc();
    a.sessionStore().upsert(scene);

    HotkeyBindings &bindings = a.hotkeyBindings();
    // Four different chords, so that no assignment competes with another for the same key and a
    // missing binding can only come from a deletion.
    bindings.assign(Hotkey(18, Hotkey::commandMask), HotkeyAction::switchToLayout(gone.id));
    bindings.assign(Hotkey(19, Hotkey::commandMask), HotkeyAction::switchToLayout(kept.id));
    bindings.assign(Hotkey(20, Hotkey::commandMask), HotkeyAction::runScene(scene.id));
    // This scene id is in no store. The binding must still survive the other scene's deletion,
    // which tells removing one id apart from sweeping out every binding without a scene. It is
    // looked up by its chord later because the id is not kept.
    bindings.assign(Hotkey(21, Hotkey::commandMask), HotkeyAction::runScene(QUuid::createUuid()));

    a.layoutStore().deleteLayout(gone.id);
    EXPECT_FALSE(bindings.hotkey(HotkeyAction::switchToLayout(gone.id)));
    EXPECT_TRUE(bindings.hotkey(HotkeyAction::switchToLayout(kept.id)));
    a.sessionStore().deleteSession(scene.id);
    EXPECT_FALSE(bindings.hotkey(HotkeyAction::runScene(scene.id)));
    EXPECT_TRUE(bindings.action(Hotkey(21, Hotkey::commandMask)));
    a.delegate().applicationWillTerminate();
}

// Saves two windows' places as a scene, then restores it by two routes, the tray command and the
// hot-key action. Both must end in the same frames.
TEST(AppAssembly, ScenesSavedFromTheTrayComeBackFromTheTrayAndTheirHotKey)
{
    Program p(true);
    AppAssembly &a = p.make();
    const QRectF editorHome(50, 60, 400, 300);
    const QRectF viewerHome(500, 100, 300, 500);
    const WindowRef editor
        = p.sim.addWindow({.pid = 10, .appId = QStringLiteral("org.example.Editor"), .frame = editorHome});
    const WindowRef viewer
        = p.sim.addWindow({.pid = 20, .appId = QStringLiteral("org.example.Viewer"), .frame = viewerHome});
    p.launch();
    // Arranged before the command runs, because the name prompt comes up inside that command and
    // the scene is expected to exist as soon as it returns.
    answerNextNamePrompt(QStringLiteral("Desk"));
    // `save` points into this list, so the list has to stay alive until the command has run.
    // Searching a temporary would leave the pointer dangling.
    const QList<MenuEntry> menu = a.statusMenuModel();
    const MenuEntry *save = MenuEntries::find(menu, StatusCommand::SaveScene);
    ASSERT_TRUE(save);
    a.commands().run(save->command, save->payload);
    ASSERT_EQ(a.sessionStore().sessions().size(), 1);
    const WindowSession scene = a.sessionStore().sessions().first();
    EXPECT_EQ(scene.name, QStringLiteral("Desk"));
    EXPECT_EQ(scene.windows.size(), 2);

    // The menu is asked for anew on each run because the scene's entry appeared only after saving.
    // A failed ASSERT leaves just this lambda, not the test, so the frame checks in the loop would
    // then fail as well.
    const std::function<void()> runFromTray = [&] {
        const QList<MenuEntry> withScene = a.statusMenuModel();
        const MenuEntry *run = MenuEntries::find(withScene, StatusCommand::RunScene, QStringLiteral("Desk"));
        ASSERT_TRUE(run);
        a.commands().run(run->command, run->payload);
    };
    // Both routes are declared as std::function so that the braced list in the loop has one
    // element type; two bare lambdas have different types and would not compile there.
    const std::function<void()> runFromHotKey
        = [&] { a.delegate().performAppAction(HotkeyAction::runScene(scene.id)); };
    for (const auto &restore : {runFromTray, runFromHotKey}) {
        // Both windows are moved and resized away from home before each restore. Otherwise the
        // second route could pass on what the first one left behind.
        p.sim.setUserFrame(editor, QRectF(600, 400, 200, 200));
        p.sim.setUserFrame(viewer, QRectF(0, 0, 900, 700));
        restore();
        p.scheduler.advance(2000ms);
        EXPECT_EQ(p.sim.window(editor).frame, editorHome);
        EXPECT_EQ(p.sim.window(viewer).frame, viewerHome);
    }
    a.delegate().applicationWillTerminate();
}

// However many scenes the file holds, nothing on the way to the first window reads them: they
// are read once a window has been painted, for whichever window launching opens.
TEST(AppAssembly, TheScenesAreReadOnceTheFirstWindowIsPainted)
{
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "the main window" : "the onboarding window");
        Program p(trusted);
        {
            // This store is gone before make() opens the same path, so the file already holds a
            // scene and no two stores work on it at once.
            SessionStore earlier(p.dir.filePath(QStringLiteral("sessions.json")));
            earlier.upsert(WindowSession{QUuid::createUuid(), QStringLiteral("Desk"), QDateTime::currentDateTimeUtc(), {},
                false});
        }
        AppAssembly &a = p.make();
        // Reading on the way would bring the scenes before the window and tell nobody.
        QSignalSpy read(&a.sessionStore(), &SessionStore::sessionsChanged);
        p.launch();
        // value(0) gives null for an empty list where first() would not be allowed, so a launch
        // that opened no window ends in a clear failure below.
        QWidget *window = a.windows().ownedWindows().value(0);
        ASSERT_TRUE(window);
        EXPECT_EQ(read.count(), 0) << "read before the window was painted";
        // Waits on Qt's real event loop, which does not run the fake scheduler. That is why the
        // wait below runs the scheduler's pending work in its own condition: painting comes from
        // the one, the reading from the other.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Painted on a later turn of the event loop; the reading is due on the one after.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                p.scheduler.runPending();
                return read.count() > 0;
            },
            10000));
        // Exactly one signal: a second would mean that the file was read again or that something
        // changed the scenes after the read.
        EXPECT_EQ(read.count(), 1) << "the scenes were not read after the window was painted";
        EXPECT_EQ(a.sessionStore().sessions().size(), 1);
        a.delegate().applicationWillTerminate();
    }
}

// The rule engine exists in both cases, so its presence proves nothing about trust; only the frame
// of a newly opened window does.
TEST(AppAssembly, RulesPlaceNewWindowsOnlyWhileTheWindowManagerIsTrusted)
{
    struct Case
    {
        const char *name;
        bool windowManager;
        bool placed;
    };
    const Case cases[] = {{"trusted", true, true}, {"not trusted", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.windowManager);
        AppAssembly &a = p.make();
        LayoutStore &store = a.layoutStore();
        const Screen screen = a.displayManager().screens().first();
        Layout halves = layout(QStringLiteral("Halves"));
        // Two zones side by side in fractions of the screen: the first covers 0 to 0.5 of the
        // width, the second 0.5 to 1.
        halves.zones = {Zone{QUuid::createUuid(), QRectF(0, 0, 0.5, 1), std::nullopt},
            Zone{QUuid::createUuid(), QRectF(0.5, 0, 0.5, 1), std::nullopt}};
        store.setLayouts({halves});
        const DisplayProfile desk{
            QUuid::createUuid(), QStringLiteral("Desk"), {{*screen.displayUUID, halves.id}}, std::nullopt};
        store.setProfiles({desk});
        store.setActiveProfileID(desk.id);
        // The zone number counts from 0: the 1 here means the right half, which is `zones[1]` in
        // the expected frame below.
        const AppRule rule = AppRules::placing(QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 1);
        store.upsert(rule);
        p.launch();
        ASSERT_TRUE(a.appRuleEngine());

        const QRectF opened(10, 10, 300, 200);
        const WindowRef window = p.sim.addWindow({.pid = 30, .appId = rule.bundleID, .frame = opened});
        p.scheduler.advance(1000ms);
        // The expected frame is computed with the preferences' current gap and margin, so the test
        // keeps holding when their defaults change. Without trust the window must keep the frame
        // it opened with.
        const QRectF zone = ZoneGeometry::windowFrame(halves.zones[1].rect, ZoneGeometry::visibleAXFrame(p.sim.displays(), screen),
            a.preferences().zoneGap(), a.preferences().screenMargin());
        EXPECT_EQ(p.sim.window(window).frame, c.placed ? zone : opened);

        // After shut-down nothing is placed any more.
        a.delegate().applicationWillTerminate();
        const WindowRef late = p.sim.addWindow({.pid = 31, .appId = rule.bundleID, .frame = opened});
        p.scheduler.advance(1000ms);
        EXPECT_EQ(p.sim.window(late).frame, opened);
    }
}

// Binds a layout to the second desktop only and asks for the display's layout before and after
// switching there. The log is checked as well, because the switch should be announced exactly
// once.
TEST(AppAssembly, LayoutLookupsFollowTheDesktopOnlyWhileSpaceBindingsApply)
{
    Program p(true);
    p.sim.setDesktopCount(2);
    AppAssembly &a = p.make();
    LayoutStore &store = a.layoutStore();
    const QString left = *a.displayManager().screens().first().displayUUID;
    const Layout one = layout(QStringLiteral("One"));
    const Layout second = layout(QStringLiteral("Second desktop"));
    store.setLayouts({one, second});
    const DisplayProfile desk{QUuid::createUuid(), QStringLiteral("Desk"), {{left, one.id}}, std::nullopt};
    store.setProfiles({desk});
    store.setActiveProfileID(desk.id);
    store.setSpaceBinding(left, 2, second.id);
    p.launch();
    EXPECT_EQ(store.layoutForDisplayUUID(left)->id, one.id) << "first desktop: no binding";

    // Taken just before the switch, so lines logged while launching do not count. The comparison
    // below is with a whole list, so a repeated line fails too.
    const LogCursor before;
    p.sim.switchDesktop(1);
    p.scheduler.runPending();
    p.scheduler.runPending();
    EXPECT_EQ(a.spaceTracker().activeOrdinal(left), 2);
    EXPECT_EQ(store.layoutForDisplayUUID(left)->id, second.id);
    EXPECT_EQ(before.messages(QStringLiteral("profile")),
        QStringList{QStringLiteral("Space 2 on display %1 — applying layout 'Second desktop'").arg(left)});

    a.preferences().setAutoApplySpaceBinding(false);
    EXPECT_EQ(store.layoutForDisplayUUID(left)->id, one.id);
    a.delegate().applicationWillTerminate();
}

// Presses real key events in both places, because a menu's chords have to work while it is open
// and in the main window while it is closed.
TEST(AppAssembly, TheStatusMenusHintedChordsWorkInTheOpenMenuAndInTheMainWindow)
{
    Program p(true);
    AppAssembly &assembly = p.make();
    p.launch();
    QMainWindow *main = assembly.windows().mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isVisible());
    main->activateWindow();
    // Qt matches a window's shortcuts against the active window, so without this the key presses
    // below could reach the window and still trigger nothing.
    QApplication::setActiveWindow(main);
    ASSERT_EQ(QApplication::activeWindow(), main);

    struct Case
    {
        Qt::Key key;
        MainSection section;
    };
    // The comma comes twice with E in between, so the settings are also reached from the layouts
    // and a chord that works only once is caught.
    const Case cases[] = {{Qt::Key_Comma, MainSection::settings}, {Qt::Key_E, MainSection::layouts},
        {Qt::Key_Comma, MainSection::settings}};
    for (const Case &c : cases) {
        QTest::keyClick(main, c.key, Qt::ControlModifier);
        p.scheduler.runPending();
        EXPECT_EQ(assembly.navigation().section(), c.section) << "main window, key " << c.key;
    }

    QMenu *menu = assembly.statusItem().menu();
    ASSERT_NE(menu, nullptr);
    // The order is turned round here: the loop above ended in the settings, so starting with the
    // comma would pass without the menu doing anything.
    for (const Case &c : {Case{Qt::Key_E, MainSection::layouts}, Case{Qt::Key_Comma, MainSection::settings}}) {
        // popup() returns at once, whereas exec() would block until the menu closed and the key
        // could not be sent. The chord must also close the menu, so it is opened again for each
        // case.
        menu->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 10000));
        QTest::keyClick(menu, c.key, Qt::ControlModifier);
        p.scheduler.runPending();
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(assembly.navigation().section(), c.section) << "status menu, key " << c.key;
    }
}

// Collects the chords of the whole menu bar and then closes two windows with one of them. Qt
// triggers neither action when a chord is ambiguous, so a duplicate would silently disable both
// items.
TEST(AppAssembly, TheWindowMenuClosesEveryOwnWindowAndNoTwoMenuItemsShareAChord)
{
    Program p(true);
    AppAssembly &assembly = p.make();
    p.launch();
    QMainWindow *main = assembly.windows().mainWindow();
    ASSERT_NE(main, nullptr);
    // Opened directly, so that a second own window is up whatever launching decided about the
    // tour.
    assembly.windows().showFirstRunTour();
    QWidget *tour = assembly.windows().tourWindow();
    ASSERT_NE(tour, nullptr);
    ASSERT_TRUE(tour->isVisible());

    QList<QKeySequence> chords;
    for (QAction *menu : main->menuBar()->actions()) {
        for (QAction *item : menu->menu()->actions()) {
            // Items without a chord are skipped, since from the second one on their empty
            // sequences would count as duplicates.
            if (item->shortcut().isEmpty())
                continue;
            EXPECT_FALSE(chords.contains(item->shortcut())) << item->text().toStdString();
            chords << item->shortcut();
        }
    }
    EXPECT_FALSE(chords.contains(QKeySequence(QStringLiteral("Ctrl+H"))));

    main->activateWindow();
    QApplication::setActiveWindow(main);
    ASSERT_EQ(QApplication::activeWindow(), main);
    QTest::keyClick(main, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    p.scheduler.runPending();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(tour->isVisible());
    assembly.delegate().applicationWillTerminate();
}

// Checks one complete drag and then the observer's state through losing trust, regaining it and
// shutting down.
TEST(AppAssembly, WindowDragsSnapWhileTheWindowManagerIsTrusted)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("The window manager went away mid-session — disabling input and re-prom"));
    Program p(true);
    AppAssembly &a = p.make();
    // With no gap and no margin the left half of the 1000 x 800 screen is exactly 0, 0, 500 x 800,
    // the frame expected after the release.
    a.preferences().setZoneGap(0);
    a.preferences().setScreenMargin(0);
    p.launch();
    EXPECT_TRUE(p.sim.dragObserver().isRunning());

    const QRectF opened(300, 300, 300, 200);
    const WindowRef window
        = p.sim.addWindow({.pid = 30, .appId = QStringLiteral("org.example.Editor"), .frame = opened});
    // Its title bar dragged against the left edge: the window manager moves it, then the release.
    p.sim.pointer().moveTo({400, 310});
    // The press is inside the window, 10 below its top edge at 300. The pointer then goes from
    // (400, 310) to (5, 400), which is 395 left and 90 down, and the frame is shifted by the same
    // amount to start at (-95, 390). It has to move before the release, since a snap belongs to a
    // drag that moved the window.
    p.sim.pointer().press(1);
    p.sim.pointer().moveTo({5, 400});
    p.sim.setUserFrame(window, opened.translated(-395, 90));
    p.sim.pointer().release(1);
    p.scheduler.advance(300ms);
    EXPECT_EQ(p.sim.window(window).frame, QRectF(0, 0, 500, 800));

    p.sim.stopWindowManager();
    p.scheduler.advance(5000ms);
    p.scheduler.runPending();
    EXPECT_FALSE(p.sim.dragObserver().isRunning()) << "no trust, no drag snapping";
    p.sim.startWindowManager();
    p.scheduler.advance(1500ms);
    p.scheduler.runPending();
    EXPECT_TRUE(p.sim.dragObserver().isRunning());
    a.delegate().applicationWillTerminate();
    EXPECT_FALSE(p.sim.dragObserver().isRunning());
}

// Covers both overlays in one run: a zone hot key for the ghost, then cycling and a desktop switch
// for the HUD. Each overlay check depends on the state that the steps before it left.
TEST(AppAssembly, SnapsPlayTheGhostAndLayoutChangesShowTheHUDInTheChosenLook)
{
    Program p(true);
    p.sim.setDesktopCount(2);
    AppAssembly &a = p.make();
    LayoutStore &store = a.layoutStore();
    const QString left = *a.displayManager().screens().first().displayUUID;
    const Layout one = layout(QStringLiteral("One"));
    const Layout two = layout(QStringLiteral("Two"));
    const Layout second = layout(QStringLiteral("Second desktop"));
    // The order counts for cycling: the profile assigns `One`, so the next layout is `Two`, and
    // `Second desktop` is reached by its binding alone.
    store.setLayouts({one, two, second});
    const DisplayProfile desk{QUuid::createUuid(), QStringLiteral("Desk"), {{left, one.id}}, std::nullopt};
    store.setProfiles({desk});
    store.setActiveProfileID(desk.id);
    store.setSpaceBinding(left, 2, second.id);
    a.preferences().setAppearance(AppearanceMode::dark);
    p.launch();
    ASSERT_TRUE(a.layoutHUD() && a.snapGhost());
    p.sim.addWindow(SimWindow{.pid = 7, .appId = QStringLiteral("Editor"), .frame = QRectF(100, 100, 300, 200)});
    p.scheduler.advance(200ms);

    // A hot-key snap: the mover reports the move and the ghost marks it.
    ASSERT_TRUE(p.hotkeys.press(*a.hotkeyBindings().hotkey(HotkeyAction::moveToZone(1))));
    p.scheduler.runPending();
    EXPECT_EQ(a.snapGhost()->inFlight().size(), 1u);

    // Cycling binds the next layout and announces it on the window's display, in the dark look
    // chosen before the panel existed.
    ASSERT_TRUE(p.hotkeys.press(*a.hotkeyBindings().hotkey(HotkeyAction::cycleLayout())));
    p.scheduler.runPending();
    LayoutHUDPanel *hud = a.layoutHUD()->panel(left);
    ASSERT_TRUE(hud);
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->card().layoutName(), QStringLiteral("Two"));
    EXPECT_TRUE(DS::isDark(hud->card().palette()));
    // The panel already exists by now, so this checks that a shown card is recoloured; the check
    // before covered a card that is created in the chosen look.
    a.preferences().setAppearance(AppearanceMode::light);
    p.scheduler.runPending();
    EXPECT_FALSE(DS::isDark(hud->card().palette()));

    // A desktop with a binding announces its layout.
    p.scheduler.advance(2s);
    EXPECT_FALSE(hud->isVisible());
    p.sim.switchDesktop(1);
    p.scheduler.runPending();
    p.scheduler.runPending();
    EXPECT_TRUE(hud->isVisible());
    EXPECT_EQ(hud->card().layoutName(), QStringLiteral("Second desktop"));

    a.delegate().applicationWillTerminate();
    // `a` and `store` refer into the assembly, so neither may be used after this.
    p.assembly.reset();
}
