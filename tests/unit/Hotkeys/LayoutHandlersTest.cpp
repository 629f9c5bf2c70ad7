/*
 * Drives the window and layout actions through simulated hotkey presses and checks what they leave
 * in the layout store, the HUD, the log and the simulated window frames. The fixtures first start
 * the actions and then fill the store with known layouts, so each test only adds windows and
 * presses. Layout tests look at bindings per display, tiling and gathering tests at the resulting
 * frames, and the zone cycling tests at which window has the focus. Actions that move windows may
 * need the scheduler to be advanced before the final frame can be read.
 */
#include "ActionFixture.h"

namespace {

// Gives the tests a library of three layouts with different zones: a single full zone, two columns
// and two rows. Their order in the store matters, since cycling walks the library in that order.
class LayoutActions : public ActionFixture
{
protected:
    Layout a = layout("A", {zone(0, 0, 1, 1)});
    Layout b = layout("B", {zone(0, 0, 0.5, 1), zone(0.5, 0, 0.5, 1)});
    Layout c = layout("C", {zone(0, 0, 1, 0.5), zone(0, 0.5, 1, 0.5)});

    void SetUp() override
    {
        ActionFixture::SetUp();
        start();
        store->setLayouts({a, b, c});
    }

    // The layout that applies to the first display right now. It dereferences the lookup without a
    // check, so it may be called only while the store has a layout for that display.
    QUuid bound() const { return store->layoutForDisplayUUID(uuid(0))->id; }
    QList<QString> hudNames() const
    {
        QList<QString> names;
        for (const auto &shown : hud.shown)
            names << shown.name;
        return names;
    }
};

} // namespace

