/*
 * Checks the pixels, repaint regions and glide timing of a layer that darkens a display around a
 * rounded cut-out. The view tests give the target with setHole() and apply it with updatePath(),
 * where false jumps and true glides, and drawnCutOut() tells where the hole is at that moment.
 * Glides and fades advance only with the fake scheduler. Painting and deferred deletion go through
 * Qt's event queue, which the panel tests pump by hand.
 */
#include "Overlay/FocusDimPanel.h"
#include "Overlay/FocusDimView.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimFloatingPanels.h"
#include "support/PaintSpy.h"
#include "support/UiCheck.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

#include <cmath>

using namespace std::chrono_literals;

namespace {

const QColor backdrop(0x20, 0x40, 0x60);

// What a compositor shows: the view's pixels blended over a plain backdrop.
QImage onBackdrop(FocusDimView &view)
{
    QImage layer(view.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    // The empty flags replace Qt's default ones, which include drawing the window background. With
    // that fill, the cut-out would not stay transparent in the layer.
    view.render(&layer, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage screen(view.size(), QImage::Format_RGB32);
    screen.fill(backdrop);
    QPainter painter(&screen);
    painter.drawImage(0, 0, layer);
    return screen;
}

// Compares channel by channel and allows a difference of 2 for rounding in the alpha blend: 55 %
// of 0x20, for example, is 17.6 and has no exact 8-bit value.
bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(FocusDimView, DimsAllButARoundedCutOut)
{
    FakeScheduler scheduler;
    FocusDimView view(scheduler);
    view.resize(400, 300);
    // The default opacity: 45 % black leaves 55 % of the backdrop.
    const QColor dimmed(0x12, 0x23, 0x35);

    struct Case
    {
        const char *name;
        QRectF hole;
        QList<QPoint> clear;
        QList<QPoint> dim;
    };
    // For the large window the corner's centre is (60, 50). The middle of pixel (51, 41) is about
    // 12 away from it, outside the radius of 10, and that of (56, 46) about 5, inside. In the
    // narrow one the corner is an ellipse, so (100, 103) still falls outside it.
    const Case cases[] = {
        // Corners of radius 10: the pixel just inside a corner is dimmed, the middle is not.
        {"a large window", QRectF(50, 40, 200, 150), {{150, 115}, {60, 50}, {56, 46}}, {{51, 41}, {20, 20}}},
        // 12 wide: the corner is 6 across and still 10 down.
        {"a narrow window", QRectF(100, 100, 12, 80), {{106, 140}, {106, 101}}, {{100, 100}, {100, 103}}},
        {"a window partly off the display", QRectF(-100, 250, 300, 200), {{10, 290}}, {{10, 240}, {250, 290}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.setHole(c.hole);
        view.updatePath(false);
        const QImage shot = onBackdrop(view);
        // Clear pixels must match exactly, since a fully transparent layer leaves the backdrop
        // untouched; only dimmed ones get a tolerance.
        for (const QPoint &p : c.clear)
            EXPECT_EQ(shot.pixelColor(p), backdrop) << p.x() << "," << p.y();
        for (const QPoint &p : c.dim)
            EXPECT_TRUE(near(shot.pixelColor(p), dimmed))
                << p.x() << "," << p.y() << " " << shot.pixelColor(p).name().toStdString();
    }

    // No cut-out, or one wholly off this display: all of it is dimmed.
    for (const std::optional<QRectF> &hole : {std::optional<QRectF>(), std::optional<QRectF>(QRectF(500, 0, 80, 80))}) {
        view.setHole(hole);
        view.updatePath(false);
        EXPECT_TRUE(view.drawnCutOut().isEmpty());
        EXPECT_TRUE(near(onBackdrop(view).pixelColor(200, 150), dimmed));
    }

    // A new opacity recolours at once.
    view.setDimOpacity(0.7);
    // 30 % of the backdrop is left: 0x20, 0x40 and 0x60 become 9.6, 19.2 and 28.8, rounded to
    // 0x0A, 0x13 and 0x1D. No updatePath() is needed for it.
    EXPECT_TRUE(near(onBackdrop(view).pixelColor(200, 150), QColor(0x0A, 0x13, 0x1D)));
}

TEST(FocusDimView, AMovedCutOutRepaintsOnlyWhereItWasAndWhereItGoes)
{
    FakeScheduler scheduler;
    SimFloatingPanels panels;
    panels.setCompositorRunning(true);
    FocusDimPanel panel(panels, scheduler, QRectF(0, 0, 1600, 900), 0.45);
    panel.setHole(QRectF(100, 100, 300, 200), false);
    panel.present();
    // Delivers the first full paint before the spy is installed; otherwise it would count as part
    // of the move.
    QCoreApplication::processEvents();

    PaintSpy spy;
    panel.dimView().installEventFilter(&spy);
    panel.setHole(QRectF(140, 120, 300, 200), false);
    QCoreApplication::processEvents();
    ASSERT_FALSE(spy.regions.isEmpty());
    QRegion painted;
    for (const QRegion &region : std::as_const(spy.regions))
        painted += region;
    // Old and new holes together span x 100 to 440 and y 100 to 320, which is 340 by 220. One more
    // pixel on each side covers the smoothed edge, giving 342 by 222 from (99, 99).
    EXPECT_EQ(painted.boundingRect(), QRect(99, 99, 342, 222));
    EXPECT_LT(painted.boundingRect().width() * painted.boundingRect().height(), 1600 * 900 / 10);

    // A hole that did not move paints nothing.
    spy.regions.clear();
    panel.setHole(QRectF(140, 120, 300, 200), false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.regions.isEmpty());
}

TEST(FocusDimView, TheFocusGlidesEasingInAndOut)
{
    FakeScheduler scheduler;
    FocusDimView view(scheduler);
    view.resize(1600, 900);
    view.setHole(QRectF(100, 100, 400, 300));
    view.updatePath(false);

    view.setHole(QRectF(900, 500, 600, 200));
    view.updatePath(true);
    EXPECT_EQ(view.drawnCutOut(), QRectF(100, 100, 400, 300)) << "the glide starts where the cut-out is";
    QList<QRectF> frames;
    while (view.isGliding()) {
        scheduler.advance(16ms);
        frames << view.drawnCutOut();
        // Also ends the loop if the glide never finishes.
        ASSERT_LE(scheduler.monotonicNow(), 240ms);
    }
    EXPECT_EQ(frames.last(), QRectF(900, 500, 600, 200));
    // The last frame is the target itself, so it is not counted among the positions on the way.
    EXPECT_GE(frames.size() - 1, 8) << "distinct positions on the way";
    for (qsizetype i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].x(), frames[i - 1].x());
    // Eased: slow at both ends, fast in the middle.
    const qreal firstStep = frames[0].x() - 100;
    const qreal middleStep = frames[6].x() - frames[5].x();
    // The first step runs from 0 to 16 ms, the middle one from 96 to 112 ms. Linear motion would
    // make them equal.
    EXPECT_LT(firstStep * 3, middleStep);

    // A glide under way gives way to a jump.
    view.setHole(QRectF(100, 100, 400, 300));
    view.updatePath(true);
    scheduler.advance(48ms);
    view.setHole(QRectF(0, 0, 50, 50));
    view.updatePath(false);
    EXPECT_FALSE(view.isGliding());
    EXPECT_EQ(view.drawnCutOut(), QRectF(0, 0, 50, 50));
    // Longer than the rest of the abandoned glide, so a tick left over from it would have moved
    // the hole away from the jump's target.
    scheduler.advance(300ms);
    EXPECT_EQ(view.drawnCutOut(), QRectF(0, 0, 50, 50));
}

TEST(FocusDimView, PanelIsAClickThroughDimmingPanelThatHidesWithoutACompositor)
{
    FakeScheduler scheduler;
    SimFloatingPanels panels;
    panels.setCompositorRunning(true);
    // Held by a raw pointer because the panel deletes itself after retire(); an owning pointer
    // would delete it a second time. The QPointer turns null once it is gone.
    auto *panel = new FocusDimPanel(panels, scheduler, QRectF(1920, 0, 1280, 1024), 0.45);
    QPointer<FocusDimPanel> alive(panel);
    panel->fadeIn(250ms);
    EXPECT_EQ(panel->geometry(), QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Paneloom Focus Dim"));
    const FloatingPanels::Options *options = panels.options(*panel->windowHandle());
    ASSERT_TRUE(options);
    EXPECT_EQ(options->level, FloatingPanels::Level::Dimming);
    EXPECT_TRUE(options->clickThrough);

    panels.setCompositorRunning(false);
    EXPECT_FALSE(panel->isVisible()) << "opaque dimming would paint the display black";

    // Retiring fades out, then the panel deletes itself.
    panels.setCompositorRunning(true);
    panel->present();
    panel->retire(200ms);
    scheduler.advance(100ms);
    EXPECT_TRUE(panel->isVisible());
    scheduler.advance(150ms);
    // Deferred deletes are carried out by an event loop, and none runs in this test, so they are
    // delivered explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(FocusDimView, Screenshot)
{
    const UiCheck::AppStyle style;
    UiCheck::pinFont();
    FakeScheduler scheduler;
    FocusDimView view(scheduler);
    view.resize(480, 300);
    view.setHole(QRectF(60, 50, 260, 170));
    view.updatePath(false);
    QImage shot = onBackdrop(view);
    // QImage::save() does not create missing folders.
    QDir().mkpath(UiCheck::shotsFolder());
    shot.save(UiCheck::shotsFolder() + QStringLiteral("/focus-dim.png"));
    EXPECT_EQ(shot.pixelColor(180, 130), backdrop);
}
