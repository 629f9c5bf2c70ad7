/*
 * Checks how the shared edges between zones, called seams, are found, named, clamped and moved.
 * Layouts are built from lettered zones in fractions of the display; the finders group nearly
 * equal edges into seams, and such a seam is then passed back with a proposed coordinate to be
 * clamped or to resize its zones. A seam refers to its zones by id only, so the list given along
 * with it supplies the rectangles and may differ from the one it was found in. Expected seams are
 * also written in letters, which helpers turn into ids.
 */
#include "Window/ZoneSeams.h"

#include <gtest/gtest.h>

#include <ostream>

using ZoneSeams::Axis;
using ZoneSeams::Seam;

namespace {

// Zones named by letter; their ids sort in the opposite order of the letters, so a test that
// reads ids in layout order where sorted order is due (or the other way round) fails.
QUuid idOf(char letter)
{
    // 'A' becomes 000000ff and 'C' 000000fd in the first group. The padding to 8 hex digits is
    // needed: QUuid turns a malformed string into the null id, which would make all the letters
    // equal.
    return QUuid(QStringLiteral("%1-0000-4000-8000-00000000000a").arg(0xff - (letter - 'A'), 8, 16, QLatin1Char('0')));
}

Zone zone(char letter, double x, double y, double w, double h)
{
    return Zone{idOf(letter), QRectF(x, y, w, h), QString(QLatin1Char(letter))};
}

QString text(const QUuid &id)
{
    // QUuid prints lower case with braces by default, while seam identifiers use upper case
    // without them.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

struct ExpectedSeam
{
    double coord;
    const char *before; // zone letters in layout order
    const char *after;
    // The extent runs along the seam, on the other axis, and covers only the stretch where both
    // sides have zones.
    double extentStart;
    double extentEnd;
};

// Keeps the order of the letters, and QList equality depends on order, so a seam listing the right
// zones in another order fails.
QList<QUuid> ids(const char *letters)
{
    QList<QUuid> result;
    for (const char *c = letters; *c; ++c)
        result.append(idOf(*c));
    return result;
}

struct SeamCase
{
    const char *name;
    QList<Zone> zones;
    // An empty list means that no seam may be found on that axis, since the counts are compared as
    // well.
    std::vector<ExpectedSeam> vertical;
    std::vector<ExpectedSeam> horizontal;
};

void PrintTo(const SeamCase &c, std::ostream *os)
{
    *os << c.name;
}

void expectSeams(const QList<Seam> &actual, const std::vector<ExpectedSeam> &expected, Axis axis)
{
    // Guards the indexing below. A fatal failure only leaves this helper, so the calling test
    // still goes on to the other axis.
    ASSERT_EQ(actual.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "seam " << i);
        const Seam &s = actual[qsizetype(i)];
        EXPECT_EQ(s.axis, axis);
        EXPECT_DOUBLE_EQ(s.coord, expected[i].coord);
        EXPECT_EQ(s.beforeZoneIDs, ids(expected[i].before));
        EXPECT_EQ(s.afterZoneIDs, ids(expected[i].after));
        EXPECT_DOUBLE_EQ(s.extentStart, expected[i].extentStart);
        EXPECT_DOUBLE_EQ(s.extentEnd, expected[i].extentEnd);
    }
}

class SeamsOfALayout : public ::testing::TestWithParam<SeamCase>
{ };

const double oneThird = 1.0 / 3.0;

} // namespace

TEST_P(SeamsOfALayout, AreFoundOnBothAxes)
{
    const SeamCase &c = GetParam();
    {
        // A trace lasts until its scope ends; the braces keep this label out of the horizontal
        // failures.
        SCOPED_TRACE("vertical");
        expectSeams(ZoneSeams::verticalSeams(c.zones), c.vertical, Axis::vertical);
    }
    {
        SCOPED_TRACE("horizontal");
        expectSeams(ZoneSeams::horizontalSeams(c.zones), c.horizontal, Axis::horizontal);
    }
}

