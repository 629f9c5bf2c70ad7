/*
 * Drives the layout card through a simulated desktop and a hand-moved clock, so that times,
 * positions and pixels can be checked exactly. A show goes to the controller with a screen and a
 * display UUID; the controller finds or makes the panel kept under that UUID, and the tests then
 * read that panel or the card inside it. Nothing fades or expires until the scheduler is advanced.
 * Whether a compositor runs decides the look: with one the panel fades and casts a soft shadow,
 * without one it appears at once and is cut to a mask. The later tests render panels and cards to
 * images and read their pixels.
 */
#include "App/Appearance.h"
#include "Overlay/LayoutHUDController.h"
#include "Overlay/LayoutHUDPanel.h"
#include "Overlay/LayoutHUDView.h"
#include "Settings/DesignSystem.h"
#include "support/CutShape.h"
#include "support/SimDesktop.h"
#include "support/UiCheck.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The rectangles are fractions of the display, by default a left and a right half. Layout and
// zones get new UUIDs on each call, so two calls with the same name give two different layouts.
Layout layoutNamed(const QString &name, QList<QRectF> rects = {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)})
{
    QList<Zone> zones;
    for (const QRectF &r : rects)
        zones.append(Zone{QUuid::createUuid(), r, std::nullopt});
    return Layout{QUuid::createUuid(), name, zones, false};
}

// The whole panel with its shadow, as a compositor blends it over a desktop of `backdrop`.
QImage blendedOver(LayoutHUDPanel &panel, const QColor &backdrop)
{
    // Filled with the backdrop first, so wherever the panel is transparent the desktop colour
    // stays and the shadow darkens it by its alpha. grab() renders the widget's contents without
    // its window opacity, which is why callers can take the picture right after a show, while the
    // fade-in has barely begun.
    QImage shot(panel.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(backdrop);
    QPainter painter(&shot);
    painter.drawImage(0, 0, panel.grab().toImage());
    painter.end();
    return shot;
}

// Two side-by-side 1920 × 1080 displays.
struct HUD : SimDesktop
{
    // Built from members of SimDesktop, which as the base class exists before this member and is
    // destroyed after it.
    LayoutHUDController controller{preferences, sim.panels(), sim.displays(), scheduler};
    // Hand-made values handed straight to the controller. The last field is the UUID that panels
    // are looked up by, so the left display's panel is found under "LEFT", not "L".
    const Screen left{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080), QStringLiteral("L"), QStringLiteral("L"),
        true, QStringLiteral("LEFT")};
    const Screen right{QRectF(1920, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080), QStringLiteral("R"),
        QStringLiteral("R"), false, QStringLiteral("RIGHT")};

    HUD()
    {
        // The font is pinned before any card is measured, because several tests compare card sizes
        // with QFontMetrics of the same font.
        UiCheck::pinFont();
        sim.addScreen(QRectF(0, 0, 1920, 1080), std::nullopt, QStringLiteral("L"), {}, true);
        sim.addScreen(QRectF(1920, 0, 1920, 1080), std::nullopt, QStringLiteral("R"));
    }

    // The screen must have a UUID, since the optional is dereferenced unchecked; both screens
    // above have one.
    void show(const Screen &screen, const QString &name = QStringLiteral("Halves"))
    {
        controller.show(layoutNamed(name), screen, *screen.displayUUID);
    }
    // Null until something has been shown on that display; afterwards the panel stays, even while
    // hidden.
    LayoutHUDPanel *panel(const Screen &screen) const { return controller.panel(*screen.displayUUID); }
    // Tells a hidden or not yet made panel from a visible one, without dereferencing null.
    bool shown(const Screen &screen) const { return panel(screen) && panel(screen)->isVisible(); }
};

} // namespace

