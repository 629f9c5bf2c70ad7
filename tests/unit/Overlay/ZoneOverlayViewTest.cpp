#include "App/Appearance.h"
#include "Overlay/ZoneOverlayGeometry.h"
#include "Overlay/ZoneOverlayPanel.h"
#include "Overlay/ZoneOverlayView.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimFloatingPanels.h"
#include "support/CutShape.h"
#include "support/UiCheck.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QColor backdrop(0x20, 0x40, 0x60);
const QColor lightAccent(0x00, 0x7A, 0xFF);

Zone zone(double x, double y, double w, double h, std::optional<QString> name = std::nullopt)
{
    return Zone{QUuid::createUuid(), QRectF(x, y, w, h), std::move(name)};
}

// Three columns on a 960 x 540 panel whose visible frame is all of it.
ZoneOverlayContent threeColumns()
{
    ZoneOverlayContent c;
    c.zones = {zone(0, 0, 1.0 / 3, 1), zone(1.0 / 3, 0, 1.0 / 3, 1), zone(2.0 / 3, 0, 1.0 / 3, 1)};
    c.visibleFrameInPanel = QRectF(0, 0, 960, 540);
    c.opacity = 0.85;
    c.motion = false;
    return c;
}

// The view drawn over the backdrop, as a compositor would blend it.
QImage composed(ZoneOverlayView &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    QImage layer(view.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    view.render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter p(&image);
    p.drawImage(0, 0, layer);
    return image;
}

// The view as the screen shows it over `content`: blended by a compositor, or, in the opaque
// form, cut to its shape.
QImage shownOver(ZoneOverlayView &view, const QColor &content)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(content);
    QImage layer(view.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(view.isOpaqueForm() ? Qt::black : Qt::transparent);
    view.render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter p(&image);
    if (view.isOpaqueForm())
        p.setClipRegion(view.shape());
    p.drawImage(0, 0, layer);
    return image;
}

// Within 3 of each other in every channel.
bool near(QColor a, QColor b)
{
    constexpr int tolerance = 3;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

struct ViewFixture
{
    FakeScheduler scheduler;
    ZoneOverlayView view{scheduler};
    ViewFixture()
    {
        UiCheck::pinFont();
        UiCheck::applyScheme(&view, Appearance::Scheme::Light);
        view.resize(960, 540);
    }
};

} // namespace

TEST(ZoneOverlayView, TilesKeepTheirFloorsFromTheEdgesAndEachOther)
{
    const QRectF panel(0, 24, 1000, 500);
    struct Case
    {
        double gap, margin;
        double edge, between;
    };
    const Case cases[] = {
        {0, 0, 6, 12},
        {20, 10, 10, 20},
        {4, 30, 30, 12},
    };
    for (const Case &c : cases) {
        const QRectF a = ZoneOverlayGeometry::tileRect(QRectF(0, 0, 0.5, 1), panel, c.gap, c.margin);
        const QRectF b = ZoneOverlayGeometry::tileRect(QRectF(0.5, 0, 0.5, 1), panel, c.gap, c.margin);
        EXPECT_DOUBLE_EQ(a.left(), c.edge) << c.gap << "/" << c.margin;
        EXPECT_DOUBLE_EQ(a.top(), 24 + c.edge);
        EXPECT_DOUBLE_EQ(panel.bottom() - a.bottom(), c.edge);
        EXPECT_DOUBLE_EQ(1000 - b.right(), c.edge);
        EXPECT_DOUBLE_EQ(b.left() - a.right(), c.between);
    }
    // A sliver of a zone never vanishes.
    EXPECT_EQ(ZoneOverlayGeometry::tileRect(QRectF(0.4, 0.4, 0.001, 0.001), panel, 0, 0).size(), QSizeF(1, 1));
}

TEST(ZoneOverlayView, TranslucentTilesBlendTheAccentOverTheDesktop)
{
    ViewFixture f;
    ZoneOverlayContent c = threeColumns();
    c.hoveredZoneID = c.zones[0].id;
    f.view.setContent(c);
    const QImage image = composed(f.view);
    // Measured on the desktop with the light accent at opacity 0.85.
    EXPECT_PRED2(near, image.pixelColor(160, 100), QColor(0x14, 0x56, 0x9B)) << "hovered: fill 44 %";
    EXPECT_PRED2(near, image.pixelColor(480, 100), QColor(0x1D, 0x45, 0x70)) << "plain: fill 12 %";
    EXPECT_EQ(image.pixelColor(320, 270), backdrop) << "the gap between two tiles";
    EXPECT_EQ(image.pixelColor(2, 270), backdrop) << "the margin at the display's edge";
}

TEST(ZoneOverlayView, OpaqueFormIsCutToOutlinesAndNumbersInTheSolidAccent)
{
    ViewFixture f;
    f.view.setOpaqueForm(true);
    ZoneOverlayContent c = threeColumns();
    c.showNumbers = true;
    f.view.setContent(c);
    const QRegion shape = f.view.shape();
    EXPECT_TRUE(shape.contains(QPoint(7, 270))) << "the left outline of zone 1";
    EXPECT_FALSE(shape.contains(QPoint(100, 100))) << "the inside of a tile shows the desktop";
    EXPECT_FALSE(shape.contains(QPoint(320, 270))) << "the gap";

    QImage drawn(f.view.size(), QImage::Format_RGB32);
    drawn.fill(Qt::black);
    f.view.render(&drawn);
    int inside = 0;
    for (const QRect &r : shape) {
        for (int y = r.top(); y <= r.bottom(); y += 3) {
            for (int x = r.left(); x <= r.right(); x += 3) {
                ++inside;
                ASSERT_NE(drawn.pixel(x, y), qRgb(0, 0, 0))
                    << "a pixel of the shape left unpainted at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(drawn.pixelColor(7, 270), lightAccent);
}

// Pictures drawn ahead, with no zone hovered, for whichever zone the pointer then finds, are
// the ones the hover shows: the same pixels and, in the opaque form, the same shape as a view
// that draws them only when the hover comes.
TEST(ZoneOverlayView, LooksDrawnAheadForAnyHoverAreTheOnesTheHoverShows)
{
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        ZoneOverlayContent c = threeColumns();
        c.showNumbers = true;
        ViewFixture ahead, onDemand;
        for (ViewFixture *f : {&ahead, &onDemand}) {
            f->view.setOpaqueForm(opaque);
            f->view.setContent(c);
        }
        ahead.view.drawAhead(true);
        for (const int hovered : {2, 0}) {
            c.hoveredZoneID = c.zones[hovered].id;
            ahead.view.setContent(c);
            onDemand.view.setContent(c);
            for (ViewFixture *f : {&ahead, &onDemand})
                f->scheduler.advance(1s);
            EXPECT_EQ(ahead.view.shape(), onDemand.view.shape()) << "zone " << hovered + 1;
            EXPECT_EQ(composed(ahead.view), composed(onDemand.view)) << "zone " << hovered + 1;
        }
    }
}

TEST(ZoneOverlayView, AHoverChangeRepaintsOnlyTheTilesItTouches)
{
    ViewFixture f;
    ZoneOverlayContent c = threeColumns();
    f.view.setContent(c);
    f.view.show();
    QCoreApplication::processEvents();

    int repaints = 0;
    QObject::connect(&f.view, &ZoneOverlayView::repaintRequested, [&] { ++repaints; });
    c.hoveredZoneID = c.zones[2].id;
    f.view.setContent(c);
    EXPECT_EQ(repaints, 1);
    c.hoveredZoneID = c.zones[2].id;
    f.view.setContent(c);
    EXPECT_EQ(repaints, 1) << "nothing changed";
    f.view.hide();
}

TEST(ZoneOverlayView, EntranceSpringsInZoneAfterZoneOnlyWithMotion)
{
    ViewFixture f;
    ZoneOverlayContent c = threeColumns();
    c.motion = true;
    f.view.setContent(c);
    EXPECT_FALSE(f.view.isAnimating()) << "a first build is at rest";
    EXPECT_DOUBLE_EQ(f.view.tileLook(0).scale, 0.975);

    c.entranceID = 1;
    f.view.setContent(c);
    EXPECT_TRUE(f.view.isAnimating());
    EXPECT_DOUBLE_EQ(f.view.tileLook(0).scale, 0.92);
    EXPECT_DOUBLE_EQ(f.view.tileLook(0).opacity, 0);
    f.scheduler.advance(16ms);
    EXPECT_GT(f.view.tileLook(0).opacity, 0);
    EXPECT_EQ(f.view.tileLook(2).opacity, 0) << "the third zone starts 36 ms after the first";
    f.scheduler.advance(2000ms);
    EXPECT_FALSE(f.view.isAnimating());
    EXPECT_DOUBLE_EQ(f.view.tileLook(2).opacity, 1);

    // Without motion: at rest at once, full size.
    c.motion = false;
    c.entranceID = 2;
    f.view.setContent(c);
    EXPECT_FALSE(f.view.isAnimating());
    EXPECT_DOUBLE_EQ(f.view.tileLook(0).scale, 1);
    EXPECT_DOUBLE_EQ(f.view.tileLook(0).opacity, 1);
    // A hover change then eases out over a tenth of a second.
    f.view.show();
    c.hoveredZoneID = c.zones[1].id;
    f.view.setContent(c);
    EXPECT_TRUE(f.view.isAnimating());
    f.scheduler.advance(112ms);
    EXPECT_FALSE(f.view.isAnimating());
    f.view.hide();
}

// While the panel is hidden the hold-to-preview monitor sets the zone under the pointer ahead of
// the show; nothing is on screen then, so nothing may tick until the show.
TEST(ZoneOverlayView, AHoverOrSelectionChangeWhileHiddenIsAtRestAtOnce)
{
    for (const bool motion : {false, true}) {
        SCOPED_TRACE(motion ? "with motion" : "without motion");
        ViewFixture f;
        ZoneOverlayContent c = threeColumns();
        c.motion = motion;
        f.view.setContent(c);
        c.hoveredZoneID = c.zones[1].id;
        f.view.setContent(c);
        EXPECT_FALSE(f.view.isAnimating());
        c.selectedZoneIDs = {c.zones[0].id};
        f.view.setContent(c);
        EXPECT_FALSE(f.view.isAnimating());
        EXPECT_EQ(f.scheduler.pendingCount(), 0u);
        EXPECT_DOUBLE_EQ(f.view.tileLook(0).scale, 1);
        EXPECT_DOUBLE_EQ(f.view.tileLook(1).opacity, 1);
    }
}

TEST(ZoneOverlayView, ZonesAreAnnouncedByNumberAndName)
{
    ViewFixture f;
    ZoneOverlayContent c = threeColumns();
    c.zones[1].name = QStringLiteral("Mail");
    c.hoveredZoneID = c.zones[1].id;
    c.selectedZoneIDs = {c.zones[1].id, c.zones[2].id};
    f.view.setContent(c);
    QAccessibleInterface *overlay = QAccessible::queryAccessibleInterface(&f.view);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->text(QAccessible::Name), QStringLiteral("Snap zone overlay"));
    EXPECT_EQ(overlay->role(), QAccessible::Grouping);
    ASSERT_EQ(overlay->childCount(), 3);
    QAccessibleInterface *second = overlay->child(1);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("Zone 2, Mail"));
    EXPECT_EQ(second->text(QAccessible::Value), QStringLiteral("selected, cursor inside"));
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(overlay->child(0)->state().selected);
    EXPECT_EQ(overlay->indexOfChild(overlay->child(2)), 2);

    EXPECT_EQ(ZoneOverlayView::zoneAccessibilityLabel(zone(0, 0, 1, 1, QStringLiteral("Left")), 0),
        QStringLiteral("Zone 1, Left"));
    EXPECT_EQ(ZoneOverlayView::zoneAccessibilityLabel(zone(0, 0, 1, 1, QString()), 2), QStringLiteral("Zone 3"));
    EXPECT_EQ(ZoneOverlayView::zoneAccessibilityLabel(zone(0, 0, 1, 1), 1), QStringLiteral("Zone 2"));
    EXPECT_EQ(ZoneOverlayView::zoneAccessibilityValue(true, true), QStringLiteral("selected, cursor inside"));
    EXPECT_EQ(ZoneOverlayView::zoneAccessibilityValue(false, true), QStringLiteral("selected"));
    EXPECT_EQ(ZoneOverlayView::zoneAccessibilityValue(true, false), QStringLiteral("cursor inside"));
    EXPECT_EQ(ZoneOverlayView::zoneAccessibilityValue(false, false), QString());
}

// The zone numbers stay readable whatever lies beneath the overlay and however translucent it is
// set: at least 4.5:1 against their plate, over white, black and mid-grey windows.
TEST(ZoneOverlayView, NumbersReadOverAnyContent)
{
    for (const bool opaque : {false, true}) {
        for (const double opacity : {0.3, 1.0}) {
            for (const QColor content : {QColor(Qt::white), QColor(Qt::black), QColor(0x80, 0x80, 0x80)}) {
                SCOPED_TRACE(testing::Message() << (opaque ? "opaque" : "translucent") << ", opacity " << opacity
                                                << ", over " << content.name().toStdString());
                ViewFixture f;
                f.view.setOpaqueForm(opaque);
                ZoneOverlayContent c = threeColumns();
                c.showNumbers = true;
                c.opacity = opacity;
                c.hoveredZoneID = c.zones[1].id;
                f.view.setContent(c);
                const QImage image = shownOver(f.view, content);
                for (int zone = 0; zone < 3; ++zone) {
                    const QPoint centre = f.view.tileLook(zone).rect.center().toPoint();
                    const double ratio = UiCheck::inkContrast(image, QRect(centre - QPoint(28, 28), QSize(57, 57)));
                    EXPECT_GE(ratio, 4.5) << "zone " << zone + 1 << (zone == 1 ? " (the target)" : "");
                    testing::Test::RecordProperty(QStringLiteral("%1_%2_%3_zone%4")
                                                      .arg(opaque ? QStringLiteral("opaque") : QStringLiteral("translucent"))
                                                      .arg(opacity)
                                                      .arg(content.name().mid(1))
                                                      .arg(zone + 1)
                                                      .toStdString(),
                        QString::number(ratio, 'f', 2).toStdString());
                }
            }
        }
    }
}

namespace {

// The colours from `edge` inwards along `step`, `depth` of them: an outline's cross-section.
QList<QColor> inwards(const QImage &image, QPoint edge, QPoint step, int depth)
{
    QList<QColor> colours;
    for (int i = 0; i < depth && image.rect().contains(edge); ++i, edge += step)
        colours << image.pixelColor(edge);
    return colours;
}

} // namespace

// The zone under the pointer is set apart by an outline of one width all round, no side carrying a
// band of its own, blended or not. Without translucency it still stands out at a glance: its
// outline is thicker and a solid accent plate lies under its number, where the others have a thin
// outline and a dark plate.
TEST(ZoneOverlayView, TheTargetZoneCarriesOneEvenOutlineWithOrWithoutTranslucency)
{
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        ViewFixture f;
        f.view.setOpaqueForm(opaque);
        ZoneOverlayContent c = threeColumns();
        c.showNumbers = true;
        c.hoveredZoneID = c.zones[1].id;
        f.view.setContent(c);
        const QImage image = opaque ? shownOver(f.view, Qt::white) : composed(f.view);
        // Across the middle of each side, from the tile's edge inwards, past the thickest outline.
        const auto sides = [&](int zone) {
            const QRect t = f.view.tileLook(zone).rect.toAlignedRect();
            const QPoint mid = t.center() - QPoint(0, 90);
            return QList<QList<QColor>>{inwards(image, QPoint(t.center().x(), t.top()), QPoint(0, 1), 24),
                inwards(image, QPoint(t.center().x(), t.bottom()), QPoint(0, -1), 24),
                inwards(image, QPoint(t.left(), mid.y()), QPoint(1, 0), 24),
                inwards(image, QPoint(t.right(), mid.y()), QPoint(-1, 0), 24)};
        };
        const QList<QList<QColor>> target = sides(1);
        for (int side = 1; side < 4; ++side) {
            for (int i = 0; i < 24; ++i)
                EXPECT_TRUE(near(target[side][i], target[0][i]))
                    << "side " << side << ", " << i << " px in: " << target[side][i].name().toStdString()
                    << " where the top has " << target[0][i].name().toStdString();
        }
        if (!opaque)
            continue;
        const auto thickness = [&](const QList<QColor> &cut) {
            return int(std::find_if(cut.begin(), cut.end(), [](const QColor &c) { return c != lightAccent; }) - cut.begin());
        };
        EXPECT_GE(thickness(target[0]), 2 * thickness(sides(0)[0])) << "the target's outline against another's";
        const QColor targetPlate = image.pixelColor(f.view.tileLook(1).rect.center().toPoint() + QPoint(26, 0));
        const QColor otherPlate = image.pixelColor(f.view.tileLook(0).rect.center().toPoint() + QPoint(26, 0));
        EXPECT_GT(targetPlate.blue(), targetPlate.red() + 80) << targetPlate.name().toStdString();
        EXPECT_LT(otherPlate.lightness(), 60) << otherPlate.name().toStdString();
    }
}

