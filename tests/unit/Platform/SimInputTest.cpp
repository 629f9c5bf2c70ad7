/*
 * Drives the simulated pointer monitor and panel stack directly and checks that they report as
 * their interfaces promise. Both are reached through SimPlatform, and the backend must hand out
 * the very same objects, so what a test does to them is what code using the backend sees. Signals
 * are counted with spies as soon as each call returns.
 */
#include "Platform/Platform.h"
#include "Platform/Sim/SimPlatform.h"

#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

TEST(SimPointerMonitor, ReportsLikeTheDesktopOnlyWhileRunningAndMotionOnlyWhenFollowed)
{
    FakeScheduler scheduler;
    SimPlatform sim(scheduler);
    SimPointerMonitor &pointer = sim.pointer();
    ASSERT_EQ(sim.backend().pointer, &pointer);
    QSignalSpy pressed(&pointer, &PointerMonitor::buttonPressed);
    QSignalSpy released(&pointer, &PointerMonitor::buttonReleased);
    QSignalSpy moved(&pointer, &PointerMonitor::pointerMoved);
    QSignalSpy modifiers(&pointer, &PointerMonitor::modifiersChanged);

    // Before start() the calls change the state but emit nothing.
    pointer.press(1);
    pointer.moveTo({10, 10});
    pointer.release(1);
    pointer.setModifiers(PointerMonitor::shiftFlag);
    EXPECT_EQ(pressed.size() + released.size() + moved.size() + modifiers.size(), 0) << "stopped";
    EXPECT_EQ(pointer.state().modifierFlags, PointerMonitor::shiftFlag) << "the state is readable all the same";

    ASSERT_TRUE(pointer.start());
    pointer.moveTo({20, 20});
    EXPECT_EQ(moved.size(), 0) << "no button down, motion not wanted";
    pointer.press(3);
    // Motion is reported here because button 3 is down; the move after its release is silent
    // again.
    pointer.moveTo({30, 40});
    pointer.release(3);
    pointer.moveTo({50, 50});
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(pressed[0][0].toInt(), 3);
    // The press carries the position of the move before it, though that move was not reported.
    EXPECT_EQ(pressed[0][1].toPointF(), QPointF(20, 20));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][0].toPointF(), QPointF(30, 40));
    EXPECT_EQ(released[0][1].toPointF(), QPointF(30, 40));
    pointer.setMotionWanted(true);
    pointer.moveTo({60, 60});
    // One move while dragging and one since motion is wanted.
    EXPECT_EQ(moved.size(), 2);
    // Shift was already set while stopped, so adding control is the one change; the repeated call
    // is none.
    pointer.setModifiers(PointerMonitor::shiftFlag | PointerMonitor::controlFlag);
    pointer.setModifiers(PointerMonitor::shiftFlag | PointerMonitor::controlFlag);
    EXPECT_EQ(modifiers.size(), 1) << "only changes are reported";

    pointer.stop();
    pointer.setUnavailable(true);
    EXPECT_FALSE(pointer.start());
    EXPECT_FALSE(pointer.isRunning());
}

TEST(SimFloatingPanels, PanelsStackByLevelWhateverOrderTheyWereShownIn)
{
    FakeScheduler scheduler;
    SimPlatform sim(scheduler);
    SimFloatingPanels &panels = sim.panels();
    ASSERT_EQ(sim.backend().panels, &panels);
    QWindow palette, overlay, dimming, hud;
    panels.adopt(palette, {FloatingPanels::Level::Palette, false, QStringLiteral("palette")});
    panels.adopt(overlay, {FloatingPanels::Level::Overlay, true, QStringLiteral("overlay")});
    // Shares its level with the overlay, so the order between these two is not settled by level.
    panels.adopt(hud, {FloatingPanels::Level::Overlay, true, QStringLiteral("HUD")});
    panels.adopt(dimming, {FloatingPanels::Level::Dimming, true, QStringLiteral("dimming")});
    for (QWindow *w : {&palette, &overlay, &hud, &dimming})
        w->show();
    // Listed from bottom to top: dimming was shown last and still lies lowest.
    EXPECT_EQ(panels.stack(), (QList<QWindow *>{&dimming, &overlay, &hud, &palette}));
    // Raises the overlay above the HUD, its equal in level, but not above the palette.
    panels.restack(overlay);
    EXPECT_EQ(panels.stack(), (QList<QWindow *>{&dimming, &hud, &overlay, &palette}));
    ASSERT_TRUE(panels.options(overlay));
    EXPECT_TRUE(panels.options(overlay)->clickThrough);

    // A panel leaves the stack by being hidden or by being released; dimming is released while
    // still shown.
    hud.hide();
    panels.release(dimming);
    EXPECT_EQ(panels.stack(), (QList<QWindow *>{&overlay, &palette}));

    QSignalSpy compositor(&panels, &FloatingPanels::compositorChanged);
    panels.setCompositorRunning(true);
    // Setting the same value again emits nothing.
    panels.setCompositorRunning(true);
    EXPECT_TRUE(sim.backend().panels->isCompositorRunning());
    EXPECT_EQ(compositor.size(), 1);
}
