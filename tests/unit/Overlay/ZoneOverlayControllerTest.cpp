/*
 * Checks the overlay controller on two simulated displays: which display and zone a point picks,
 * what reaches each panel, and when a panel appears, fades or stays as it is. The fixture
 * registers the screens, gives each its layout and passes the controller a factory whose fake
 * surfaces record what they are told, so a test calls the controller and then reads the surface
 * for that display. Timed effects such as fades, preview timeouts and queued drawing are moved on
 * with scheduler.advance(). The last test runs real ZoneOverlayPanel widgets on simulated floating
 * panels, so that compositor changes can be mixed with a hide.
 */
#include "Overlay/ZoneOverlayController.h"
#include "Overlay/ZoneOverlayGeometry.h"
#include "Overlay/ZoneOverlayPanel.h"
#include "Platform/Sim/SimFloatingPanels.h"
#include "Settings/Preferences.h"
#include "support/FakeZoneOverlaySurface.h"
#include "support/SimDesktop.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

// The rectangle is given in fractions of the visible frame with y down, so (0.5, 0, 0.5, 1) is the
// right half. Each call makes a new id, so tests must compare with the id of a zone they kept, not
// with one rebuilt from the same rectangle.
Zone unnamedZone(double x, double y, double w, double h)
{
    return Zone{QUuid::createUuid(), QRectF(x, y, w, h), std::nullopt};
}

// List order is kept, and it matters: hit testing prefers the earlier of two overlapping zones.
Layout layoutOf(QList<Zone> zones)
{
    return Layout{QUuid::createUuid(), QStringLiteral("Test"), std::move(zones), false};
}

// Two 1000 x 500 displays side by side (window space); the left one has a 20-point bar on top.
// In screen space (y up) the left one's visible frame is (0, 0, 1000, 480).
class OverlayControllerTest : public ::testing::Test, protected SimDesktop
{
protected:
    // Non-owning pointers, keyed by display UUID; the controller receives the owning unique_ptr.
    // The size tells how many displays have been given a surface, which is how tests notice a
    // panel made too early.
    std::map<QString, FakeZoneOverlaySurface *> surfaces;
    std::unique_ptr<ZoneOverlayController> overlay;
    // The left display has columns and the right one has rows, so on the left only x decides
    // between the zones and on the right only y does. A mix-up of displays or axes therefore gives
    // a different zone.
    Layout left = layoutOf({unnamedZone(0, 0, 0.5, 1), unnamedZone(0.5, 0, 0.5, 1)});
    Layout right = layoutOf({unnamedZone(0, 0, 1, 0.5), unnamedZone(0, 0.5, 1, 0.5)});

    void SetUp() override
    {
        sim.addScreen(QRectF(0, 0, 1000, 500), QRectF(0, 20, 1000, 480), QStringLiteral("left"), {}, true);
        sim.addScreen(QRectF(1000, 0, 1000, 500), std::nullopt, QStringLiteral("right"));
        // The display manager has to exist before the layouts are stored, because uuid() looks the
        // displays up through it.
        displays = std::make_unique<DisplayManager>(sim.displays());
        store->setLiveLayout(left, uuid(0));
        store->setLiveLayout(right, uuid(1));
        overlay = std::make_unique<ZoneOverlayController>(
            *store, *displays, preferences, reducedMotion, scheduler, [this](const Screen &screen) {
                auto surface = std::make_unique<FakeZoneOverlaySurface>(scheduler);
                // The raw pointer is noted before the unique_ptr is returned, since afterwards the
                // controller holds the only other handle to the surface.
                surfaces[*screen.displayUUID] = surface.get();
                return surface;
            });
    }

    Screen screen(int i) const { return displays->screens().at(i); }
    QString uuid(int i) const { return *displays->currentScreens().at(i).displayUUID; }
    // Throws std::out_of_range when no surface has been made yet for that display, so call it only
    // after something that creates one, such as show() or preparePanels().
    FakeZoneOverlaySurface &surface(int i) { return *surfaces.at(uuid(i)); }
};

