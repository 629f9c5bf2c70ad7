/*
 * Drives a floating panel through showing, fading and compositor changes on a simulated platform
 * with a clock that moves only when a test advances it. A test builds the Panels fixture, makes
 * panels through make() and then reads back widget state, the simulated window stack and the
 * timers still pending. The compositor decides between two forms: translucent without a mask, or
 * opaque and cut to the region opaqueShape() returns. A change of compositor swaps the form of a
 * panel that already exists.
 */
#include "Overlay/FloatingPanel.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimFloatingPanels.h"

#include <gtest/gtest.h>

#include <QWindow>

#include <functional>

using namespace std::chrono_literals;

namespace {

// A panel shaped like an outline, to tell the opaque form's mask from the whole panel.
class RingPanel final : public FloatingPanel
{
public:
    using FloatingPanel::FloatingPanel;

protected:
    // At the 40 by 30 size set in make(), this removes a 34 by 24 block starting at (3, 3). That
    // leaves a frame 3 pixels thick: (1, 1) is on it, while (20, 15) is in the gap.
    QRegion opaqueShape() const override { return QRegion(rect()) - QRegion(rect().adjusted(3, 3, -3, -3)); }
};

struct Panels
{
    // Tests declare the fixture before the panels it makes. Locals are destroyed in reverse, so
    // the panels go while the platform and clock they were built with still exist.
    SimFloatingPanels panels;
    FakeScheduler scheduler;

    std::unique_ptr<RingPanel> make(FloatingPanels::Level level, bool clickThrough = true)
    {
        auto panel = std::make_unique<RingPanel>(
            panels, scheduler, FloatingPanels::Options{level, clickThrough, QStringLiteral("Overlay")});
        panel->setGeometry(0, 0, 40, 30);
        return panel;
    }
};

} // namespace

TEST(FloatingPanel, IsAnUnfocusedPanelStackedByLevelWhateverTheShowOrder)
{
    Panels p;
    auto palette = p.make(FloatingPanels::Level::Palette, false);
    auto overlay = p.make(FloatingPanels::Level::Overlay);
    auto dimming = p.make(FloatingPanels::Level::Dimming);
    palette->present();
    overlay->present();
    dimming->present();
    ASSERT_TRUE(p.panels.isAdopted(*overlay->windowHandle()));
    // The expected order is the exact reverse of the order of showing, so a stack that merely
    // appended each new window would fail here.
    EXPECT_EQ(p.panels.stack(),
        (QList<QWindow *>{dimming->windowHandle(), overlay->windowHandle(), palette->windowHandle()}));

    EXPECT_EQ(overlay->windowTitle(), QStringLiteral("Paneloom Overlay"));
    const Qt::WindowFlags flags = overlay->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    // Follows from the click-through option, which make() turns on unless told otherwise; the
    // palette above turned it off.
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_ShowWithoutActivating));
    // The palette is the one panel that takes keys, and it takes clicks.
    EXPECT_FALSE(palette->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(palette->windowFlags().testFlag(Qt::WindowTransparentForInput));
}

TEST(FloatingPanel, WithoutACompositorIsOpaqueWithinItsShapeAndFadesAtOnce)
{
    Panels p;
    auto panel = p.make(FloatingPanels::Level::Overlay);
    panel->present();
    EXPECT_FALSE(panel->isTranslucent());
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(panel->mask().contains(QPoint(20, 15)));
    EXPECT_TRUE(panel->mask().contains(QPoint(1, 1)));

    int fadedOut = 0;
    QObject::connect(panel.get(), &FloatingPanel::fadedOut, [&] { ++fadedOut; });
    panel->fadeOut(200ms);
    // The clock has not been advanced: with no compositor the 200 ms are ignored, and both the
    // hiding and the signal happen inside the call.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(fadedOut, 1);
    panel->fadeIn(200ms);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isFading());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
}