// Without a compositor the panel is cut to its pixels, so a plate's corners cannot be smoothed: they
// stay within a few pixels, and a line of one tone runs round each plate, so no plate shows a stair
// of steps against what lies beneath, the target's accent plate and the others alike.
TEST(ZoneOverlayView, OpaquePlatesHaveCleanCornersInsideAnEdgeLine)
{
    ViewFixture f;
    f.view.setOpaqueForm(true);
    ZoneOverlayContent c = threeColumns();
    c.showNumbers = true;
    c.hoveredZoneID = c.zones[1].id;
    f.view.setContent(c);
    const QImage image = shownOver(f.view, Qt::white);
    for (int zone = 0; zone < 3; ++zone) {
        SCOPED_TRACE(testing::Message() << "zone " << zone + 1);
        const QPoint centre = f.view.tileLook(zone).rect.center().toPoint();
        const QRegion plate = f.view.shape() & QRect(centre - QPoint(70, 70), QSize(141, 141));
        ASSERT_FALSE(plate.isEmpty());
        const CutShape::Rim rim = CutShape::rim(image, plate);
        EXPECT_LE(rim.deepestCorner, 2) << "corners of " << plate.boundingRect().width() << " px wide plate";
        EXPECT_EQ(rim.colours.size(), 1) << "one edge line all round";
        EXPECT_FALSE(rim.colours.contains(image.pixel(plate.boundingRect().center() + QPoint(20, 0)) | 0xFF000000))
            << "the edge line stands apart from the plate";
    }
}

TEST(ZoneOverlayView, Screenshots)
{
    const UiCheck::AppStyle style;
    for (const bool opaque : {false, true}) {
        for (const auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
            ViewFixture f;
            UiCheck::applyScheme(&f.view, scheme);
            f.view.setOpaqueForm(opaque);
            ZoneOverlayContent c = threeColumns();
            c.zones.append(zone(0.1, 0.6, 0.2, 0.3, QStringLiteral("Notes")));
            // The target zone, and two others collected for a span.
            c.hoveredZoneID = c.zones[0].id;
            c.selectedZoneIDs = {c.zones[1].id, c.zones[2].id};
            c.showNumbers = true;
            f.view.setContent(c);
            // Over the window the user drags in the look's own colours.
            const QImage image
                = shownOver(f.view, scheme == Appearance::Scheme::Dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white));
            const QString name
                = QStringLiteral("zone-overlay-%1-%2")
                      .arg(opaque ? QStringLiteral("opaque") : QStringLiteral("translucent"),
                          scheme == Appearance::Scheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"));
            QDir().mkpath(UiCheck::shotsFolder());
            ASSERT_TRUE(image.save(UiCheck::shotsFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    }
}