TEST_F(OverlayControllerTest, HitTestIsHalfOpenAndTheFirstOfOverlappingZonesWins)
{
    const QRectF vf(0, 0, 1000, 480); // screen space, y up
    const Zone a = unnamedZone(0, 0, 0.5, 1), b = unnamedZone(0.5, 0, 0.5, 1), over = unnamedZone(0.25, 0.25, 0.5, 0.5);
    // The overlapping zone sits between the other two, so it loses to a at (0.4, 0.5) and wins
    // over b at (0.6, 0.5). One layout thus shows that stored order decides, not size or position.
    const Layout layout = layoutOf({a, over, b});
    struct Case
    {
        QPointF point;
        std::optional<QUuid> hit;
        const char *why;
    };
    const Case cases[] = {
        {{100, 240}, a.id, "inside the first zone"},
        {{500, 10}, b.id, "an edge shared by two zones belongs to the zone right of it"},
        {{499.9, 10}, a.id, "just left of the shared edge"},
        {{400, 240}, a.id, "overlapping zones: the one stored first"},
        {{600, 240}, over.id, "overlap stored before the zone beneath"},
        {{100, 480}, std::nullopt, "the top edge of the visible frame lies outside it"},
        {{100, 0}, std::nullopt, "the bottom edge normalises to y = 1, outside every zone"},
        {{1000, 240}, std::nullopt, "the right edge of the visible frame"},
        {{-1, 240}, std::nullopt, "left of the frame"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZoneOverlayGeometry::hitZone(c.point, vf, layout), c.hit) << c.why;
}

TEST_F(OverlayControllerTest, ShowDrawsTheDisplayUnderThePointWithItsHoveredZone)
{
    // x = 700 of 1000 is 0.7, inside the second column.
    overlay->show(QPointF(700, 100));
    ASSERT_EQ(surfaces.size(), 1u);
    FakeZoneOverlaySurface &s = surface(0);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(s.fadeIns, 1);
    // The panel covers the whole display including the bar, while the zones are laid out in the
    // visible frame, which starts 20 points down inside the panel.
    EXPECT_EQ(s.frame, QRectF(0, 0, 1000, 500));
    EXPECT_EQ(s.content.hoveredZoneID, left.zones[1].id);
    EXPECT_EQ(s.content.visibleFrameInPanel, QRectF(0, 20, 1000, 480));
    EXPECT_EQ(s.content.entranceID, 1);

    // Over the bar: that display's overlay, nothing highlighted, and no zone answers.
    overlay->show(QPointF(100, 490));
    EXPECT_EQ(s.fadeIns, 1) << "a visible panel is only redrawn";
    EXPECT_EQ(s.content.hoveredZoneID, std::nullopt);
    EXPECT_EQ(overlay->zoneAtCursor(QPointF(100, 490)), std::nullopt);
    EXPECT_EQ(overlay->entranceID(), 1);

    // The query takes its display from the point, not from the overlay, which is still on the left
    // display. On the right display y = 400 of 500 normalises to 0.2, the upper row; y = 100 below
    // gives 0.8, the lower row.
    const auto found = overlay->zoneAtCursor(QPointF(1200, 400));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.id, right.zones[0].id);
    EXPECT_EQ(found->second.displayUUID, uuid(1));
    EXPECT_EQ(overlay->zoneIDAtCursor(QPointF(1200, 100)), right.zones[1].id);
}