// The tolerance of 0.004 is inclusive for joining edges and for display borders, but facing sides
// must overlap by more than it. As 0.504 - 0.5 need not equal 0.004 in binary, the exact cases
// also catch comparisons upset by rounding. In the 0.003 case the horizontal seam lists D, which
// touches the line from x 0.306 on although A ends at 0.3: the edge on the line decides
// membership, while the extent stays 0 to 0.3.
INSTANTIATE_TEST_SUITE_P(Layouts, SeamsOfALayout,
    ::testing::Values(
        SeamCase{"two columns", {zone('A', 0, 0, 0.5, 1), zone('B', 0.5, 0, 0.5, 1)}, {{0.5, "A", "B", 0, 1}}, {}},
        SeamCase{"2x2 grid: one seam per axis with both zones of each side",
            {zone('A', 0, 0, 0.5, 0.5), zone('B', 0.5, 0, 0.5, 0.5), zone('C', 0, 0.5, 0.5, 0.5),
                zone('D', 0.5, 0.5, 0.5, 0.5)},
            {{0.5, "AC", "BD", 0, 1}}, {{0.5, "AB", "CD", 0, 1}}},
        SeamCase{"three columns, in coordinate order whatever the zone order",
            {zone('C', 2 * oneThird, 0, oneThird, 1), zone('A', 0, 0, oneThird, 1),
                zone('B', oneThird, 0, oneThird, 1)},
            {{oneThird, "A", "B", 0, 1}, {2 * oneThird, "B", "C", 0, 1}}, {}},
        SeamCase{"a full-width zone below two halves straddles the vertical line: the seam stops above it",
            {zone('A', 0, 0, 0.5, 0.6), zone('B', 0.5, 0, 0.5, 0.6), zone('C', 0, 0.6, 1, 0.4)},
            {{0.5, "A", "B", 0, 0.6}}, {{0.6, "AB", "C", 0, 1}}},
        SeamCase{"edges 0.003 apart form one seam at the smaller value",
            {zone('A', 0, 0, 0.5, 1), zone('B', 0.503, 0, 0.497, 1)}, {{0.5, "A", "B", 0, 1}}, {}},
        SeamCase{"edges exactly 0.004 apart still join", {zone('A', 0, 0, 0.5, 1), zone('B', 0.504, 0, 0.496, 1)},
            {{0.5, "A", "B", 0, 1}}, {}},
        SeamCase{"edges 0.005 apart are two clusters with one side each: no seam",
            {zone('A', 0, 0, 0.5, 1), zone('B', 0.505, 0, 0.495, 1)}, {}, {}},
        SeamCase{"values 0.003 apart: clusters are measured from their first value",
            // Edges at 0.3, 0.303, 0.306: 0.303 joins 0.3, 0.306 starts a cluster of its own and
            // takes B (0.003 away) as well.
            {zone('A', 0, 0, 0.3, 0.5), zone('B', 0.303, 0, 0.697, 1), zone('C', 0, 0.5, 0.306, 0.5),
                zone('D', 0.306, 0.5, 0.694, 0.5)},
            {{0.3, "A", "B", 0, 0.5}, {0.306, "C", "BD", 0.5, 1}}, {{0.5, "A", "CD", 0, 0.3}}},
        SeamCase{"zones touching only at a corner", {zone('A', 0, 0, 0.5, 0.5), zone('B', 0.5, 0.5, 0.5, 0.5)}, {}, {}},
        SeamCase{"facing sides overlapping by exactly 0.004",
            {zone('A', 0, 0, 0.5, 0.5), zone('B', 0.5, 0.496, 0.5, 0.504)}, {}, {}},
        SeamCase{"facing sides overlapping by 0.005", {zone('A', 0, 0, 0.5, 0.5), zone('B', 0.5, 0.495, 0.5, 0.505)},
            {{0.5, "A", "B", 0.495, 0.5}}, {}},
        SeamCase{"edges at 0.004 and 0.996 are display borders",
            {zone('A', 0, 0, 0.004, 1), zone('B', 0.004, 0, 0.992, 1), zone('C', 0.996, 0, 0.004, 1)}, {}, {}},
        SeamCase{"an edge at 0.005 is inside the window", {zone('A', 0, 0, 0.005, 1), zone('B', 0.005, 0, 0.995, 1)},
            {{0.005, "A", "B", 0, 1}}, {}},
        SeamCase{"a zone stored with a negative width counts by its normalised edges",
            {zone('A', 0.5, 0, -0.5, 1), zone('B', 0.5, 0, 0.5, 1)}, {{0.5, "A", "B", 0, 1}}, {}},
        SeamCase{"no zones", {}, {}, {}}));

