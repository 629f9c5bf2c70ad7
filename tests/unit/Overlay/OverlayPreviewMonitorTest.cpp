/*
 * Feeds simulated modifier, button and motion events to the preview monitor and checks when the
 * zone overlay appears and goes. Holding the snap modifier alone makes the monitor schedule a
 * show; once the delay has run out on the simulated clock, the overlay controller shows on the
 * display under the pointer. Letting go, adding a modifier or pressing the left or right button
 * ends it. The fixture starts the monitor with the pointer on the left display, and the tests read
 * the outcome mainly from the controller's active screen.
 */
#include "Overlay/OverlayPreviewMonitor.h"
#include "Overlay/ZoneOverlayController.h"
#include "Settings/Preferences.h"
#include "support/FakeZoneOverlaySurface.h"
#include "support/SimDesktop.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t shift = PointerMonitor::shiftFlag;
constexpr std::uint64_t command = PointerMonitor::commandFlag;
constexpr std::uint64_t capsLock = 0x10000;

// Two 1000 x 500 displays side by side, shift the snap modifier, a 0.5 s hold.
class PreviewMonitorTest : public ::testing::Test, protected SimDesktop
{
protected:
    // Borrowed pointers, keyed by display UUID. The overlay controller is given ownership, so an
    // entry is good only while the controller keeps that surface.
    std::map<QString, FakeZoneOverlaySurface *> surfaces;
    // Members are destroyed in reverse order, so the monitor goes before the overlay it was given,
    // and the overlay before the map its factory writes to.
    std::unique_ptr<ZoneOverlayController> overlay;
    std::unique_ptr<OverlayPreviewMonitor> monitor;

    void SetUp() override
    {
        sim.addScreen(QRectF(0, 0, 1000, 500), std::nullopt, QStringLiteral("left"), {}, true);
        sim.addScreen(QRectF(1000, 0, 1000, 500), std::nullopt, QStringLiteral("right"));
        // Both screens are already added, so index 0 is the left display and index 1 the right one
        // in uuid().
        displays = std::make_unique<DisplayManager>(sim.displays());
        overlay = std::make_unique<ZoneOverlayController>(
            *store, *displays, preferences, reducedMotion, scheduler, [this](const Screen &screen) {
                // The raw pointer is noted before ownership moves to the caller; after the return
                // the local pointer is empty.
                auto surface = std::make_unique<FakeZoneOverlaySurface>(scheduler);
                surfaces[*screen.displayUUID] = surface.get();
                return surface;
            });
        preferences.setHoldToPreviewEnabled(true);
        preferences.setHoldToPreviewDelay(0.5);
        preferences.setSnapModifier(SnapModifier::shift);
        monitor = std::make_unique<OverlayPreviewMonitor>(*overlay, preferences, sim.pointer(), sim.displays(), scheduler);
        monitor->start();
        // Inside the left display, so previews come up on uuid(0) until a test moves the pointer.
        sim.pointer().moveTo(QPointF(300, 200));
    }

    bool shown() const { return overlay->activeScreen().has_value(); }
    std::optional<QString> shownOn() const
    {
        // Empty when nothing is shown, so comparing it with a UUID simply fails.
        return overlay->activeScreen() ? overlay->activeScreen()->displayUUID : std::nullopt;
    }
    QString uuid(int i) const { return *displays->currentScreens().at(i).displayUUID; }
    // Holds the modifiers and lets the hold run out.
    void holdAndWait(std::uint64_t flags)
    {
        sim.pointer().setModifiers(flags);
        // Exactly the delay set in SetUp, so a show that was armed has just happened when this
        // returns.
        scheduler.advance(500ms);
    }
};

TEST_F(PreviewMonitorTest, HoldingTheSnapModifierAloneShowsAfterTheDelayAndReleasingHides)
{
    sim.pointer().setModifiers(shift);
    EXPECT_TRUE(monitor->isShowPending());
    // The delay is spent drawing what the show will bring.
    ASSERT_EQ(surfaces.count(uuid(0)), 1u);
    // The surface is made and drawn once as soon as the hold begins, yet stays invisible until the
    // delay is over.
    EXPECT_EQ(surfaces.at(uuid(0))->drawsAhead, 1);
    EXPECT_FALSE(surfaces.at(uuid(0))->visible);
    scheduler.advance(499ms);
    EXPECT_FALSE(shown());
    scheduler.advance(1ms);
    ASSERT_TRUE(shown());
    EXPECT_EQ(shownOn(), uuid(0));
    EXPECT_TRUE(sim.pointer().isFollowingMotion()) << "the overlay follows the pointer";

    // The clock is not advanced here: letting go must hide the overlay within the event itself.
    sim.pointer().setModifiers(0);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(sim.pointer().isFollowingMotion()) << "an idle pointer costs nothing";
}

TEST_F(PreviewMonitorTest, TheDelayIsNeverShorterThanATenthOfASecond)
{
    // Zero, too small and negative values all end up as 100 ms: nothing at 99, shown at 100. Each
    // round ends with a release, so the next begins with the overlay hidden.
    for (double delay : {0.0, 0.05, -3.0}) {
        preferences.setHoldToPreviewDelay(delay);
        sim.pointer().setModifiers(shift);
        scheduler.advance(99ms);
        EXPECT_FALSE(shown()) << delay;
        scheduler.advance(1ms);
        EXPECT_TRUE(shown()) << delay;
        sim.pointer().setModifiers(0);
    }
}