// What show() will draw is drawn ahead on the hidden panel of the display under the point: the
// same zones and hover, the entrance still the show's own. Nothing shows and nothing of the
// controller's state changes; a panel that shows already is left alone.
TEST_F(OverlayControllerTest, PreparingAShowDrawsItsContentAheadAndShowsNothing)
{
    overlay->prepareShow(QPointF(700, 100));
    ASSERT_EQ(surfaces.size(), 1u);
    FakeZoneOverlaySurface &s = surface(0);
    EXPECT_EQ(s.drawsAhead, 1);
    EXPECT_FALSE(s.visible);
    EXPECT_EQ(s.fadeIns, 0);
    EXPECT_FALSE(overlay->activeScreen());
    EXPECT_FALSE(overlay->hoveredZoneID());
    EXPECT_EQ(s.content.zones, left.zones);
    EXPECT_EQ(s.content.hoveredZoneID, left.zones[1].id);
    EXPECT_EQ(s.content.entranceID, 0);
    // A copy, because the show that follows overwrites the surface's content.
    const ZoneOverlayContent prepared = s.content;

    overlay->show(QPointF(700, 100));
    ZoneOverlayContent shown = s.content;
    EXPECT_EQ(shown.entranceID, 1) << "the show begins the entrance";
    // The entrance number is the one field expected to differ, so it is evened out and a single
    // comparison then covers all the others.
    shown.entranceID = prepared.entranceID;
    EXPECT_EQ(shown, prepared) << "the show draws what was drawn ahead";

    overlay->prepareShow(QPointF(700, 100));
    overlay->prepareShow(QPointF(1200, 100)); // while another display shows
    EXPECT_EQ(s.drawsAhead, 1);
    EXPECT_EQ(surfaces.size(), 1u);
    overlay->hide();
    // Lets the fade-out end; only then is the panel hidden again and open to being drawn ahead.
    scheduler.advance(1s);
    overlay->prepareShow(QPointF(100, 490)); // over no zone: drawn with none hovered
    EXPECT_EQ(s.drawsAhead, 2);
    EXPECT_EQ(s.content.hoveredZoneID, std::nullopt);
    overlay->prepareShow(QPointF(5000, 100)); // off every display
    EXPECT_EQ(s.drawsAhead, 2);
}

// Drawn ahead at an idle moment: each display's hidden panel gets its own layout with nothing
// hovered, in every look a show may want; the show that follows draws the same zones. Nothing
// shows, the controller stays idle, and a panel that shows is left as it is.
TEST_F(OverlayControllerTest, DrawingPanelsAheadGivesEachHiddenPanelItsLayoutAndShowsNothing)
{
    overlay->drawPanelsAhead();
    // The call itself draws only the first piece; advancing the scheduler runs the turns that
    // reach the second display.
    scheduler.advance(1s);
    ASSERT_EQ(surfaces.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        FakeZoneOverlaySurface &s = surface(i);
        EXPECT_EQ(s.drawsAheadForAnyZone, 1);
        EXPECT_FALSE(s.visible);
        EXPECT_EQ(s.fadeIns, 0);
        EXPECT_EQ(s.content.zones, (i == 0 ? left : right).zones);
        EXPECT_EQ(s.content.hoveredZoneID, std::nullopt);
        EXPECT_EQ(s.frame, QRectF(1000 * i, 0, 1000, 500));
    }
    EXPECT_FALSE(overlay->activeScreen());
    EXPECT_EQ(overlay->entranceID(), 0);

    overlay->show(QPointF(700, 100));
    ZoneOverlayContent shown = surface(0).content;
    EXPECT_EQ(shown.hoveredZoneID, left.zones[1].id);
    EXPECT_EQ(shown.zones, left.zones);
    overlay->drawPanelsAhead();
    scheduler.advance(1s);
    EXPECT_EQ(surface(0).content, shown) << "a shown panel is not drawn over";
    EXPECT_EQ(surface(0).drawsAheadForAnyZone, 1);
    // The second round passes over the shown left panel, yet still reaches the hidden right one.
    EXPECT_EQ(surface(1).drawsAheadForAnyZone, 2);
}

