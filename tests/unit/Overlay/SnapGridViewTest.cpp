/*
 * Checks the grid that offers a layout's zones as numbered tiles on a small map, with quick
 * actions below it. Zones are given in fractions of the display, and a click on a tile or an
 * action hands such a rectangle to the callback, which the tests collect in a list. Tiles and
 * actions are found by their accessible names, so these names are part of what is tested. The
 * remaining tests read colours from grabbed pixels and take pictures.
 */
#include "App/Appearance.h"
#include "Overlay/SnapGridView.h"
#include "Settings/DesignSystem.h"
#include "support/UiCheck.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace {

// Makes zones from bare rectangles, each with an id of its own, in the order given; that order
// decides their numbers.
QList<Zone> zones(const QList<QRectF> &rects)
{
    QList<Zone> result;
    for (const QRectF &rect : rects)
        result << Zone{QUuid::createUuid(), rect, std::nullopt};
    return result;
}

// Finds a button by its exact accessible name, or gives nullptr if there is none. Callers assert
// on it before they click, or use the nullptr to show that a button is absent.
QAbstractButton *button(QWidget &view, const QString &accessibleName)
{
    for (QAbstractButton *b : view.findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == accessibleName)
            return b;
    }
    return nullptr;
}

// Collects the text of the labels only. Buttons are not labels, so a tile or a quick action does
// not show up here.
QStringList texts(QWidget &view)
{
    QStringList result;
    for (QLabel *label : view.findChildren<QLabel *>())
        result << label->text();
    return result;
}

} // namespace

TEST(SnapGridView, TileGeometry)
{
    const QSizeF map(SnapGridView::miniMapSize);
    struct Case
    {
        const char *name;
        QRectF zone;
        QRectF tile;
    };
    // The numbers fit a map of 268 x 158 with each tile 1.5 inside its zone: the left half is 134
    // - 3 = 131 wide. A side that would fall below 2 becomes 2 and is centred on the zone: 0.005
    // of 268 is 1.34, its middle lies at 134.67, so the tile starts at 133.67.
    const Case cases[] = {
        {"one zone over the whole display", QRectF(0, 0, 1, 1), QRectF(1.5, 1.5, 265, 155)},
        {"the left half", QRectF(0, 0, 0.5, 1), QRectF(1.5, 1.5, 131, 155)},
        {"the bottom-right quarter", QRectF(0.5, 0.5, 0.5, 0.5), QRectF(135.5, 80.5, 131, 76)},
        {"a very thin zone is still 2 wide", QRectF(0.5, 0, 0.005, 1), QRectF(133.67, 1.5, 2, 155)},
        {"a tiny zone is 2 x 2", QRectF(0.1, 0.1, 0.001, 0.001), QRectF(25.934, 14.879, 2, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF tile = SnapGridView::tileRect(c.zone, map);
        EXPECT_NEAR(tile.x(), c.tile.x(), 0.01);
        EXPECT_NEAR(tile.y(), c.tile.y(), 0.01);
        EXPECT_NEAR(tile.width(), c.tile.width(), 0.01);
        EXPECT_NEAR(tile.height(), c.tile.height(), 0.01);
    }
}

TEST(SnapGridView, ReportsTheTileOrQuickActionPickedInStoredOrder)
{
    // Stored out of reading order: the numbers follow the list, as the digit keys do.
    const QList<Zone> layout = zones({QRectF(0.5, 0, 0.5, 1), QRectF(0, 0, 0.5, 0.5), QRectF(0, 0.5, 0.5, 0.5)});
    // Declared before the view, whose callback refers to it.
    QList<QRectF> picked;
    SnapGridView view(QStringLiteral("<b>Desk</b>"), layout, std::nullopt, true, [&](const QRectF &r) { picked << r; });
    view.show();

    for (int i = 0; i < layout.size(); ++i) {
        // The names count from 1, the list from 0.
        QAbstractButton *tile = button(view, QStringLiteral("Zone %1").arg(i + 1));
        ASSERT_TRUE(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        // takeLast also removes the pick, so the next click is compared with its own report and
        // not with an older one.
        EXPECT_EQ(picked.takeLast(), layout[i].rect);
    }
    // The first zone's tile sits over the right half of the map.
    EXPECT_GT(button(view, QStringLiteral("Zone 1"))->geometry().x(), SnapGridView::miniMapSize.width() / 2 - 1);

    // Matched to the titles below by position, so both lists have to be changed together. y runs
    // downwards here: the top half starts at 0, the bottom half at 0.5.
    const QList<QRectF> expected{
        QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1), QRectF(0, 0, 1, 0.5), QRectF(0, 0.5, 1, 0.5), QRectF(0, 0, 1, 1)};
    const QStringList titles{QStringLiteral("Left Half"), QStringLiteral("Right Half"), QStringLiteral("Top Half"),
        QStringLiteral("Bottom Half"), QStringLiteral("Maximize")};
    for (int i = 0; i < titles.size(); ++i) {
        QAbstractButton *action = button(view, titles[i]);
        ASSERT_TRUE(action) << titles[i].toStdString();
        QTest::mouseClick(action, Qt::LeftButton);
        EXPECT_EQ(picked.takeLast(), expected[i]);
    }

    // The name contains markup on purpose: it has to reach the label unchanged.
    EXPECT_TRUE(texts(view).contains(QStringLiteral("<b>Desk</b>"))) << "the layout's name as it is";
    EXPECT_TRUE(texts(view).contains(QStringLiteral("Press 1–9 to snap · Esc to close")));
    EXPECT_EQ(view.width(), 300);
    EXPECT_TRUE(UiCheck::allFaults(&view).isEmpty()) << UiCheck::allFaults(&view).join(QLatin1Char('\n')).toStdString();
}

TEST(SnapGridView, WithoutZonesShowsANoteAndTheQuickActionsOnly)
{
    QList<QRectF> picked;
    SnapGridView view(std::nullopt, {}, std::nullopt, false, [&](const QRectF &r) { picked << r; });
    view.show();
    EXPECT_FALSE(button(view, QStringLiteral("Zone 1")));
    const QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("This display has no layout bound — use the shortcuts below.")));
    // With no zones there is nothing for the digits to pick, so the hint about them must be
    // absent.
    EXPECT_FALSE(shown.contains(QStringLiteral("Press 1–9 to snap · Esc to close")));
    QTest::mouseClick(button(view, QStringLiteral("Bottom Half")), Qt::LeftButton);
    EXPECT_EQ(picked, QList<QRectF>{QRectF(0, 0.5, 1, 0.5)});
    EXPECT_TRUE(UiCheck::clippedTexts(&view).isEmpty())
        << UiCheck::clippedTexts(&view).join(QLatin1Char('\n')).toStdString();
}