TEST(FloatingPanel, WithACompositorFadesOnTheClockAndAShowDuringAFadeOutRestoresIt)
{
    Panels p;
    p.panels.setCompositorRunning(true);
    auto panel = p.make(FloatingPanels::Level::Overlay);
    EXPECT_TRUE(panel->isTranslucent());
    panel->present();
    EXPECT_TRUE(panel->mask().isEmpty());

    int fadedOut = 0;
    QObject::connect(panel.get(), &FloatingPanel::fadedOut, [&] { ++fadedOut; });
    panel->fadeOut(100ms);
    p.scheduler.advance(48ms);
    EXPECT_TRUE(panel->isVisible());
    // 48 of 100 ms have passed, so a linear fade would stand near 0.52. The wide band leaves room
    // for easing and for the length of a tick.
    EXPECT_GT(panel->windowOpacity(), 0.3);
    EXPECT_LT(panel->windowOpacity(), 0.7);

    // Coming back mid-fade must not leave the panel half transparent or let the fade hide it.
    panel->present();
    // Far beyond the 100 ms of the abandoned fade, so a timer left over from it would have hidden
    // the panel and raised the count by now.
    p.scheduler.advance(500ms);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
    EXPECT_EQ(fadedOut, 0);

    panel->fadeOut(100ms);
    p.scheduler.advance(120ms);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(fadedOut, 1);
    EXPECT_EQ(p.scheduler.pendingCount(), 0u) << "a finished fade leaves no timer behind";
}

TEST(FloatingPanel, ACompositorChangeRemakesTheWindowInTheOtherFormAndKeepsItShown)
{
    Panels p;
    // Made while no compositor runs, so the panel starts in its opaque form and the switch below
    // is a real change.
    auto panel = p.make(FloatingPanels::Level::SeamHandles);
    panel->present();
    bool reported = false;
    QObject::connect(panel.get(), &FloatingPanel::translucencyChanged, [&](bool t) { reported = t; });

    p.panels.setCompositorRunning(true);
    EXPECT_TRUE(reported);
    EXPECT_TRUE(panel->isTranslucent());
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel->mask().isEmpty());
    EXPECT_TRUE(panel->isVisible());
    // The window may be a different one after the change, so the handle is read afresh and checked
    // before it is dereferenced.
    ASSERT_NE(panel->windowHandle(), nullptr);
    EXPECT_TRUE(p.panels.isAdopted(*panel->windowHandle()));

    p.panels.setCompositorRunning(false);
    EXPECT_FALSE(panel->isTranslucent());
    EXPECT_FALSE(panel->mask().isEmpty());
    // One entry only: the window of the earlier form must not linger in the stack.
    EXPECT_EQ(p.panels.stack(), QList<QWindow *>{panel->windowHandle()});
}

// The compositor going while a panel fades out: the panel is hidden, as the fade would have left
// it, and stays hidden; one still shown or fading in is shown again in the new form.
TEST(FloatingPanel, ACompositorChangeEndsAFadeOutHiddenAndKeepsOtherPanelsAsTheyWere)
{
    struct Case
    {
        const char *name;
        // Runs on a panel that is already presented under a compositor, just before the clock
        // moves.
        std::function<void(FloatingPanel &)> before;
        bool shown;
        int fadedOut; // how often the panel says a fade-out hid it
    };
    const Case cases[] = {
        {"fading out", [](FloatingPanel &panel) { panel.fadeOut(100ms); }, false, 1},
        {"fading in", [](FloatingPanel &panel) { panel.fadeIn(100ms); }, true, 0},
        {"shown", [](FloatingPanel &) {}, true, 0},
        {"hidden", [](FloatingPanel &panel) { panel.dismiss(); }, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Panels p;
        p.panels.setCompositorRunning(true);
        auto panel = p.make(FloatingPanels::Level::Overlay);
        panel->present();
        int fadedOut = 0;
        QObject::connect(panel.get(), &FloatingPanel::fadedOut, [&] { ++fadedOut; });
        c.before(*panel);
        // 48 ms falls inside the 100 ms fades, so the compositor goes while they are still under
        // way.
        p.scheduler.advance(48ms);

        p.panels.setCompositorRunning(false);
        EXPECT_EQ(panel->isVisible(), c.shown);
        EXPECT_FALSE(panel->isFading());
        // Holds for the hidden panels too, so a later show does not start from a half-faded
        // opacity.
        EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
        EXPECT_EQ(fadedOut, c.fadedOut);
        // Gives a leftover fade timer time to act: visibility must stay as it was and the
        // scheduler must end up empty.
        p.scheduler.advance(500ms);
        EXPECT_EQ(panel->isVisible(), c.shown);
        EXPECT_EQ(p.scheduler.pendingCount(), 0u);
    }
}