// The steps pin down three lengths: a short fade-in that is over by 130 ms, 0.9 s from the latest
// show to the start of the fade-out, and a 250 ms fade-out. For one show at 0 the fade-out starts
// at 900, so at 1030 the opacity is 1 - 130/250 = 0.48, and by 1160 the card is gone.
TEST(LayoutHUDController, ShowsFadesAndDismissesOnTheClock)
{
    // Times in ms from the first show; each step advances the clock to `at` and then shows,
    // when asked, before checking.
    struct Step
    {
        int at;
        bool show;
        bool visible;
        bool fading;
        // The defaults accept any opacity, for steps where only visibility and fading matter.
        double minOpacity = 0;
        double maxOpacity = 1;
    };
    struct Case
    {
        const char *name;
        QList<Step> steps;
    };
    // In the second case the show at 500 moves the fade-out to 1400: still solid at 1390, 0.48 at
    // 1530, gone by 1660. In the third, two steps share the time 1000, so the opacity is read just
    // before and just after the show. Both must find about 1 - 100/250 = 0.6, which proves that
    // the card does not jump when the fade turns round.
    const Case cases[] = {
        {"one show",
            {{0, true, true, true, 0, 0.2}, {60, false, true, true, 0.3, 0.7}, {130, false, true, false, 1, 1},
                {890, false, true, false, 1, 1}, {1030, false, true, true, 0.3, 0.7}, {1160, false, false, false}}},
        {"a second show while up only extends it",
            {{0, true, true, true}, {500, true, true, false, 1, 1}, {1390, false, true, false, 1, 1},
                {1530, false, true, true, 0.3, 0.7}, {1660, false, false, false}}},
        // A show during the fade-out brings the card back from where the fade got to and keeps it
        // 0.9 s; left to itself the fade would have hidden it at 1.15 s.
        {"a show while fading out fades back in",
            {{0, true, true, true}, {1000, false, true, true, 0.55, 0.65}, {1000, true, true, true, 0.55, 0.65},
                {1130, false, true, false, 1, 1}, {1890, false, true, false, 1, 1}, {2160, false, false, false}}},
        {"a show after the card went fades in again",
            {{0, true, true, true}, {1200, false, false, false}, {1300, true, true, true, 0, 0.2},
                {1430, false, true, false, 1, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so its clock starts at zero and no card is left from the
        // case before.
        HUD h;
        h.sim.panels().setCompositorRunning(true);
        int now = 0;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.at);
            // The scheduler takes a duration, not a point in time, so the difference from the last
            // step is passed. It is zero when two steps share a time.
            h.scheduler.advance(std::chrono::milliseconds(step.at - now));
            now = step.at;
            if (step.show)
                h.show(h.left);
            // Stops the test here if the panel is missing, as the lines below dereference it. It
            // must exist even in steps where the card has gone.
            ASSERT_TRUE(h.panel(h.left));
            EXPECT_EQ(h.shown(h.left), step.visible);
            EXPECT_EQ(h.panel(h.left)->isFading(), step.fading);
            if (step.visible) {
                EXPECT_GE(h.panel(h.left)->windowOpacity(), step.minOpacity);
                EXPECT_LE(h.panel(h.left)->windowOpacity(), step.maxOpacity);
            }
        }
        // Long enough for a card still up at the last step to run out. No task may then be left
        // waiting, or a timer has outlived its card.
        h.scheduler.advance(2s);
        EXPECT_FALSE(h.shown(h.left));
        EXPECT_EQ(h.scheduler.pendingCount(), 0u);
    }
}

TEST(LayoutHUDController, WithoutACompositorAppearsAndGoesAtOnceOnTheSameTimes)
{
    // The show at 500 ms restarts the 0.9 s, so the card goes at 1400: still up after 899 ms more,
    // hidden one millisecond later with no fade-out.
    HUD h;
    h.show(h.left);
    EXPECT_TRUE(h.shown(h.left));
    EXPECT_FALSE(h.panel(h.left)->isFading());
    EXPECT_FALSE(h.panel(h.left)->mask().isEmpty()) << "cut to the card";
    h.scheduler.advance(500ms);
    h.show(h.left);
    h.scheduler.advance(899ms);
    EXPECT_TRUE(h.shown(h.left));
    h.scheduler.advance(1ms);
    EXPECT_FALSE(h.shown(h.left));
}

TEST(LayoutHUDController, EachDisplayHasItsOwnCardAndTimer)
{
    // The left card is shown at 0 and is due to go at 900, the right one at 600 and due at 1500.
    // The checks at 900 and 1500 would fail if the second show extended or replaced the first
    // card's timer.
    HUD h;
    h.show(h.left, QStringLiteral("Halves"));
    h.scheduler.advance(600ms);
    h.show(h.right, QStringLiteral("Thirds"));
    EXPECT_NE(h.panel(h.left), h.panel(h.right));
    EXPECT_EQ(h.panel(h.left)->card().layoutName(), QStringLiteral("Halves"));
    EXPECT_EQ(h.panel(h.right)->card().layoutName(), QStringLiteral("Thirds"));
    EXPECT_TRUE(h.panel(h.right)->geometry().left() >= 1920);

    h.scheduler.advance(300ms);
    EXPECT_FALSE(h.shown(h.left));
    EXPECT_TRUE(h.shown(h.right));
    h.scheduler.advance(600ms);
    EXPECT_FALSE(h.shown(h.right));

    // The panel is kept and moved to wherever that display is now.
    LayoutHUDPanel *kept = h.panel(h.right);
    // Same UUID, but only `frame` changes, so the same panel must be reused and its new place must
    // come from that rectangle.
    Screen moved = h.right;
    moved.frame = QRectF(0, 0, 1920, 1080);
    h.show(moved);
    EXPECT_EQ(h.panel(h.right), kept);
    EXPECT_LT(kept->geometry().left(), 1920);
}

TEST(LayoutHUDController, PlacesTheCardCentredWithAThirdOfTheFreeHeightAbove)
{
    HUD h;
    h.show(h.right);
    const LayoutHUDPanel &panel = *h.panel(h.right);
    // The card's geometry is relative to the panel; shifting it by the panel's corner gives
    // desktop coordinates. The panel is then exactly the card plus the shadow's margin on all four
    // sides.
    const QRect card = panel.card().geometry().translated(panel.geometry().topLeft());
    EXPECT_EQ(panel.geometry(),
        card.adjusted(-LayoutHUDPanel::shadowMargin, -LayoutHUDPanel::shadowMargin, LayoutHUDPanel::shadowMargin,
            LayoutHUDPanel::shadowMargin));
    EXPECT_NEAR(card.center().x(), 1920 + 960, 1);
    const int above = card.top();
    // QRect::bottom() is the last row inside the card, hence the extra 1. A card 140 high leaves
    // 940 free: with 313 above, its bottom row is 452 and 627 remain below. Twice 313 is 626,
    // within the tolerance that rounding needs.
    const int below = 1080 - card.bottom() - 1;
    EXPECT_NEAR(above * 2, below, 2);
    // The zone map above the name, the padding around both.
    EXPECT_EQ(card.height(), 22 + 60 + 14 + QFontMetrics(DS::systemFont(18, QFont::DemiBold)).height() + 22);
}

TEST(LayoutHUDController, ANoticeShowsItsLineAloneLongEnoughToReadIt)
{
    HUD h;
    const QString text = QStringLiteral("Focus mode needs a compositing manager");
    // Notices and layouts share the panel of a display, so this one is found under the same UUID
    // as a layout card would be.
    h.controller.showNotice(text, h.left, QStringLiteral("LEFT"));
    LayoutHUDPanel &panel = *h.panel(h.left);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.card().isNotice());
    EXPECT_EQ(panel.card().accessibleName(), text) << "read as it stands";
    const QFontMetrics metrics(DS::systemFont(18, QFont::DemiBold));
    EXPECT_EQ(panel.card().height(), 22 + metrics.height() + 22) << "no map above the line";
    // 56 is the horizontal room the card keeps beside its text; a narrower card would have to
    // shorten the line.
    EXPECT_GE(panel.card().width(), metrics.horizontalAdvance(text) + 56) << "the whole line";
    h.scheduler.advance(2s);
    EXPECT_TRUE(panel.isVisible()) << "a line takes longer to read than a layout's name";
    h.scheduler.advance(1s);
    EXPECT_FALSE(panel.isVisible());

    // The next layout shown there is a layout card again.
    h.show(h.left);
    // The reference taken before the notice is still good here because the panel was hidden, not
    // destroyed.
    EXPECT_FALSE(panel.card().isNotice());
    EXPECT_EQ(panel.card().accessibleName(), QStringLiteral("Switched to Halves"));
}

