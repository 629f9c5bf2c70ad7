/*
 * Checks the ghost that flies from a window's old frame to its new one when it snaps. The first
 * tests pin down the pure parts, the spring curve and the frame geometry; the others drive the
 * controller on a fake clock. A call to animate() makes a ghost at once, the next scheduler turn
 * shows it, and advancing the clock then moves, fades, hides and finally removes it. Expected
 * rectangles are in the coordinates of the ghost's panel, which covers both frames and a margin.
 */
#include "Overlay/OverlayAccent.h"
#include "Overlay/SnapGhostController.h"
#include "Overlay/SnapGhostGeometry.h"
#include "Overlay/SnapGhostPanel.h"
#include "Overlay/SnapSpring.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimFloatingPanels.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "support/FakeReducedMotion.h"
#include "support/UiCheck.h"

#include <QDir>
#include <QPainter>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Goes from a to b in a straight line for each of the four values. t is not clamped, so a spring
// value above 1 gives a rectangle past b.
QRectF lerp(const QRectF &a, const QRectF &b, double t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
        a.height() + (b.height() - a.height()) * t);
}

// Compares value by value with a tolerance, since positions along the spring are not round
// numbers.
void expectNear(const QRectF &actual, const QRectF &expected, double tolerance = 0.01)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// The controller comes last because it is built on references to the members above it, and so it
// is also destroyed before them.
struct Ghosts
{
    UserDefaults defaults{QString()};
    Preferences preferences{defaults, [](bool) {}};
    SimFloatingPanels panels;
    FakeScheduler scheduler;
    FakeReducedMotion reducedMotion;
    SnapGhostController controller{preferences, reducedMotion, panels, scheduler};
};

// The xlogo of the desktop tests, snapped to the right half of a 1280 × 1080 display.
const QRectF logoFrom(200, 300, 302, 225);
const QRectF logoTo(640, 0, 640, 1080);

} // namespace

