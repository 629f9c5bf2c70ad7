/*
 * Checks snapping from its parts upward: the list of lines, the choice of the nearest one, then
 * whole move and resize steps, and last the corner arithmetic without snapping. The steps take the
 * original rectangle plus a total translation and return a new rectangle, so no state is carried
 * between calls. The order of the candidate list matters, because the choice between equally near
 * lines depends on it.
 */
#include "Editor/ZoneSnapping.h"

#include <gtest/gtest.h>

namespace {

void expectRect(const QRectF &actual, const QRectF &expected, const char *what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

Layout twoZones(const QUuid &dragged)
{
    return Layout{QUuid::createUuid(), QStringLiteral("L"),
        {Zone{QUuid::createUuid(), QRectF(0, 0, 0.3, 1), std::nullopt},
            Zone{dragged, QRectF(0.6, 0.2, 0.2, 0.3), std::nullopt}},
        false};
}

} // namespace

TEST(ZoneSnapping, CandidatesListDisplayLinesZoneEdgesThenGridLines)
{
    const QUuid dragged = QUuid::createUuid();
    const Layout l = twoZones(dragged);
    const auto plain = ZoneSnapping::candidates(&l, dragged, std::nullopt);
    // The dragged zone's own edges, 0.6 and 0.8, are left out, or it would stick to where it
    // started. Repeated values such as the second 0 are kept.
    EXPECT_EQ(plain.x, (QList<double>{0, 0.5, 1, 0, 0.3}));
    EXPECT_EQ(plain.y, (QList<double>{0, 0.5, 1, 0, 1}));
    const auto grid = ZoneSnapping::candidates(&l, dragged, 1); // below 3 divisions: halves
    EXPECT_EQ(grid.x, (QList<double>{0, 0.5, 1, 0, 0.3, 0, 0.5, 1}));
    // Twelve divisions have 13 lines, 0/12 to 12/12, after the five from the display and the other
    // zone.
    EXPECT_EQ(ZoneSnapping::candidates(&l, dragged, 12).x.size(), 5 + 13);
    // No layout (a stale index): the display's lines alone, not even the grid.
    EXPECT_EQ(ZoneSnapping::candidates(nullptr, dragged, 12).x, (QList<double>{0, 0.5, 1}));
}

TEST(ZoneSnapping, NearestTakesTheClosestInReachAndTiesGoToTheEarlier)
{
    // The offsets of 1/128 and 1/256 are exact in binary, so the tie is a true tie and not decided
    // by rounding.
    struct Case
    {
        double value;
        QList<double> candidates;
        std::optional<double> expected;
    } cases[] = {
        {0.018, {0.0}, 0.0}, // exactly the threshold still snaps
        {0.0181, {0.0}, std::nullopt},
        {0.5, {0.5 + 1.0 / 128, 0.5 - 1.0 / 256}, 0.5 - 1.0 / 256}, // strictly nearer replaces
        // Equal distances keep the earlier: the centre before a zone edge before a grid line.
        {0.5, {0.5 + 1.0 / 128, 0.5 - 1.0 / 128}, 0.5 + 1.0 / 128},
        {0.3, {1.0, 0.9}, std::nullopt},
        {0.25, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = ZoneSnapping::nearest(c.value, c.candidates);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.value;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-12) << c.value;
        }
    }
}