// The shadow below the card falls off smoothly: no rings, no steps.
TEST(LayoutHUDPanel, TheShadowFallsOffWithoutBands)
{
    HUD h;
    h.sim.panels().setCompositorRunning(true);
    // The light palette and a light grey backdrop are fixed so that the lightness limits below
    // have a known base of 235.
    h.controller.applyAppearance(Appearance::palette(Appearance::Scheme::Light));
    h.show(h.left);
    LayoutHUDPanel &panel = *h.panel(h.left);
    const QColor backdrop(235, 235, 235);
    const QImage shot = blendedOver(panel, backdrop);
    const QRect card = panel.card().geometry();
    QList<int> below;
    // Walks down the column through the card's middle, from the first row outside the card to the
    // panel's last row.
    for (int y = card.bottom() + 1; y < shot.height(); ++y)
        below << shot.pixelColor(card.center().x(), y).lightness();
    // The samples as text, recorded with the result and added to each failure message, so the
    // whole curve can be read and not just the pair that failed.
    QString profile;
    for (int l : below)
        profile += QString::number(l) + QLatin1Char(' ');
    RecordProperty("profile", profile.toStdString());
    EXPECT_LT(below.first(), backdrop.lightness() - 20) << "a shadow at all: " << profile.toStdString();
    EXPECT_GE(below.last(), backdrop.lightness() - 2) << "faded out within the panel: " << profile.toStdString();
    // Neighbouring rows may only stay equal or get lighter, by at most 4: 200 then 204 passes,
    // while 200 then 205 counts as a visible band.
    for (qsizetype i = 1; i < below.size(); ++i) {
        EXPECT_GE(below[i], below[i - 1]) << "lighter away from the card: " << profile.toStdString();
        EXPECT_LE(below[i] - below[i - 1], 4) << "no step at " << i << ": " << profile.toStdString();
    }
}

