#include "CanvasFixture.h"

#include "App/Appearance.h"
#include "Editor/LayoutCanvasAccessible.h"
#include "support/UiCheck.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>

using Canvas = CanvasFixture;

TEST_F(Canvas, LaterZonesTakeTheClickAndHandlesExistOnlyOnTheSelectedZone)
{
    const Layout l = layout(QStringLiteral("L"), {QRectF(0, 0, 0.6, 0.6), QRectF(0.4, 0.4, 0.4, 0.4)});
    canvasFor({l});
    const QUuid lower = l.zones[0].id, upper = l.zones[1].id;

    auto hit = canvas->hitTest(at(0.5, 0.5)); // where both overlap
    EXPECT_EQ(hit.kind, LayoutCanvas::Hit::body);
    EXPECT_EQ(hit.zoneID, upper);
    // Just outside the upper zone's top-left corner: its handle only when it is selected.
    const QPointF nearCorner = at(0.4, 0.4) - QPointF(3, 3);
    hit = canvas->hitTest(nearCorner);
    EXPECT_EQ(hit.kind, LayoutCanvas::Hit::body);
    EXPECT_EQ(hit.zoneID, lower);
    state->setSelectedZoneID(upper);
    hit = canvas->hitTest(nearCorner);
    EXPECT_EQ(hit.kind, LayoutCanvas::Hit::handle);
    EXPECT_EQ(hit.corner, Corner::topLeading);
    // Selecting does not bring the lower zone forward.
    state->setSelectedZoneID(lower);
    EXPECT_EQ(canvas->hitTest(at(0.5, 0.5)).zoneID, upper);

    // A tap outside every tile (the card's empty part, then beside a wide card) clears the zone
    // selection and focuses the canvas.
    for (const QPointF &empty : {at(0.9, 0.9), QPointF(30, 100)}) {
        state->setSelectedZoneID(lower);
        canvas->clearFocus();
        drag(empty, {});
        EXPECT_FALSE(state->selectedZoneID());
        EXPECT_TRUE(canvas->hasFocus());
        state->setPreviewAspect(PreviewAspect::thirtyTwoNine);
    }
}

TEST_F(Canvas, ZonesAreButtonsForAssistiveTechnology)
{
    QAccessible::setActive(true);
    Layout l = Layout::threeColumns();
    canvasFor({l});
    state->setSelectedZoneID(l.zones[1].id);
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(canvas);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QString::fromUtf8("Layout canvas — Three Columns"));
    EXPECT_TRUE(group->text(QAccessible::Description).startsWith(QStringLiteral("Contains 3 zones.")));
    ASSERT_EQ(group->childCount(), 3); // no card, grid or handles
    const char *values[] = {"33 by 100 percent at 0, 0", "33 by 100 percent at 33, 0", "33 by 100 percent at 67, 0"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *zone = group->child(i);
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->role(), QAccessible::Button);
        EXPECT_EQ(zone->text(QAccessible::Name), QStringLiteral("Zone %1, %2").arg(i + 1).arg(*l.zones[i].name));
        EXPECT_EQ(zone->text(QAccessible::Value), QString::fromLatin1(values[i]));
        EXPECT_TRUE(zone->text(QAccessible::Description).startsWith(QString::fromLatin1(values[i])));
        EXPECT_EQ(zone->state().selected, i == 1);
        EXPECT_EQ(group->indexOfChild(zone), i);
    }
    // A zone that moves while a screen reader listens is announced, not a crash.
    state->mutateZone(0, l.zones[0].id, false, [](Zone &z) { z.rect.setWidth(0.2); });
    EXPECT_EQ(group->child(0)->text(QAccessible::Value), QStringLiteral("20 by 100 percent at 0, 0"));
    // Pressing a zone's button taps it.
    group->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(state->selectedZoneID(), l.zones[2].id);
    EXPECT_TRUE(canvas->hasFocus());
    state->setSelectedLayoutID(std::nullopt);
    EXPECT_EQ(group->childCount(), 0);
}

TEST_F(Canvas, ScreenshotsInLightAndDark)
{
    const UiCheck::AppStyle style;
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/../test-artifacts/editor");
    QDir().mkpath(folder);
    Layout l = Layout::threeColumns();
    double luminance[2] = {0, 0};
    for (Appearance::Scheme scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        const QPalette palette = Appearance::palette(scheme);
        canvasFor({l}, QSize(1000, 600));
        UiCheck::applyScheme(window.get(), scheme);
        state->setPreviewAspect(PreviewAspect::matchDisplay); // the 1440 × 900 display
        state->setSnapToGrid(true);
        state->setGridDivisions(12);
        state->setSelectedZoneID(l.zones[1].id);
        const QImage image = canvas->grab().toImage();
        const bool dark = scheme == Appearance::Scheme::Dark;
        ASSERT_TRUE(
            image.save(folder + (dark ? QStringLiteral("/canvas-dark.png") : QStringLiteral("/canvas-light.png"))));
        luminance[dark] = UiCheck::meanLuminance(image);

        // The selected zone's border is the accent.
        const QRectF selected = canvas->zoneFrame(l.zones[1]);
        const QColor accent = palette.color(QPalette::Highlight);
        const QColor border = image.pixelColor(QPoint(int(selected.center().x()), int(selected.top()) + 1));
        EXPECT_LE(std::abs(border.red() - accent.red()) + std::abs(border.green() - accent.green())
                + std::abs(border.blue() - accent.blue()),
            30)
            << border.name().toStdString();

        // Three Columns covers the whole card; without zones the card shows the window colour
        // and the grid's lines on it.
        Layout blank = layout(QStringLiteral("Blank"));
        store->upsert(blank);
        state->setSelectedLayoutID(blank.id);
        const QImage bare = canvas->grab().toImage();
        const QRectF card = canvas->canvasRect();
        const QColor window = palette.color(QPalette::Window);
        EXPECT_EQ(
            bare.pixelColor(QPoint(int(card.left() + card.width() / 24), int(card.top() + card.height() / 24))).rgb(),
            window.rgb());
        // 13.5 points down the first vertical line lies inside a dash (3 on, 3 off).
        const QPoint onLine(int(card.left() + card.width() / 12), int(card.top() + 13.5));
        const QColor line = bare.pixelColor(onLine);
        const QColor besideLine = bare.pixelColor(onLine + QPoint(4, 0));
        EXPECT_NE(line.rgb(), besideLine.rgb()) << "no grid line at x = " << onLine.x();
    }
    EXPECT_LT(luminance[1], luminance[0]);
}