// On each axis the leading edge is tried first, and the trailing edge only if the leading one
// finds no line. With 0.19 the left edge at 0.79 reaches nothing, the right one at 0.99 snaps to
// 1, and x becomes 0.8. Clamping comes last and keeps the size, so a move past the top ends at y
// 0.
TEST(ZoneSnapping, MoveSnapsTheLeadingEdgeFirstThenClamps)
{
    const QUuid dragged = QUuid::createUuid();
    const Layout l = twoZones(dragged);
    const auto plain = ZoneSnapping::candidates(&l, dragged, std::nullopt);
    const auto grid = ZoneSnapping::candidates(&l, dragged, 12);
    const QRectF o(0.6, 0.2, 0.2, 0.3);
    struct Case
    {
        const char *what;
        QPointF translation;
        // A reference, so plain and grid must outlive the array.
        const ZoneSnapping::Candidates &candidates;
        QRectF expected;
    } cases[] = {
        {"left edge at 0.49 snaps to the centre", {-0.11, 0}, plain, {0.5, 0.2, 0.2, 0.3}},
        {"flush with the other zone's right edge", {-0.29, 0}, plain, {0.3, 0.2, 0.2, 0.3}},
        // Left at 0.32 (0.02 from 0.3: out of reach), right at 0.52 (0.02 from 0.5): neither.
        {"nothing in reach stays", {-0.28, 0}, plain, {0.32, 0.2, 0.2, 0.3}},
        // Left 0.335 is 0.035 from 0.3; right 0.535 is 0.035 from 0.5: none. With the grid,
        // left reaches 4/12 = 0.3333.
        {"the grid adds k/12", {-0.265, 0}, grid, {4.0 / 12, 0.2, 0.2, 0.3}},
        {"the right edge snaps when the left has nothing", {0.19, 0}, plain, {0.8, 0.2, 0.2, 0.3}},
        {"past the right edge stops at 1 - w", {0.5, 0}, plain, {0.8, 0.2, 0.2, 0.3}},
        {"past the top stops at 0", {0, -0.5}, plain, {0.6, 0, 0.2, 0.3}},
        {"the bottom edge snaps to the bottom", {0, 0.49}, plain, {0.6, 0.7, 0.2, 0.3}},
    };
    for (const Case &c : cases)
        expectRect(ZoneSnapping::moveStep(o, c.translation, c.candidates), c.expected, c.what);
    // Left edge 0.315 is 0.015 from 0.3, right edge 0.505 only 0.005 from 0.5: the left still wins.
    expectRect(ZoneSnapping::moveStep(QRectF(0.6, 0.2, 0.19, 0.3), {-0.285, 0}, plain), {0.3, 0.2, 0.19, 0.3},
        "the left edge wins");
}

// Only the two edges at the corner move. Top-leading dragged by 0.9 stops at 0.8 - 0.05 = 0.75 and
// 0.5 - 0.05 = 0.45, while bottom-leading moves its left edge to 0.51, snaps to 0.5 and widens to
// 0.3 because the right edge stays at 0.8.
TEST(ZoneSnapping, ResizeKeepsTheOppositeEdgesAndTheMinimum)
{
    const QUuid dragged = QUuid::createUuid();
    const Layout l = twoZones(dragged);
    const auto c = ZoneSnapping::candidates(&l, dragged, std::nullopt);
    const QRectF o(0.6, 0.2, 0.2, 0.3);
    struct Case
    {
        const char *what;
        Corner corner;
        QPointF translation;
        QRectF expected;
    } cases[] = {
        {"top-leading far past the opposite corner", Corner::topLeading, {0.9, 0.9}, {0.75, 0.45, 0.05, 0.05}},
        {"bottom-trailing past the display edge", Corner::bottomTrailing, {0.7, 0.1}, {0.6, 0.2, 0.4, 0.4}},
        {"top-trailing snaps its right edge to 1", Corner::topTrailing, {0.19, 0}, {0.6, 0.2, 0.4, 0.3}},
        {"bottom-leading snaps the left edge to the centre", Corner::bottomLeading, {-0.09, 0}, {0.5, 0.2, 0.3, 0.3}},
    };
    for (const Case &k : cases)
        expectRect(ZoneSnapping::resizeStep(o, k.corner, k.translation, c), k.expected, k.what);
    // The right edge shrunk to 0.65 snaps to a line at 0.64, only 0.04 from the fixed left edge.
    const ZoneSnapping::Candidates nearLine{{0, 0.5, 1, 0.64}, {0, 0.5, 1}};
    // The minimum has to be applied again after snapping: the line at 0.64 would leave a width of
    // 0.04, so the edge returns to 0.65.
    expectRect(ZoneSnapping::resizeStep(o, Corner::bottomTrailing, {-0.9, 0}, nearLine), {0.6, 0.2, 0.05, 0.3},
        "a snap closer than the minimum keeps the minimum");
}

// No candidates are passed, so only the limits act. Trailing by -0.9 and 0.9 leaves the minimum
// width of 0.05 and stops the bottom edge at 1, which makes the height 0.8.
TEST(ZoneSnapping, CornerApplyMovesOnlyItsTwoEdges)
{
    const QRectF r(0.2, 0.2, 0.4, 0.4);
    expectRect(Corner(Corner::topLeading).apply(r, -0.5, 0.1, 0.05), {0, 0.3, 0.6, 0.3}, "leading clamps at 0");
    expectRect(
        Corner(Corner::bottomTrailing).apply(r, -0.9, 0.9, 0.05), {0.2, 0.2, 0.05, 0.8}, "trailing keeps minimum");
    expectRect(Corner(Corner::topTrailing).apply(r, 0.1, -0.1, 0.05), {0.2, 0.1, 0.5, 0.5}, "top-trailing");
    expectRect(Corner(Corner::bottomLeading).apply(r, 0.1, -0.1, 0.05), {0.3, 0.2, 0.3, 0.3}, "bottom-leading");
}