TEST(SnapSpring, FollowsTheClosedFormAndOvershootsALittle)
{
    struct Case
    {
        double seconds;
        double value;
    };
    // At 0.32 s, where the easing ends, the curve is still at 1.028 and not at 1. The resting
    // position on the new frame therefore has to be set and does not come out of the curve.
    for (const Case &c : {Case{0, 0}, Case{0.1, 0.562}, Case{0.2, 0.966}, Case{0.32, 1.028}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(SnapSpring::value(c.seconds), c.value, 0.0005);
    }
    double peak = 0;
    // Walks the curve in steps of one millisecond, fine enough to meet the peak within the
    // tolerance.
    for (int ms = 0; ms <= 320; ++ms)
        peak = std::max(peak, SnapSpring::value(ms / 1000.0));
    EXPECT_NEAR(peak, 1.030, 0.0005);
    // easing() takes the share of the run from 0 to 1, value() takes seconds: half of 0.32 s is
    // 0.16 s.
    EXPECT_DOUBLE_EQ(SnapSpring::easing(0.5), SnapSpring::value(0.16));
}

// The limit is strict: 4 px in x, y, width and height together is no ghost, while 4.5 px in a
// single one of them is. The panel frame at the end is the union of both frames, x 100 to 2900 and
// y 50 to 1050, grown by 12: 2800 + 24 = 2824 wide and 1000 + 24 = 1024 high.
TEST(SnapGhostGeometry, MarksMovesOfMoreThanFourPixelsInAnyRespect)
{
    const QRectF from(100, 100, 400, 300);
    struct Case
    {
        const char *name;
        QRectF to;
        bool ghost;
    };
    const Case cases[] = {
        {"unchanged", from, false},
        {"4 px in every respect", QRectF(104, 96, 404, 296), false},
        {"5 px right", QRectF(105, 100, 400, 300), true},
        {"5 px up", QRectF(100, 95, 400, 300), true},
        {"5 px wider", QRectF(100, 100, 405, 300), true},
        {"5 px lower", QRectF(100, 100, 400, 295), true},
        {"4.5 px taller", QRectF(100, 100, 400, 304.5), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnapGhostGeometry::isWorthAGhost(from, c.to), c.ghost);
    }
    // From one display to the other: one panel over both frames, 12 px larger on every side.
    EXPECT_EQ(SnapGhostGeometry::panelFrame(QRectF(100, 100, 400, 300), QRectF(2000, 50, 900, 1000)),
        QRectF(88, 38, 2824, 1024));
}

TEST(SnapGhostController, MakesTheGhostInTheCallAndShowsItOnTheNextTurn)
{
    Ghosts g;
    g.controller.animate(logoFrom, logoTo);
    // Asserted because front() on an empty container is undefined.
    ASSERT_EQ(g.controller.inFlight().size(), 1u);
    SnapGhostPanel *ghost = g.controller.inFlight().front();
    // The mover writes the frame right after the handler returns; nothing may be shown yet.
    EXPECT_FALSE(ghost->isVisible());
    EXPECT_FALSE(ghost->isStarted());

    // Runs what animate() left for the next turn, without moving the clock on.
    g.scheduler.runPending();
    EXPECT_TRUE(ghost->isVisible());
    // Both frames together span x 200 to 1280 and y 0 to 1080; 12 px more on each side gives 188,
    // -12 and 1104 x 1104.
    EXPECT_EQ(ghost->geometry(), QRect(188, -12, 1104, 1104));
    EXPECT_EQ(ghost->windowTitle(), QStringLiteral("Paneloom Snap Ghost"));
    EXPECT_TRUE(ghost->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(ghost->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    ASSERT_TRUE(g.panels.isAdopted(*ghost->windowHandle()));
    EXPECT_EQ(g.panels.options(*ghost->windowHandle())->level, FloatingPanels::Level::Overlay);
    // It starts on the old frame, in the panel's own coordinates.
    EXPECT_EQ(ghost->ghostRect(), QRectF(12, 312, 302, 225));
}

// The clock in this test: the spring runs for 0.32 s, the fade is not yet visible at 256 ms, half
// done at 350 ms and finished by 460 ms, and the ghost is removed by 500 ms.
TEST(SnapGhostController, SpringsToTheNewFrameFadesAndIsGoneAfterHalfASecond)
{
    Ghosts g;
    g.panels.setCompositorRunning(true);
    g.controller.animate(logoFrom, logoTo);
    g.scheduler.runPending();
    SnapGhostPanel *ghost = g.controller.inFlight().front();
    // Screen frames less the panel's origin (188, -12): 200 - 188 = 12 and 300 + 12 = 312; for the
    // end 640 - 188 = 452 and 0 + 12 = 12.
    const QRectF start(12, 312, 302, 225);
    const QRectF end(452, 12, 640, 1080);

    // The frames step on the clock and follow the spring between the two frames.
    QList<QRectF> seen{ghost->ghostRect()};
    // Sixteen steps of 16 ms end at 256 ms, just short of the fade at 0.26 s.
    for (int i = 1; i <= 16; ++i) {
        g.scheduler.advance(16ms);
        // Only changed rectangles are kept. With the start there can be 17 at most, so asking for
        // 15 shows that the ghost moves on nearly every step.
        if (ghost->ghostRect() != seen.last())
            seen << ghost->ghostRect();
        if (i == 7) { // 112 ms
            expectNear(ghost->ghostRect(), lerp(start, end, SnapSpring::value(0.112)));
        }
    }
    EXPECT_GE(seen.size(), 15);
    EXPECT_DOUBLE_EQ(ghost->windowOpacity(), 1.0) << "no fade before 0.26 s";
    g.scheduler.advance(48ms); // 304 ms: past the target, on the overshoot
    EXPECT_GT(ghost->ghostRect().width(), end.width());

    g.scheduler.advance(46ms); // 350 ms: resting on the new frame, half faded
    EXPECT_EQ(ghost->ghostRect(), end);
    EXPECT_GT(ghost->windowOpacity(), 0.2);
    EXPECT_LT(ghost->windowOpacity(), 0.8);

    g.scheduler.advance(110ms); // 460 ms: faded out
    EXPECT_FALSE(ghost->isVisible());
    // Hidden but still held by the controller: being invisible and being removed are two separate
    // moments.
    ASSERT_EQ(g.controller.inFlight().size(), 1u);

    g.scheduler.advance(40ms); // 500 ms
    EXPECT_TRUE(g.controller.inFlight().empty());
    EXPECT_EQ(g.scheduler.pendingCount(), 0u) << "a removed ghost leaves no timer behind";
}

TEST(SnapGhostController, ShowsNothingWhenAnimationsAreOffOrTheDesktopReducesMotion)
{
    {
        Ghosts g;
        g.preferences.setAnimateSnaps(false);
        g.controller.animate(logoFrom, logoTo);
        EXPECT_TRUE(g.controller.inFlight().empty());
    }
    {
        Ghosts g;
        g.reducedMotion.reduced = true;
        g.controller.animate(logoFrom, logoTo);
        EXPECT_TRUE(g.controller.inFlight().empty());
    }
    {
        Ghosts g;
        // 4 px is at the limit and gives no ghost; 5 px on the same controller does, which shows
        // that the earlier call was turned down for its distance and not for a setting.
        g.controller.animate(logoFrom, logoFrom.translated(4, -4));
        EXPECT_TRUE(g.controller.inFlight().empty());
        g.controller.animate(logoFrom, logoFrom.translated(5, 0));
        EXPECT_EQ(g.controller.inFlight().size(), 1u);
    }
}

TEST(SnapGhostController, QuickSnapsEachGetAGhostAndAllGoHalfASecondAfterTheLast)
{
    Ghosts g;
    for (int i = 0; i < 10; ++i) {
        g.controller.animate(QRectF(100 + 20 * i, 100, 400, 300), QRectF(960, 0, 960, 1080));
        g.scheduler.advance(50ms);
    }
    // The last one started on its own turn; the first ones are already gone.
    EXPECT_LE(g.controller.inFlight().size(), 10u);
    // The loop ends at 500 ms, exactly when the first ghost is due to go, so both 9 and 10 are
    // accepted.
    EXPECT_GE(g.controller.inFlight().size(), 9u);
    // The last snap came at 450 ms; 500 + 450 = 950 ms is half a second after it.
    g.scheduler.advance(450ms);
    EXPECT_TRUE(g.controller.inFlight().empty());
    EXPECT_EQ(g.scheduler.pendingCount(), 0u);
}

TEST(SnapGhostController, WithoutACompositorIsARingThatFollowsTheSpring)
{
    Ghosts g;
    g.preferences.setUseCustomAccent(true);
    g.preferences.setCustomAccent(QColor(255, 45, 85));
    g.controller.animate(logoFrom, logoTo);
    g.scheduler.runPending();
    SnapGhostPanel *ghost = g.controller.inFlight().front();
    // Without blending the ghost cannot be drawn half clear, so the window is cut to the shape of
    // a ring by its mask.
    EXPECT_FALSE(ghost->isTranslucent());
    // On the ring, not inside it, and nowhere near the new frame yet.
    EXPECT_TRUE(ghost->mask().contains(QPoint(13, 424)));
    // The start frame is at x 12 to 314 and y 312 to 537, so x 13 is just inside its left edge and
    // x 150 is in its hollow middle. x 453 is just inside the left edge of the new frame at 452.
    EXPECT_FALSE(ghost->mask().contains(QPoint(150, 424)));
    EXPECT_FALSE(ghost->mask().contains(QPoint(453, 600)));

    // Past the 0.32 s of the spring, so the ring rests on the new frame.
    g.scheduler.advance(336ms);
    EXPECT_TRUE(ghost->mask().contains(QPoint(453, 600)));
    EXPECT_FALSE(ghost->mask().contains(QPoint(13, 424)));
    const QImage pixels = ghost->grab().toImage();
    EXPECT_EQ(pixels.pixelColor(453, 600).rgb(), QColor(255, 45, 85).rgb()) << "the custom accent";
}

TEST(SnapGhostController, Screenshot)
{
    const UiCheck::AppStyle style;
    UiCheck::pinFont();
    for (const auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        Ghosts g;
        g.panels.setCompositorRunning(true);
        g.controller.animate(QRectF(40, 60, 200, 140), QRectF(300, 20, 300, 360));
        g.scheduler.runPending();
        // Early enough that the fade has not begun, and a little over half of the way: the spring
        // is at 0.562 after 0.1 s.
        g.scheduler.advance(96ms);
        SnapGhostPanel *ghost = g.controller.inFlight().front();
        // Over a desktop-like backdrop, as a compositor would blend it.
        const QColor backdrop = scheme == Appearance::Scheme::Dark ? QColor(40, 42, 48) : QColor(228, 230, 235);
        // The scheme changes only this backdrop and the name of the picture; the ghost is made the
        // same way in both rounds.
        QImage shot(ghost->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(backdrop);
        QPainter painter(&shot);
        painter.drawImage(0, 0, ghost->grab().toImage());
        painter.end();
        // The ghost tints the desktop towards the accent where it stands, and leaves the rest of
        // its panel clear.
        const QColor accent = OverlayAccent::color(g.preferences);
        // Sum of the differences in red, green and blue, from 0 for equal colours to 765 for black
        // against white.
        const auto distance = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        const QColor inside = shot.pixelColor(ghost->ghostRect().center().toPoint());
        // The blended colour has to be more than 30 closer to the accent than the bare backdrop
        // is, so a barely visible tint fails.
        EXPECT_LT(distance(inside, accent) + 30, distance(backdrop, accent))
            << inside.name().toStdString() << " is not the accent " << accent.name().toStdString() << " over "
            << backdrop.name().toStdString();
        // One pixel in from the border. Midway through the flight the ghost is well away from the
        // top right and bottom left corners, so the plain backdrop must show there.
        const QRect clear = ghost->rect().adjusted(1, 1, -1, -1);
        EXPECT_EQ(shot.pixelColor(clear.topRight()), backdrop) << "outside the ghost and its shadow";
        EXPECT_EQ(shot.pixelColor(clear.bottomLeft()), backdrop) << "outside the ghost and its shadow";
        QDir().mkpath(UiCheck::shotsFolder());
        const QString name = scheme == Appearance::Scheme::Dark ? QStringLiteral("snap-ghost-dark.png")
                                                                : QStringLiteral("snap-ghost-light.png");
        EXPECT_TRUE(shot.save(UiCheck::shotsFolder() + QLatin1Char('/') + name));
    }
}