TEST(ZoneSeams, TheIdentifierNamesTheAxisAndBothSidesSortedInUpperCase)
{
    const QList<Zone> grid{zone('A', 0, 0, 0.5, 0.5), zone('B', 0.5, 0, 0.5, 0.5), zone('C', 0, 0.5, 0.5, 0.5),
        zone('D', 0.5, 0.5, 0.5, 0.5)};
    const QList<Seam> vertical = ZoneSeams::verticalSeams(grid);
    ASSERT_EQ(vertical.size(), 1);
    // C's id sorts before A's.
    EXPECT_EQ(vertical[0].id,
        QStringLiteral("v|%1,%2|%3,%4").arg(text(idOf('C')), text(idOf('A')), text(idOf('D')), text(idOf('B'))));
    const QList<Seam> horizontal = ZoneSeams::horizontalSeams(grid);
    ASSERT_EQ(horizontal.size(), 1);
    EXPECT_EQ(horizontal[0].id,
        QStringLiteral("h|%1,%2|%3,%4").arg(text(idOf('B')), text(idOf('A')), text(idOf('D')), text(idOf('C'))));
    EXPECT_EQ(ZoneSeams::verticalSeams(grid), vertical) << "the same zones give the same seams";
}

namespace {

// The range runs from the before zones' left edge plus 0.05 to the after zones' right edge minus
// 0.05. For the first seam of three columns that is 0.05 to 2/3 - 0.05, about 0.617.
struct ClampCase
{
    const char *name;
    QList<Zone> layout; // where the seam is found (its first vertical seam)
    QList<Zone> clampIn; // the zones it is clamped against
    double proposed;
    double expected;
};

void PrintTo(const ClampCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClampingASeam : public ::testing::TestWithParam<ClampCase>
{ };

const QList<Zone> halves{zone('A', 0, 0, 0.5, 1), zone('B', 0.5, 0, 0.5, 1)};
const QList<Zone> columns{
    zone('A', 0, 0, oneThird, 1), zone('B', oneThird, 0, oneThird, 1), zone('C', 2 * oneThird, 0, oneThird, 1)};
// Leaves no valid range: the lower limit is 0.6 + 0.05 = 0.65 and the upper one 0.62 - 0.05 =
// 0.57. The seam then keeps its own 0.61 instead of jumping to either limit.
const QList<Zone> narrow{zone('A', 0.6, 0, 0.01, 1), zone('B', 0.61, 0, 0.01, 1)};

} // namespace

TEST_P(ClampingASeam, KeepsEveryZoneBesideItAtLeastTheMinimumSize)
{
    const ClampCase &c = GetParam();
    const QList<Seam> seams = ZoneSeams::verticalSeams(c.layout);
    // Must be fatal, because first() on an empty list is undefined.
    ASSERT_FALSE(seams.isEmpty());
    EXPECT_NEAR(ZoneSeams::clampedCoord(c.proposed, seams.first(), c.clampIn), c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampingASeam,
    ::testing::Values(ClampCase{"halves, inside the range", halves, halves, 0.3, 0.3},
        ClampCase{"halves, dragged to 0.97", halves, halves, 0.97, 0.95},
        ClampCase{"halves, dragged to 0.02", halves, halves, 0.02, 0.05},
        ClampCase{"three columns: the middle column limits the first seam", columns, columns, 0.8, 2 * oneThird - 0.05},
        ClampCase{"three columns: the first column limits it the other way", columns, columns, 0.01, 0.05},
        ClampCase{"a seam between zones too narrow to move stays where it is", narrow, narrow, 0.3, 0.61},
        ClampCase{"before zones gone from the list: 0.05 from the left border", halves, {zone('B', 0.5, 0, 0.5, 1)},
            0.0, 0.05},
        ClampCase{"after zones gone from the list: 0.05 from the right border", halves, {zone('A', 0, 0, 0.5, 1)}, 1.0,
            0.95}));

TEST(ZoneSeams, MovingASeamResizesBothSidesAndLeavesOtherZonesAlone)
{
    const QList<Zone> layout{zone('A', 0, 0, 0.5, 0.6), zone('B', 0.5, 0, 0.5, 0.6), zone('C', 0, 0.6, 1, 0.4)};
    const Seam seam = ZoneSeams::verticalSeams(layout).first();
    // Only the edge on the seam moves. A keeps its left edge at 0 and grows to 0.7; B keeps its
    // right edge at 1, so its width shrinks to 0.3.
    const QList<Zone> moved = ZoneSeams::zones(layout, seam, 0.7);
    ASSERT_EQ(moved.size(), 3);
    EXPECT_EQ(moved[0], zone('A', 0, 0, 0.7, 0.6));
    EXPECT_NEAR(moved[1].rect.x(), 0.7, 1e-12);
    EXPECT_NEAR(moved[1].rect.width(), 0.3, 1e-12);
    EXPECT_EQ(moved[1].rect.y(), 0);
    EXPECT_EQ(moved[1].rect.height(), 0.6);
    EXPECT_EQ(moved[1].id, idOf('B'));
    EXPECT_EQ(moved[1].name, QStringLiteral("B"));
    EXPECT_EQ(moved[2], layout[2]) << "the zone straddling the seam's line is not beside the seam";

    const QList<Seam> again = ZoneSeams::verticalSeams(moved);
    ASSERT_EQ(again.size(), 1);
    // The identifier is built from the axis and zone ids, not from the coordinate, so it can be
    // used to find the same seam again after a move.
    EXPECT_EQ(again[0].id, seam.id) << "the moved seam keeps its identifier";
    EXPECT_NEAR(again[0].coord, 0.7, 1e-12);
}

TEST(ZoneSeams, MovingAHorizontalSeamOfAGridMovesAllFourZonesAndIsClamped)
{
    const QList<Zone> grid{zone('A', 0, 0, 0.5, 0.5), zone('B', 0.5, 0, 0.5, 0.5), zone('C', 0, 0.5, 0.5, 0.5),
        zone('D', 0.5, 0.5, 0.5, 0.5)};
    const Seam seam = ZoneSeams::horizontalSeams(grid).first();
    const QList<Zone> moved = ZoneSeams::zones(grid, seam, 0.99);
    // The proposed 0.99 is cut to 1 - 0.05 = 0.95 before the zones change, so the lower row keeps
    // the minimum height of 0.05.
    const QList<QRectF> expected{{0, 0, 0.5, 0.95}, {0.5, 0, 0.5, 0.95}, {0, 0.95, 0.5, 0.05}, {0.5, 0.95, 0.5, 0.05}};
    ASSERT_EQ(moved.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(moved[i].rect.x(), expected[i].x(), 1e-12);
        EXPECT_NEAR(moved[i].rect.y(), expected[i].y(), 1e-12);
        EXPECT_NEAR(moved[i].rect.width(), expected[i].width(), 1e-12);
        EXPECT_NEAR(moved[i].rect.height(), expected[i].height(), 1e-12);
        // The result keeps the input order, which lets callers match zones by index.
        EXPECT_EQ(moved[i].id, grid[i].id);
    }
}

TEST(ZoneSeams, AZoneListedOnBothSidesOfASeamIsTreatedAsABeforeZone)
{
    const QList<Zone> layout{zone('A', 0, 0, 0.5, 1), zone('B', 0.5, 0, 0.5, 1)};
    Seam seam = ZoneSeams::verticalSeams(layout).first();
    // As a before zone, A moves its right edge and becomes 0 to 0.4; as an after zone it would
    // move its left edge and become 0.4 to 0.5. The target also passes the clamp if A's right edge
    // limits the after side, since 0.5 - 0.05 = 0.45.
    seam.afterZoneIDs.append(idOf('A'));
    const QList<Zone> moved = ZoneSeams::zones(layout, seam, 0.4);
    EXPECT_EQ(moved[0].rect, QRectF(0, 0, 0.4, 1));
}