// A tile deepens under the pointer, and its number reads on it in either look, hovered or not.
TEST(SnapGridView, TilesRespondToThePointerAndTheirNumbersRead)
{
    UiCheck::pinFont();
    for (const auto scheme : {Appearance::Scheme::Light, Appearance::Scheme::Dark}) {
        SCOPED_TRACE(scheme == Appearance::Scheme::Dark ? "dark" : "light");
        SnapGridView view(QStringLiteral("Halves"), zones({QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)}),
            std::nullopt, true, [](const QRectF &) {});
        UiCheck::applyScheme(&view, scheme);
        // The view is never shown in this test, so it gets its size by hand before the tiles are
        // grabbed.
        view.resize(SnapGridView::fixedWidth, view.sizeHint().height());
        QAbstractButton *tile = button(view, QStringLiteral("Zone 1"));
        ASSERT_TRUE(tile);
        // Grabs the tile anew on each call and returns its fill, its edge and the best contrast of
        // its number, so the same measurement serves for both states.
        const auto look = [&] {
            const QImage image = tile->grab().toImage();
            // Ten pixels in and a quarter down is clear of both the border and the number in the
            // middle; x 0 in the same row is the border itself.
            const QColor fill = image.pixelColor(10, image.height() / 4);
            const QColor edge = image.pixelColor(0, image.height() / 4);
            // The number: the pixel around the middle that stands out most from the fill.
            double ink = 1;
            const QPoint middle = image.rect().center();
            // Searches a square of 17 x 17 pixels. Taking the strongest contrast avoids the
            // softened pixels at the rim of the digit and needs no knowledge of its shape.
            for (int y = middle.y() - 8; y <= middle.y() + 8; ++y) {
                for (int x = middle.x() - 8; x <= middle.x() + 8; ++x)
                    ink = std::max(ink, DS::contrast(fill, image.pixelColor(x, y)));
            }
            return std::tuple{fill, edge, ink};
        };
        const auto [restFill, restEdge, restInk] = look();
        EXPECT_GE(restInk, 4.5) << "the number at rest on " << restFill.name().toStdString();
        // Sets the state Qt keeps for a hovered widget directly, so the test needs no real pointer
        // over the tile.
        tile->setAttribute(Qt::WA_UnderMouse, true);
        const auto [hoverFill, hoverEdge, hoverInk] = look();
        EXPECT_NE(hoverFill, restFill) << "the tile deepens under the pointer";
        // The edge is compared with the fill of its own state: as the fill deepens, the edge has
        // to keep up or it would fade into it.
        EXPECT_GE(DS::contrast(hoverEdge, hoverFill), DS::contrast(restEdge, restFill))
            << "and its edge firms up";
        EXPECT_GE(hoverInk, 4.5) << "the number under the pointer on " << hoverFill.name().toStdString();
        const std::string name = scheme == Appearance::Scheme::Dark ? "dark" : "light";
        // Puts the measured contrast into the test report, also when the test passes, so a slow
        // loss can be seen before the limit is reached.
        testing::Test::RecordProperty("number_" + name, QString::number(restInk, 'f', 2).toStdString());
        testing::Test::RecordProperty("number_hovered_" + name, QString::number(hoverInk, 'f', 2).toStdString());
        tile->setAttribute(Qt::WA_UnderMouse, false);
    }
}

TEST(SnapGridView, Screenshots)
{
    UiCheck::pinFont();
    // Three rows of four. Twelve zones are more than the nine digit keys can reach, which makes
    // this the crowded case.
    QList<QRectF> grid;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            grid << QRectF(column / 4.0, row / 3.0, 0.25, 1.0 / 3.0);
    }
    SnapGridView twelve(QStringLiteral("Twelve"), zones(grid), QColor(0xE0, 0x5A, 0x2B), true, [](const QRectF &) {});
    UiCheck::screenshot(
        &twelve, QSize(SnapGridView::fixedWidth, twelve.sizeHint().height()), QStringLiteral("snap-grid-twelve"));
    SnapGridView none(std::nullopt, {}, std::nullopt, false, [](const QRectF &) {});
    // The taller of two heights is used: heightForWidth counts the wrapped note at this width, but
    // gives -1 when a layout has no such height, and then the size hint decides.
    UiCheck::screenshot(&none,
        QSize(SnapGridView::fixedWidth,
            std::max(none.heightForWidth(SnapGridView::fixedWidth), none.sizeHint().height())),
        QStringLiteral("snap-grid-no-layout"));
}