// Drawing ahead does one piece and leaves the rest to later turns of the main loop, display after
// display; a panel that shows before its turn is not drawn over.
TEST_F(OverlayControllerTest, DrawingPanelsAheadTakesOnePieceATurn)
{
    // Creates both surfaces without drawing on them, so that the number of pieces can be set
    // before the first round starts.
    overlay->preparePanels();
    ASSERT_EQ(surfaces.size(), 2u);
    for (int i = 0; i < 2; ++i)
        surface(i).piecesAhead = 3;
    overlay->drawPanelsAhead();
    EXPECT_EQ(surface(0).drawsAheadForAnyZone, 1);
    EXPECT_EQ(surface(1).drawsAheadForAnyZone, 0);
    // Six pieces in all, three for each display. One was drawn inside the call, and the other five
    // run here without the clock moving, so each turn is queued with no delay.
    scheduler.advance(0ms);
    EXPECT_EQ(surface(0).drawsAheadForAnyZone, 3);
    EXPECT_EQ(surface(1).drawsAheadForAnyZone, 3);

    overlay->drawPanelsAhead();
    // The right display's turn is still queued when its panel shows. Its count must stay at the 3
    // reached in the first round.
    overlay->show(QPointF(1700, 100));
    scheduler.advance(1s);
    EXPECT_EQ(surface(1).drawsAheadForAnyZone, 3) << "a shown panel is not drawn over";
}

TEST_F(OverlayControllerTest, ShowOffEveryDisplayHidesAndTheQueriesAnswerNone)
{
    overlay->show(QPointF(100, 100));
    overlay->show(QPointF(5000, 100));
    EXPECT_FALSE(overlay->activeScreen());
    // The controller lets go of the screen at once, but the panel is still fading; it counts as
    // hidden only when the fade has run out.
    scheduler.advance(200ms);
    EXPECT_FALSE(surface(0).visible);
    EXPECT_EQ(overlay->zoneAtCursor(QPointF(5000, 100)), std::nullopt);
    // With a zone selected, the empty answer below can come only from the point being off every
    // display, not from an empty selection.
    overlay->selectedZoneIDs = {left.zones[0].id};
    EXPECT_EQ(overlay->unionRectForSelection(QPointF(5000, 100)), std::nullopt);
    EXPECT_FALSE(overlay->updateHover(QPointF(100, 100))) << "hidden: nothing to follow";
}

TEST_F(OverlayControllerTest, HoverRedrawsOnlyWhenTheZoneChanges)
{
    overlay->show(QPointF(100, 100));
    FakeZoneOverlaySurface &s = surface(0);
    // Counted from here, since the show has already drawn the panel.
    const int redraws = s.redraws;
    EXPECT_FALSE(overlay->updateHover(QPointF(200, 300)));
    EXPECT_EQ(s.redraws, redraws) << "within one zone";
    // The return value does not report a change of zone: it is false here although the hover moves
    // to the second column, and true when the pointer crosses to another display.
    EXPECT_FALSE(overlay->updateHover(QPointF(600, 300)));
    EXPECT_EQ(s.redraws, redraws + 1);
    EXPECT_EQ(s.content.hoveredZoneID, left.zones[1].id);
    // The layout shown is kept: a change in the store shows at the next show, not mid-snap.
    store->setLiveLayout(layoutOf({unnamedZone(0, 0, 1, 1)}), uuid(0));
    // The newly stored layout is one zone over the whole display with an id of its own, so finding
    // the first column's id proves that the old layout is still in use.
    overlay->updateHover(QPointF(100, 300));
    EXPECT_EQ(s.content.hoveredZoneID, left.zones[0].id);
}

TEST_F(OverlayControllerTest, CrossingToAnotherDisplayMovesTheOverlayAndEmptiesTheSelection)
{
    overlay->show(QPointF(100, 100));
    overlay->selectedZoneIDs = {left.zones[0].id, left.zones[1].id};
    EXPECT_TRUE(overlay->updateHover(QPointF(1500, 400)));
    EXPECT_TRUE(overlay->selectedZoneIDs.isEmpty());
    EXPECT_EQ(overlay->activeScreen()->displayUUID, uuid(1));
    // During a crossing two panels are on screen at once, the old one fading out while the new one
    // is already visible.
    EXPECT_TRUE(surface(0).isFadingOut());
    EXPECT_TRUE(surface(1).visible);
    EXPECT_EQ(surface(1).content.hoveredZoneID, right.zones[0].id);
    scheduler.advance(200ms);
    EXPECT_FALSE(surface(0).visible);
    EXPECT_TRUE(surface(1).visible);
}