// Starting from b, the first press binds c and the second wraps past the end of the library to a.
// The HUD is told about each new layout along with the screen it applies to.
TEST_F(LayoutActions, CycleFollowsTheLibraryOrderAndWraps)
{
    const WindowRef w = addWindow(QRectF(100, 100, 800, 600));
    store->bind(uuid(0), b.id);
    press(HotkeyAction::cycleLayout());
    EXPECT_EQ(bound(), c.id);
    press(HotkeyAction::cycleLayout());
    EXPECT_EQ(bound(), a.id);
    EXPECT_EQ(hudNames(), (QList<QString>{QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(hud.shown[0].screen, displays->screens()[0]);
    EXPECT_EQ(hud.shown[0].displayUUID, uuid(0));
    EXPECT_EQ(frame(w), QRectF(100, 100, 800, 600)) << "no window is moved";
    EXPECT_EQ(store->activeProfile()->bindings.size(), 1) << "recorded in the active profile";
}

TEST_F(LayoutActions, CycleWithAnEmptyLibraryDoesNothing)
{
    addWindow(QRectF(100, 100, 800, 600));
    store->setLayouts({});
    press(HotkeyAction::cycleLayout());
    EXPECT_TRUE(hud.shown.isEmpty());
}

// A layout bound to the current Space takes precedence over the display's own binding. Cycling
// steps on from the layout in force, which stays a, so both presses compute b. The press writes
// the display's binding, which is why the stored binding is b while the layout in force is still
// a.
TEST_F(LayoutActions, WhileASpaceDecidesTheLayoutEachPressBindsTheOneAfterIt)
{
    addWindow(QRectF(100, 100, 800, 600));
    store->setSpaceBinding(uuid(0), 1, a.id);
    store->setCurrentSpaceOrdinalForDisplay([](const QString &) { return std::optional<qint64>(1); });
    press(HotkeyAction::cycleLayout());
    press(HotkeyAction::cycleLayout());
    EXPECT_EQ(hudNames(), (QList<QString>{QStringLiteral("B"), QStringLiteral("B")}));
    EXPECT_EQ(bound(), a.id) << "the display keeps its Space's layout";
    EXPECT_EQ(store->bindings().first().layoutID, b.id);
}

// With no profile there is nowhere to record a binding, so the request for b does not stick. It
// still removes the live layout c, after which the first layout of the library applies, and the
// HUD announces b all the same.
TEST_F(LayoutActions, WithoutAnActiveProfileOnlyTheLiveLayoutIsDropped)
{
    addWindow(QRectF(100, 100, 800, 600));
    store->setProfiles({});
    store->setLiveLayout(c, uuid(0));
    press(HotkeyAction::switchToLayout(b.id));
    EXPECT_EQ(store->effectiveLayout(uuid(0))->id, a.id);
    EXPECT_EQ(hudNames(), QList<QString>{QStringLiteral("B")});
}

TEST_F(LayoutActions, SwitchBindsTheLayoutUnlessItWasDeleted)
{
    addWindow(QRectF(100, 100, 800, 600));
    press(HotkeyAction::switchToLayout(c.id));
    EXPECT_EQ(bound(), c.id);
    // A fresh random id matches no layout in the store. The press must leave the binding at c and
    // add nothing to the HUD's list.
    press(HotkeyAction::switchToLayout(QUuid::createUuid()));
    EXPECT_EQ(bound(), c.id);
    EXPECT_EQ(hudNames(), QList<QString>{QStringLiteral("C")});
}

TEST_F(LayoutActions, WithoutAHUDLayoutsStillChange)
{
    // Replaces the fixture's actions with ones that get a null HUD in the last argument. Both ways
    // of changing the layout must cope with that null.
    actions = std::make_unique<WindowActions>(
        *store, *displays, preferences, sim.windows(), Applications::Resolver(), sim.desktops(), scheduler, nullptr);
    addWindow(QRectF(100, 100, 800, 600));
    press(HotkeyAction::cycleLayout());
    press(HotkeyAction::switchToLayout(c.id));
    EXPECT_EQ(bound(), c.id);
    EXPECT_TRUE(hud.shown.isEmpty());
}

// Tiling.

TEST_F(LayoutActions, TilingSharesTheZonesInTilingOrder)
{
    // Windows are dealt out to the zones in turn once they are sorted by row and then from left to
    // right. Four windows and two zones give left, right, left, right, so the first and third
    // window end up sharing one frame.
    store->bind(uuid(0), b.id);
    // Added out of order: the tiling order, not the window order, decides.
    const WindowRef bottomRight = addWindow(QRectF(1000, 600, 400, 300), 104);
    const WindowRef topRight = addWindow(QRectF(1000, 0, 400, 300), 102);
    const WindowRef bottomLeft = addWindow(QRectF(0, 600, 400, 300), 103);
    const WindowRef topLeft = addWindow(QRectF(0, 0, 400, 300), 101);
    // Taken just before the press, so that the comparison below sees the tiling message alone.
    const LogCursor log;
    press(HotkeyAction::tileWindowsIntoLayout());
    const QRectF left(0, 0, 960, 1080);
    const QRectF right(960, 0, 960, 1080);
    EXPECT_EQ(frame(topLeft), left);
    EXPECT_EQ(frame(topRight), right);
    EXPECT_EQ(frame(bottomLeft), left);
    EXPECT_EQ(frame(bottomRight), right);
    EXPECT_EQ(
        log.messages(Log::hotkeyActions().category()), QStringList{QStringLiteral("Tiled 4 windows into 2 zones")});
}

TEST_F(ActionFixture, TilingRowsAreTopsWithinFiveHundredths)
{
    struct Case
    {
        double secondTop; // in points on a 1000-point-high display
        bool leftFirst;
    };
    // Tops count as one row while they differ by less than 0.05 of the display height. At 40 of
    // 1000 points (0.04) both windows share a row and the left one comes first, taking the zone at
    // x = 0. At 60 points (0.06) they form two rows, so the upper window comes first although it
    // stands further right.
    for (const Case &c : {Case{40, true}, Case{60, false}}) {
        SCOPED_TRACE(c.secondTop);
        sim.setScreens(
            {PlatformScreen{QStringLiteral("SIM-1"), QRectF(0, 0, 1920, 1000), QRectF(0, 0, 1920, 1000), true, {}}});
        startWith();
        bindLayouts({twoColumns()});
        const WindowRef upperRight = addWindow(QRectF(1000, 0, 400, 300), 101);
        const WindowRef lowerLeft = addWindow(QRectF(0, c.secondTop, 400, 300), 102);
        press(HotkeyAction::tileWindowsIntoLayout());
        EXPECT_EQ(frame(lowerLeft).x(), c.leftFirst ? 0 : 960);
        EXPECT_EQ(frame(upperRight).x(), c.leftFirst ? 960 : 0);
        // Both windows must go before the next case, or they would take part in its tiling and
        // shift the order.
        sim.closeWindow(upperRight);
        sim.closeWindow(lowerLeft);
    }
}

TEST_F(LayoutActions, TilingLeavesOtherDesktopsAndLayoutsWithoutZonesAlone)
{
    sim.setDesktopCount(2);
    store->bind(uuid(0), b.id);
    const WindowRef elsewhere = addWindow(QRectF(300, 300, 400, 300), 102);
    sim.setWindowDesktop(elsewhere, 1);
    const WindowRef here = addWindow(QRectF(1000, 0, 400, 300), 101);
    press(HotkeyAction::tileWindowsIntoLayout());
    // As the only window on the current desktop it gets the first zone, although it stood on the
    // right half. Had the other desktop's window been counted, it would have come into the deal as
    // well.
    EXPECT_EQ(frame(here), QRectF(0, 0, 960, 1080));
    EXPECT_EQ(sim.frameRequestCount(elsewhere), 0);

    // The tiling above left requests behind; without clearing them the check for no requests below
    // would fail.
    sim.clearFrameRequests();
    store->upsert(layout("Empty", {}));
    store->bind(uuid(0), store->layouts().last().id);
    const LogCursor log;
    press(HotkeyAction::tileWindowsIntoLayout());
    EXPECT_TRUE(sim.frameRequests().isEmpty());
    EXPECT_TRUE(log.messages(Log::hotkeyActions().category()).isEmpty());
}

// Gathering.

TEST_F(LayoutActions, GatheringBringsBackWhatLiesOnNoDisplay)
{
    struct Case
    {
        const char *name;
        QRectF frame;
        std::optional<QRectF> gathered;
    };
    // A window counts as lying on the display by its centre, and the edges are not treated alike:
    // the left and bottom edges belong to the display, the right and top edges do not. A frame at
    // x = 1820 with width 200 has its centre at 1920 and is gathered; one at x = -100 has it at 0
    // and stays. Gathered windows are centred, for 800x600 at (1920 - 800) / 2 = 560 and (1080 -
    // 600) / 2 = 240, after being cut down to the display's size if larger.
    const Case cases[] = {
        {"off to the right", QRectF(3000, 100, 800, 600), QRectF(560, 240, 800, 600)},
        {"larger than the display", QRectF(3000, 0, 2500, 1500), QRectF(0, 0, 1920, 1080)},
        {"centre on the right edge", QRectF(1820, 100, 200, 200), QRectF(860, 440, 200, 200)},
        {"centre on the top edge", QRectF(100, -100, 200, 200), QRectF(860, 440, 200, 200)},
        {"centre on the left edge", QRectF(-100, 100, 200, 200), std::nullopt},
        {"centre on the bottom edge", QRectF(100, 980, 200, 200), std::nullopt},
        {"on the display", QRectF(100, 100, 200, 200), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WindowRef w = addWindow(c.frame);
        const LogCursor log;
        EXPECT_EQ(actions->gatherOffScreenWindows(displays->screens()[0]), c.gathered ? 1 : 0);
        // The frame is read only after the simulated time has moved on, so that any delayed part
        // of the move is done.
        scheduler.advance(300ms);
        EXPECT_EQ(frame(w), c.gathered.value_or(c.frame));
        // The message is written even when the count is 0.
        EXPECT_EQ(log.messages(Log::hotkeyActions().category()),
            QStringList{
                QStringLiteral("Gathered %1 off-screen window(s) onto target display").arg(c.gathered ? 1 : 0)});
        sim.closeWindow(w);
    }
}

// All three windows lie far right of the 1920-point display, so their position alone would have
// them gathered. What keeps them out is being minimised, skipping the taskbar, or having no
// process id.
TEST_F(LayoutActions, GatheringSkipsMinimisedWindowsAndWindowsOfNoOrdinaryApplication)
{
    const WindowRef minimised = addWindow(QRectF(3000, 100, 800, 600), 101);
    sim.setMinimized(minimised, true);
    const WindowRef panel = sim.addWindow(
        {.pid = 102, .appId = QStringLiteral("Panel"), .frame = QRectF(3000, 100, 300, 40), .skipTaskbar = true});
    const WindowRef noProcess
        = sim.addWindow({.pid = 0, .appId = QStringLiteral("Remote"), .frame = QRectF(3000, 100, 300, 300)});
    EXPECT_EQ(actions->gatherOffScreenWindows(displays->screens()[0]), 0);
    EXPECT_TRUE(sim.frameRequests().isEmpty());
    (void)panel;
    (void)noProcess;
}

// Cycling the windows of a zone.

namespace {

// Sets up three windows whose centres all lie in the left zone, 0 to 960, so they are its
// occupants. The second zone starts at 0.6 * 1920 = 1152, which leaves a gap that the later tests
// use. The two Beta windows are added in the reverse of their title order, so a cycle by creation
// order would be noticed.
class CycleInZone : public ActionFixture
{
protected:
    WindowRef alpha, betaB, betaA;

    void SetUp() override
    {
        ActionFixture::SetUp();
        start();
        bindLayouts({layout("Split", {zone(0, 0, 0.5, 1), zone(0.6, 0, 0.4, 1)})});
        alpha = sim.addWindow({.pid = 101,
            .appId = QStringLiteral("Alpha"),
            .title = QStringLiteral("x"),
            .frame = QRectF(0, 0, 960, 1080)});
        betaB = sim.addWindow({.pid = 102,
            .appId = QStringLiteral("Beta"),
            .title = QStringLiteral("b"),
            .frame = QRectF(100, 100, 700, 800)});
        betaA = sim.addWindow({.pid = 102,
            .appId = QStringLiteral("Beta"),
            .title = QStringLiteral("a"),
            .frame = QRectF(50, 50, 800, 900)});
    }

    std::optional<WindowRef> focused() { return sim.windows().activeWindow(); }
};

} // namespace

TEST_F(CycleInZone, GoesByApplicationNameThenTitleAndWraps)
{
    // The window added last holds the focus, and the steps below count on it. The cycle is alpha,
    // betaA, betaB: right from betaB wraps to alpha, and left from alpha wraps back to betaB.
    ASSERT_EQ(focused(), betaA);
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(focused(), betaB);
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(focused(), alpha);
    press(HotkeyAction::cycleWindowsInZone(Direction::left));
    EXPECT_EQ(focused(), betaB);
    EXPECT_TRUE(sim.frameRequests().isEmpty()) << "nothing is moved";
}

TEST_F(CycleInZone, GoesByTheNamesTheActionsAreGiven)
{
    // Named by its WM_CLASS class, Gamma comes after both Beta windows; named "Ax", before them.
    appIds = [](const WindowInfo &w) {
        return Applications::Identity{
            w.wmClassClass, w.wmClassClass == QLatin1String("Gamma") ? QStringLiteral("Ax") : w.wmClassClass};
    };
    // Starts the actions again so that they pick up the resolver set above. The names now sort as
    // Alpha, Ax, Beta, which puts gamma between alpha and betaA.
    startWith();
    const WindowRef gamma = sim.addWindow({.pid = 103,
        .appId = QStringLiteral("Gamma"),
        .title = QStringLiteral("c"),
        .frame = QRectF(100, 100, 600, 600)});
    sim.activate(alpha);
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(focused(), gamma);
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(focused(), betaA);
}

// The window spans 672 to 1440, so it covers 288 points of each zone, while its centre at 1056
// falls in the gap from 960 to 1152. The overlap picks the zone to cycle in, but the centre
// decides who is an occupant. Since it has no place in the cycle itself, right enters at the first
// occupant and left at the last.
TEST_F(CycleInZone, AFocusedWindowOutsideTheOccupantsGoesToTheFirstOrTheLast)
{
    // Overlaps both zones equally, so the first is its zone, but its centre lies between them.
    const WindowRef between = addWindow(QRectF(672, 0, 768, 1080), 103);
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(focused(), alpha);
    sim.activate(between);
    press(HotkeyAction::cycleWindowsInZone(Direction::left));
    EXPECT_EQ(focused(), betaB);
}

TEST_F(CycleInZone, NothingHappensWithOneOccupantOrOutsideEveryZone)
{
    sim.closeWindow(betaA);
    sim.closeWindow(betaB);
    sim.activate(alpha);
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(focused(), alpha);

    // From 970 to 1070 the window touches neither zone, so there is no zone to cycle in and the
    // focus stays.
    const WindowRef outside = addWindow(QRectF(970, 100, 100, 100), 104); // in the gap between the zones
    press(HotkeyAction::cycleWindowsInZone(Direction::right));
    EXPECT_EQ(focused(), outside);
}

// The snap palette's pick.

TEST_F(ActionFixture, SnappingOntoARectangleOfAnotherDisplayMovesTheWindowThereAndCanBeRestored)
{
    // On the second display the margin of 5 leaves 1910 x 1070 points starting at (1925, 5). The
    // right half begins at 1925 + 955 = 2880 and is 955 wide; half the gap, 5, comes off its inner
    // edge, giving x = 2885 and width 950. The height is 535 less the same 5 at the bottom, so
    // 530.
    start({QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)});
    preferences.setScreenMargin(5);
    preferences.setZoneGap(10);
    const QRectF home(100, 100, 800, 600);
    const WindowRef w = addWindow(home);
    actions->snap(w, QRectF(0.5, 0, 0.5, 0.5), displays->screens()[1]);
    // The old frame has to be on record before the move has settled, because restoring depends on
    // it.
    EXPECT_EQ(actions->restorePoints().restoreRects().value(w), home);
    scheduler.advance(300ms);
    EXPECT_EQ(frame(w), QRectF(2885, 5, 950, 530));
    EXPECT_EQ(actions->restorePoints().lastManagedRects().value(w), QRectF(2885, 5, 950, 530));
    press(HotkeyAction::restoreLastPosition());
    EXPECT_EQ(frame(w), home);
}