TEST_F(PreviewMonitorTest, OnlyTheSnapModifierAloneArmsCapsLockAside)
{
    struct Case
    {
        std::uint64_t flags;
        bool shows;
        const char *why;
    };
    const Case cases[] = {
        {shift | command, false, "a second modifier"},
        {shift | PointerMonitor::controlFlag, false, "a second modifier"},
        {shift | capsLock, true, "Caps Lock does not count"},
        {shift | 0x100, true, "bits outside the five modifiers do not count"},
        {command, false, "another modifier alone"},
    };
    for (const Case &c : cases) {
        holdAndWait(c.flags);
        EXPECT_EQ(shown(), c.shows) << c.why;
        // Everything is let go between cases, so each hold starts from no modifiers.
        sim.pointer().setModifiers(0);
        scheduler.advance(200ms);
    }
}

TEST_F(PreviewMonitorTest, ASecondModifierWhileShowingHides)
{
    holdAndWait(shift);
    ASSERT_TRUE(shown());
    sim.pointer().setModifiers(shift | command);
    EXPECT_FALSE(shown());
    // Shift is still down at this point, but the overlay must not be armed again while the second
    // modifier is held.
    EXPECT_FALSE(monitor->isShowPending());
}

TEST_F(PreviewMonitorTest, ReleasingBeforeTheDelayCancelsAndPressingAgainStartsAFullDelay)
{
    sim.pointer().setModifiers(shift);
    scheduler.advance(400ms);
    sim.pointer().setModifiers(0);
    // Pressed again at the same instant. If the first 400 ms counted, the overlay would be up
    // after 100 ms of this hold; it must stay away at 400 and come at 500.
    sim.pointer().setModifiers(shift);
    scheduler.advance(400ms);
    EXPECT_FALSE(shown());
    scheduler.advance(100ms);
    EXPECT_TRUE(shown());
}

TEST_F(PreviewMonitorTest, ButtonsKeepThePreviewAwayAndTearItDown)
{
    // Held with the left button down (a drag): never armed; the drag monitor owns the overlay.
    sim.pointer().press(1);
    holdAndWait(shift);
    EXPECT_FALSE(shown());
    // Shift goes up before the button, so the release of the button finds no modifier held.
    sim.pointer().setModifiers(0);
    sim.pointer().release(1);

    // A click or a right click while it shows hides it at the press.
    for (int button : {1, 3}) {
        holdAndWait(shift);
        ASSERT_TRUE(shown());
        sim.pointer().press(button);
        EXPECT_FALSE(shown()) << button;
        sim.pointer().release(button);
        // The press hid the overlay while shift was still down; letting shift go makes the next
        // round a new hold.
        sim.pointer().setModifiers(0);
    }

    // A left release cancels a show still waiting.
    sim.pointer().setModifiers(shift);
    sim.pointer().release(1);
    // Longer than the 500 ms delay, so only a cancelled show explains that nothing appears.
    scheduler.advance(600ms);
    EXPECT_FALSE(shown());
}

TEST_F(PreviewMonitorTest, TheOverlayFollowsThePointerAcrossDisplays)
{
    holdAndWait(shift);
    ASSERT_EQ(shownOn(), uuid(0));
    // x = 1500 lies in the second display, which covers 1000 to 2000. The overlay changes display
    // during the motion, with no new delay.
    sim.pointer().moveTo(QPointF(1500, 200));
    EXPECT_EQ(shownOn(), uuid(1));
    // Dragging (motion with the left button down) tears it down.
    sim.pointer().press(2);
    sim.pointer().moveTo(QPointF(1600, 200));
    EXPECT_TRUE(shown()) << "the middle button is no drag";
    sim.pointer().release(2);
}

TEST_F(PreviewMonitorTest, TheFeatureOffOrNoSnapModifierNeverArms)
{
    preferences.setSnapModifier(SnapModifier::none);
    // With no snap modifier chosen, having no keys down must not count as holding it.
    holdAndWait(0);
    holdAndWait(shift);
    EXPECT_FALSE(shown());

    preferences.setSnapModifier(SnapModifier::shift);
    // Shift is still down from the hold above, so it is let go first to make the next press a real
    // change.
    sim.pointer().setModifiers(0);
    holdAndWait(shift);
    ASSERT_TRUE(shown());
    // Turned off while showing: gone at the next event.
    preferences.setHoldToPreviewEnabled(false);
    // The overlay is still up because the setting alone does not reach it; the small move below,
    // on the same display, is the event that takes it down.
    EXPECT_TRUE(shown());
    sim.pointer().moveTo(QPointF(310, 200));
    EXPECT_FALSE(shown());
}

TEST_F(PreviewMonitorTest, StopTearsDownAndHearsNothingMore)
{
    holdAndWait(shift);
    ASSERT_TRUE(shown());
    monitor->stop();
    EXPECT_FALSE(shown());
    sim.pointer().setModifiers(0);
    holdAndWait(shift);
    EXPECT_FALSE(shown());
    monitor->start();
    // Shift was pressed while the monitor was stopped and is still down, so it is released first
    // and the restarted monitor sees a whole new hold.
    sim.pointer().setModifiers(0);
    holdAndWait(shift);
    EXPECT_TRUE(shown());
}

} // namespace