TEST_F(OverlayControllerTest, UnionOfTheSelectionCountsOnlyTheDisplayUnderThePoint)
{
    overlay->show(QPointF(100, 100));
    EXPECT_EQ(overlay->unionRectForSelection(QPointF(100, 100)), std::nullopt) << "nothing selected";
    // The extra id belongs to no zone and must be ignored. The two columns, 0 to 0.5 and 0.5 to 1,
    // join to the full unit rectangle.
    overlay->selectedZoneIDs = {left.zones[0].id, left.zones[1].id, QUuid::createUuid()};
    const auto u = overlay->unionRectForSelection(QPointF(100, 100));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->first, QRectF(0, 0, 1, 1));
    EXPECT_EQ(u->second.displayUUID, uuid(0));
    EXPECT_EQ(overlay->unionRectForSelection(QPointF(1500, 100)), std::nullopt)
        << "none of the right display's zones is selected";
    overlay->selectedZoneIDs = {left.zones[1].id};
    EXPECT_EQ(overlay->unionRectForSelection(QPointF(100, 100))->first, QRectF(0.5, 0, 0.5, 1));
}

TEST_F(OverlayControllerTest, FractionHintIsOneHoveredZoneOnThatDisplay)
{
    // Selected beforehand so that the hint has something to empty; the check further down would
    // otherwise pass without any clearing.
    overlay->selectedZoneIDs = {left.zones[0].id};
    overlay->showFractionHint(QRectF(0, 0, 0.5, 1), screen(1));
    FakeZoneOverlaySurface &s = surface(1);
    ASSERT_EQ(s.content.zones.size(), 1);
    EXPECT_EQ(s.content.zones[0].rect, QRectF(0, 0, 0.5, 1));
    EXPECT_EQ(s.content.hoveredZoneID, s.content.zones[0].id);
    EXPECT_TRUE(overlay->selectedZoneIDs.isEmpty());
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(overlay->activeLayout()->name, QString());
}

TEST_F(OverlayControllerTest, PreviewHidesByItselfAndASecondPreviewRestartsTheTime)
{
    // The layout stored for the right display is previewed on the left one: a preview draws what
    // it is given, not what the store holds for that display.
    overlay->previewLayout(right, screen(0), 1.6);
    EXPECT_EQ(surface(0).content.zones, right.zones);
    scheduler.advance(1000ms);
    overlay->previewLayout(left, screen(0), 1.6);
    // The first preview would end at 1.6 s and the second, begun at 1.0 s, at 2.6 s. The clock now
    // reads 2.0 s, so the overlay must still be up; at 2.7 s it is gone, and by 2.9 s the panel
    // has faded.
    scheduler.advance(1000ms);
    EXPECT_TRUE(overlay->activeScreen()) << "the second preview counts from its own call";
    scheduler.advance(700ms);
    EXPECT_FALSE(overlay->activeScreen());
    scheduler.advance(200ms);
    EXPECT_FALSE(surface(0).visible);
}

