/*
 * Checks the geometry and text helpers behind the layout canvas against worked values, then the
 * aspect ratio the editor state picks for a layout. The helper tests are plain functions of their
 * inputs and need no fixture. The last test runs on EditorFixture, because its answer depends on
 * the simulated screens, the store's display bindings and the preview setting together. In that
 * test each change of the simulated screens is followed by displays->refresh() before a ratio is
 * read.
 */
#include "EditorFixture.h"

#include "Editor/EditorGeometry.h"

#include <cmath>
#include <limits>
#include <utility>

TEST(EditorGeometry, CanvasRectFitsTheRatioAndCentresTheFreeAxis)
{
    struct Case
    {
        QSizeF size;
        double aspect;
        QRectF expected;
    } cases[] = {
        {{1000, 400}, 2.0, {100, 0, 800, 400}}, // wider than the ratio: height-limited
        {{800, 400}, 2.0, {0, 0, 800, 400}}, // exactly the ratio: the width-limited branch
        {{600, 400}, 2.0, {0, 50, 600, 300}}, // taller: width-limited
        {{500, 300}, 1.0, {100, 0, 300, 300}}, // square
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorGeometry::canvasRect(c.size, c.aspect), c.expected);
    // In a square box this ratio is width-limited: 3200 wide and 3200 × 9 / 32 = 900 high, so the
    // quotient is 3.5556.
    const QRectF strip
        = EditorGeometry::canvasRect({3200, 3200}, PreviewAspects::fixedRatio(PreviewAspect::thirtyTwoNine).value());
    EXPECT_NEAR(strip.width() / strip.height(), 3.556, 0.001);
}

TEST(EditorGeometry, ZoneFramesMapFractionsOntoTheCard)
{
    // The fractions are scaled by the card's size and then moved by its origin: x = 100 + 0.25 ×
    // 800 = 300, y = 50 + 0.5 × 400 = 250.
    EXPECT_EQ(EditorGeometry::zoneFrame({100, 50, 800, 400}, {0.25, 0.5, 0.5, 0.5}), QRectF(300, 250, 400, 200));
}

TEST(EditorGeometry, GridLinesAreTheInnerLinesWithAtLeastTwoCells)
{
    const QRectF card(0, 0, 120, 60);
    // 0 and 1 are raised to 2, so all three inputs give one vertical and one horizontal line
    // through the middle of the card.
    for (int divisions : {0, 1, 2}) {
        const QList<QLineF> lines = EditorGeometry::gridLines(card, divisions);
        ASSERT_EQ(lines.size(), 2) << divisions;
        EXPECT_EQ(lines[0], QLineF(60, 0, 60, 60));
        EXPECT_EQ(lines[1], QLineF(0, 30, 120, 30));
    }
    const QList<QLineF> twelve = EditorGeometry::gridLines(card, 12);
    ASSERT_EQ(twelve.size(), 22); // 11 each way, none on the card's edges
    // The 11 vertical lines come first, at indices 0 to 10, so index 11 is the first horizontal
    // one. The steps are 120 / 12 = 10 and 60 / 12 = 5.
    EXPECT_EQ(twelve[0].x1(), 10);
    EXPECT_EQ(twelve[11].y1(), 5);
}

TEST(EditorGeometry, RoundingGoesHalvesAwayFromZeroAndSaturates)
{
    struct Case
    {
        double value;
        qint64 expected;
    } cases[] = {
        {12.5, 13},
        {2.5, 3},
        {-2.5, -3},
        {2.4999, 2},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<qint64>::max()},
        {-1e300, std::numeric_limits<qint64>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<qint64>::max()},
    };
    // Casting NaN or an out-of-range double to an integer is undefined in C++, so those inputs
    // need fixed answers: 0 for NaN and the nearer end of qint64 for the rest.
    for (const Case &c : cases)
        EXPECT_EQ(EditorGeometry::roundHalfAwayFromZero(c.value), c.expected) << c.value;
}