// Without a compositor the card is cut to its pixels: its corners stay within a few pixels inside a
// line of one tone, so neither the light card on a black desktop nor the dark one on white shows a
// stair of steps.
TEST(LayoutHUDPanel, WithoutACompositorTheCardHasCleanCornersInsideAnEdgeLine)
{
    HUD h;
    h.sim.panels().setCompositorRunning(false);
    for (const auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        SCOPED_TRACE(scheme == Appearance::Scheme::Dark ? "dark" : "light");
        // The same fixture serves both schemes, so the second round also checks that an existing
        // panel's edge line follows the new palette.
        h.controller.applyAppearance(Appearance::palette(scheme));
        h.show(h.left);
        LayoutHUDPanel &panel = *h.panel(h.left);
        ASSERT_FALSE(panel.isTranslucent());
        const QImage shot = panel.grab().toImage();
        const CutShape::Rim rim = CutShape::rim(shot, panel.mask());
        EXPECT_LE(rim.deepestCorner, 2);
        EXPECT_EQ(rim.colours.size(), 1) << "one edge line all round";
        const QRect card = panel.card().geometry();
        // Six pixels in from the left at mid-height is the card's face, clear of the edge line.
        // The OR makes the pixel opaque, so only its colour decides the comparison.
        EXPECT_FALSE(rim.colours.contains(shot.pixel(card.left() + 6, card.center().y()) | 0xFF000000))
            << "the edge line stands apart from the card";
        // As the screen shows it: the light card over black, the dark one over white.
        const bool dark = scheme == Appearance::Scheme::Dark;
        QImage shown(panel.size(), QImage::Format_RGB32);
        shown.fill(dark ? Qt::white : Qt::black);
        QPainter painter(&shown);
        // The grab covers the whole panel rectangle; clipping to the mask leaves the desktop
        // colour wherever the window is cut away.
        painter.setClipRegion(panel.mask());
        painter.drawImage(0, 0, shot);
        painter.end();
        QDir().mkpath(UiCheck::shotsFolder());
        shown.save(UiCheck::shotsFolder() + QStringLiteral("/layout-hud-opaque-%1.png").arg(QLatin1String(dark ? "dark" : "light")));
    }
}

TEST(LayoutHUDView, ShortensALongNameInTheMiddleOnOneLineAndNamesItselfForScreenReaders)
{
    HUD h;
    // The tags are there to show that a name is taken as plain text: the accessible name must
    // contain them unchanged.
    const QString name = QStringLiteral("Ultra-wide coding setup with a terminal column <b>and</b> a browser pane");
    Screen small = h.left;
    small.frame = QRectF(0, 0, 400, 300);
    // The UUID passed here, not the one inside the screen, decides where the panel is kept;
    // `small` itself still carries "LEFT".
    h.controller.show(layoutNamed(name), small, QStringLiteral("SMALL"));
    LayoutHUDPanel &panel = *h.controller.panel(QStringLiteral("SMALL"));
    EXPECT_LE(panel.geometry().width(), 400);
    EXPECT_EQ(panel.card().accessibleName(), QStringLiteral("Switched to ") + name);
    EXPECT_EQ(panel.card().focusPolicy(), Qt::NoFocus);

    // The card is at most the display's width less the shadow's room; the name keeps both its
    // ends.
    EXPECT_LE(panel.card().width(), 400 - 2 * LayoutHUDPanel::shadowMargin);
    // A lower bound as well, so that a name cut far shorter than the room allows would fail.
    EXPECT_GT(panel.card().width(), 300);
    const QString shown = panel.card().shownName();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Ultra"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("pane"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(DS::systemFont(18, QFont::DemiBold)).horizontalAdvance(shown), panel.card().width() - 56);
}