// A layout previewed from the main window must not hide the overlay of a snap that starts
// before the preview's time is up.
TEST_F(OverlayControllerTest, AnyOtherShowCancelsThePreviewsHide)
{
    const std::function<void()> shows[] = {
        [this] { overlay->show(QPointF(100, 100)); },
        [this] { overlay->showFractionHint(QRectF(0, 0, 1, 1), screen(0)); },
    };
    for (const auto &showAgain : shows) {
        overlay->previewLayout(right, screen(0), 1.6);
        scheduler.advance(500ms);
        showAgain();
        // Set after the show, because showFractionHint() empties the selection. Its size is
        // checked again once the preview's time is past.
        overlay->selectedZoneIDs = {left.zones[0].id};
        EXPECT_FALSE(overlay->isPreviewHidePending());
        // The preview had 1.1 s left when the other show came, so 2 s runs well beyond the moment
        // its hide would have fired.
        scheduler.advance(2000ms);
        EXPECT_TRUE(overlay->activeScreen());
        EXPECT_TRUE(surface(0).visible);
        EXPECT_EQ(overlay->selectedZoneIDs.size(), 1);
        // Brings the panel back to hidden, so the next way of showing starts from the same state.
        overlay->hide();
        scheduler.advance(200ms);
    }
}

// Re-pressing the modifier, or crossing back within the fade, must not lose the overlay.
TEST_F(OverlayControllerTest, AShowDuringTheFadeOutKeepsThePanel)
{
    overlay->show(QPointF(100, 100));
    FakeZoneOverlaySurface &s = surface(0);
    overlay->hide();
    EXPECT_TRUE(s.isFadingOut());
    scheduler.advance(50ms);
    overlay->show(QPointF(100, 100));
    EXPECT_FALSE(s.isFadingOut());
    EXPECT_EQ(s.alpha, 1);
    // Longer than the whole fade-out, so a hide left over from the interrupted fade would have
    // taken the panel away by now.
    scheduler.advance(500ms);
    EXPECT_TRUE(s.visible);
    EXPECT_EQ(overlay->entranceID(), 1) << "the panel never went away: no entrance";

    // The same through a crossing back: left → right → left within the fade.
    overlay->updateHover(QPointF(1500, 100));
    overlay->updateHover(QPointF(100, 100));
    scheduler.advance(500ms);
    EXPECT_TRUE(s.visible);
    EXPECT_FALSE(surface(1).visible);
}

TEST_F(OverlayControllerTest, AppearanceReachesPanelsMadeLaterAndPreparedOnes)
{
    QPalette dark;
    dark.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    // No panel exists yet. The controller has to remember the palette and hand it to each panel it
    // creates later.
    overlay->applyAppearance(dark);
    overlay->preparePanels();
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surface(0).prepares, 1);
    EXPECT_FALSE(surface(0).visible);
    ASSERT_TRUE(surface(1).appearance);
    EXPECT_EQ(surface(1).appearance->color(QPalette::Highlight), QColor(0x0A, 0x84, 0xFF));
    // An empty value removes the palette again, this time from panels that already exist.
    overlay->applyAppearance(std::nullopt);
    EXPECT_FALSE(surface(0).appearance);
}

TEST_F(OverlayControllerTest, ContentFollowsThePreferences)
{
    preferences.setShowZoneNumbers(false);
    preferences.setOverlayOpacity(0.5);
    preferences.setZoneGap(20);
    preferences.setScreenMargin(10);
    preferences.setAnimateSnaps(false);
    preferences.setUseCustomAccent(true);
    preferences.setCustomAccent(QColor(255, 0, 0));
    overlay->show(QPointF(100, 100));
    const ZoneOverlayContent &c = surface(0).content;
    EXPECT_FALSE(c.showNumbers);
    EXPECT_EQ(c.opacity, 0.5);
    EXPECT_EQ(c.zoneGap, 20);
    EXPECT_EQ(c.screenMargin, 10);
    EXPECT_FALSE(c.motion);
    EXPECT_EQ(c.accent, QColor(255, 0, 0));
    preferences.setUseCustomAccent(false);
    // Redraws the shown panel from the current preferences without a new show. The custom colour
    // is still stored, but with its switch off the content carries no accent.
    overlay->refreshActivePanel();
    EXPECT_EQ(surface(0).content.accent, std::nullopt);

    // Snap animations on, but the desktop asks for less motion: still none.
    preferences.setAnimateSnaps(true);
    overlay->refreshActivePanel();
    EXPECT_TRUE(surface(0).content.motion);
    reducedMotion.reduced = true;
    overlay->refreshActivePanel();
    EXPECT_FALSE(surface(0).content.motion);
}

} // namespace