TEST(EditorGeometry, ZoneTexts)
{
    Zone unnamed{QUuid::createUuid(), QRectF(0.25, 0, 0.5, 1), std::nullopt};
    Zone chat = unnamed;
    chat.name = QStringLiteral("Chat");
    // This zone has a name that is empty, while `unnamed` has none. The canvas label treats both
    // alike, but zoneTitle falls back to "Zone" for the missing name alone.
    Zone empty = unnamed;
    empty.name = QString();
    // The index counts from 0 and the label from 1, so index 2 reads "Zone 3".
    EXPECT_EQ(EditorGeometry::zoneCanvasLabel(unnamed, 2), QStringLiteral("Zone 3"));
    EXPECT_EQ(EditorGeometry::zoneCanvasLabel(chat, 2), QStringLiteral("Zone 3, Chat"));
    EXPECT_EQ(EditorGeometry::zoneCanvasLabel(empty, 2), QStringLiteral("Zone 3"));
    EXPECT_EQ(EditorGeometry::zoneTitle(unnamed), QStringLiteral("Zone"));
    EXPECT_EQ(EditorGeometry::zoneTitle(empty), QString());
    EXPECT_EQ(EditorGeometry::zoneCanvasValue(unnamed.rect), QStringLiteral("50 by 100 percent at 25, 0"));
    // 0.125 is 12.5 percent, which the half-away rounding turns into 13.
    EXPECT_EQ(EditorGeometry::zoneCanvasValue(QRectF(0.125, 0, 0.5, 1)), QStringLiteral("50 by 100 percent at 13, 0"));
    EXPECT_EQ(EditorGeometry::zoneSizeText(QRectF(0, 0, 0.333, 0.5)), QString::fromUtf8("33×50%"));
    EXPECT_EQ(
        EditorGeometry::badgeToolTip(0), QString::fromUtf8("Zone 1 — referenced by the \"Move to Zone 1\" shortcut"));
    // User content is inserted once and never read as a placeholder.
    EXPECT_EQ(
        EditorGeometry::canvasAccessibleName(QStringLiteral("%1 Work")), QString::fromUtf8("Layout canvas — %1 Work"));
    // The count agrees with its noun; sizes are in pixels.
    for (const auto &[count, start] :
        {std::pair{0, "Contains 0 zones. "}, std::pair{1, "Contains 1 zone. "}, std::pair{2, "Contains 2 zones. "}})
        EXPECT_TRUE(EditorGeometry::canvasAccessibleHint(count).startsWith(QString::fromUtf8(start)))
            << EditorGeometry::canvasAccessibleHint(count).toStdString();
    EXPECT_TRUE(
        EditorGeometry::zoneAccessibleHint().contains(QStringLiteral("nudge by 1 px; Shift = 5 px, Ctrl = 10 px")));
}

using EditorAspect = EditorFixture;

TEST_F(EditorAspect, MatchDisplayUsesTheLayoutsFirstBindingOnly)
{
    // The two screens have ratios 1200 / 1000 = 1.2 and 1000 / 1000 = 1.0, so the returned number
    // tells which one was used.
    PlatformScreen first, second;
    first.name = QStringLiteral("First");
    first.frame = first.visibleFrame = QRectF(0, 0, 1200, 1000);
    first.primary = true;
    second.name = QStringLiteral("Square");
    second.frame = second.visibleFrame = QRectF(1200, 0, 1000, 1000);
    sim.setScreens({first, second});
    displays->refresh();
    const QString square = *displays->screens()[1].displayUUID;
    const Layout a = layout(QStringLiteral("A")), b = layout(QStringLiteral("B"));
    LayoutEditorState &s = editor({a, b});

    EXPECT_DOUBLE_EQ(s.targetAspect(0), 1.2); // unbound: the system's first screen
    store->bind(square, a.id);
    EXPECT_DOUBLE_EQ(s.targetAspect(0), 1.0);
    // A first binding to a display that is away wins over a later one that is connected.
    DisplayProfile profile = *store->activeProfile();
    // Layout b is bound twice, first to an absent display and then to the square one. Skipping
    // ahead to the connected binding would give 1.0; the expected 1.2 is the first screen's.
    profile.bindings = {{QStringLiteral("00000000-0000-0000-0000-00000000AWAY"), b.id}, {square, b.id}};
    store->setBindings(profile.bindings, profile.id);
    EXPECT_DOUBLE_EQ(s.targetAspect(1), 1.2);
    EXPECT_DOUBLE_EQ(s.targetAspect(7), 1.2); // an index out of range
    // A fixed preview ratio overrides bindings and screens. It is switched back below so that the
    // case without screens is decided by matchDisplay again.
    s.setPreviewAspect(PreviewAspect::square);
    EXPECT_DOUBLE_EQ(s.targetAspect(1), 1.0);
    s.setPreviewAspect(PreviewAspect::matchDisplay);
    sim.clearScreens();
    displays->refresh();
    EXPECT_DOUBLE_EQ(s.targetAspect(1), 1.6); // no screen at all
}