TEST(LayoutHUDView, PaintsZonesInTheAccentAndFollowsTheChosenAppearance)
{
    HUD h;
    h.preferences.setUseCustomAccent(true);
    h.preferences.setCustomAccent(QColor(255, 45, 85));
    // Applied before the first show, when there is no panel yet, so the controller has to remember
    // the palette for panels it makes later.
    h.controller.applyAppearance(Appearance::palette(Appearance::Scheme::Dark));
    // One zone filling the map: its middle is the accent at 55 % over the card.
    h.controller.show(layoutNamed(QStringLiteral("Full"), {QRectF(0, 0, 1, 1)}), h.left, QStringLiteral("LEFT"));
    LayoutHUDView &card = h.panel(h.left)->card();
    EXPECT_TRUE(DS::isDark(card.palette())) << "a panel made after the choice takes it";
    const QImage shot = card.grab().toImage();
    // The map starts 22 below the card's top and is 60 high, so this is its centre. On a dark card
    // of, say, 40 in each channel, 55 % accent gives red 0.55 × 255 + 0.45 × 40 = 158 and green
    // 43, inside both limits.
    const QColor middle = shot.pixelColor(card.width() / 2, 22 + 30);
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 80);

    h.controller.applyAppearance(Appearance::palette(Appearance::Scheme::Light));
    EXPECT_FALSE(DS::isDark(card.palette())) << "a panel already made follows too";
    // No palette means following the application's own again.
    h.controller.applyAppearance(std::nullopt);
    EXPECT_EQ(card.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
}

TEST(LayoutHUDView, Screenshot)
{
    // Named so that it lives until the test ends, and declared first so that it is in place before
    // any widget is made.
    const UiCheck::AppStyle style;
    HUD h;
    const Layout layout = layoutNamed(QStringLiteral("Focus + Sidebar"),
        {QRectF(0, 0, 0.25, 1), QRectF(0.25, 0, 0.5, 1), QRectF(0.75, 0, 0.25, 0.5), QRectF(0.75, 0.5, 0.25, 0.5)});

    // The whole panel with its shadow, as a compositor blends it over a desktop.
    QDir().mkpath(UiCheck::shotsFolder());
    h.sim.panels().setCompositorRunning(true);
    for (const auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        h.controller.applyAppearance(Appearance::palette(scheme));
        h.controller.show(layout, h.left, QStringLiteral("LEFT"));
        LayoutHUDPanel &panel = *h.panel(h.left);
        // Each backdrop is near its scheme in tone, the harder case for telling card and desktop
        // apart.
        const QColor backdrop = scheme == Appearance::Scheme::Dark ? QColor(40, 42, 48) : QColor(150, 170, 190);
        const QImage shot = blendedOver(panel, backdrop);
        // The card stands out in the chosen look (dark on dark, light on light, but never the
        // desktop itself), its shadow darkens the desktop just below it, and the panel's corner
        // is left clear.
        const QRect card = panel.card().geometry();
        const QColor face = shot.pixelColor(card.left() + 6, card.center().y());
        EXPECT_NE(face, backdrop);
        if (scheme == Appearance::Scheme::Dark)
            EXPECT_LT(face.lightnessF(), 0.4) << face.name().toStdString();
        else
            EXPECT_GT(face.lightnessF(), 0.8) << face.name().toStdString();
        EXPECT_LT(shot.pixelColor(card.center().x(), card.bottom() + 4).lightness(), backdrop.lightness());
        EXPECT_EQ(shot.pixelColor(0, 0), backdrop);
        EXPECT_TRUE(shot.save(UiCheck::shotsFolder()
            + (scheme == Appearance::Scheme::Dark ? QStringLiteral("/layout-hud-panel-dark.png")
                                                  : QStringLiteral("/layout-hud-panel-light.png"))));
    }

    // The loop ended on the dark scheme, so the card goes into this picture with the dark palette.
    LayoutHUDView &card = h.panel(h.left)->card();
    UiCheck::screenshot(&card, card.size(), QStringLiteral("layout-hud-card"));
}