// The compositor may go and come back before, during or after the fade-out of a hide, and the
// key that ends a hold may reach the program only after both changes. Whatever the order, the
// panel ends hidden once the controller hid it, stays hidden through later changes, and the next
// show still shows it.
TEST_F(OverlayControllerTest, CompositorChangesInAnyOrderWithAHideLeaveThePanelHidden)
{
    // Every case holds exactly one Hide, with the compositor changes placed around it; the show
    // that comes first is common to them all.
    enum class Step { Hide, Gone, Back, Tick };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"hide, then the compositor goes mid-fade", {Step::Hide, Step::Gone}},
        {"the compositor goes, then the hide", {Step::Gone, Step::Hide}},
        {"the compositor goes and comes back before the hide", {Step::Gone, Step::Back, Step::Hide}},
        {"the compositor goes, the hide, the compositor comes back", {Step::Gone, Step::Hide, Step::Back}},
        {"hide, the compositor goes and comes back mid-fade", {Step::Hide, Step::Gone, Step::Back}},
        {"hide, a step of the fade, then both changes", {Step::Hide, Step::Tick, Step::Gone, Step::Tick, Step::Back}},
        {"both changes between steps of the fade-in, then the hide",
            {Step::Tick, Step::Gone, Step::Tick, Step::Back, Step::Tick, Step::Hide}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the controller, so it is destroyed after it: the panels the controller
        // owns keep a reference to this object.
        SimFloatingPanels panels;
        panels.setCompositorRunning(true);
        std::map<QString, ZoneOverlayPanel *> made;
        ZoneOverlayController controller(
            *store, *displays, preferences, reducedMotion, scheduler, [&](const Screen &screen) {
                auto panel = std::make_unique<ZoneOverlayPanel>(panels, scheduler);
                made[*screen.displayUUID] = panel.get();
                return panel;
            });
        controller.show(QPointF(100, 100));
        ZoneOverlayPanel &panel = *made.at(uuid(0));
        // The qualified call asks QWidget itself whether the widget is shown, whatever
        // ZoneOverlayPanel may declare under the same name.
        ASSERT_TRUE(panel.QWidget::isVisible());
        for (Step step : c.steps) {
            switch (step) {
            case Step::Hide: controller.hide(); break;
            case Step::Gone: panels.setCompositorRunning(false); break;
            case Step::Back: panels.setCompositorRunning(true); break;
            // A case has at most three of these, 96 ms in all, so the long wait comes only after
            // its last step.
            case Step::Tick: scheduler.advance(32ms); break;
            }
        }
        scheduler.advance(500ms);
        EXPECT_FALSE(panel.QWidget::isVisible());
        EXPECT_TRUE(panels.stack().isEmpty());
        // Some cases end with the compositor running and others without it. This sequence makes it
        // both come and go at least once from either state, and each change gets time for a late
        // effect to appear.
        for (bool running : {false, true, false}) {
            panels.setCompositorRunning(running);
            scheduler.advance(500ms);
            EXPECT_FALSE(panel.QWidget::isVisible()) << "after the compositor " << (running ? "came" : "went");
        }
        EXPECT_FALSE(panel.isFadingOut());

        // The loop above ended with the compositor off, so this show happens without one and must
        // still reach full opacity.
        controller.show(QPointF(100, 100));
        scheduler.advance(500ms);
        EXPECT_TRUE(panel.QWidget::isVisible());
        EXPECT_DOUBLE_EQ(panel.windowOpacity(), 1.0);
        // Each round ends hidden, with its fade finished, before its controller and panels are
        // destroyed.
        controller.hide();
        scheduler.advance(500ms);
    }
}
