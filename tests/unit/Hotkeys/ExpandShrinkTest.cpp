/*
 * Checks how a window grows and shrinks zone by zone, in two ways. The table presses real keys on
 * one 1920 × 1080 screen with the row's layout bound and compares the window's final frame. The
 * ZoneNavigationRules tests need no desktop: they call the neighbour search and the rectangle
 * growth directly, with fractions of the display from 0 to 1. A failure in the table alone thus
 * points to the steps around those two functions.
 */
#include "ActionFixture.h"

#include "Hotkeys/ZoneNavigation.h"

namespace {

struct SpanCase
{
    const char *name;
    Layout layout;
    QRectF start;
    QList<HotkeyAction> keys;
    std::optional<QRectF> expected; // none: the window does not move
};

void PrintTo(const SpanCase &c, std::ostream *os)
{
    *os << c.name;
}

// Both right zones start at 0.5, so they are equally near to the left one. The window keeps its
// own height when it grows, whichever of them is taken.
const Layout splitRight = layout("Split right",
    {
        zone(0, 0, 0.5, 1, "Left"),
        zone(0.5, 0, 0.5, 0.5, "Right top"),
        zone(0.5, 0.5, 0.5, 0.5, "Right bottom"),
    });
// The right zone is taller than either left one, and the two left zones form a single column.
const Layout stackedLeft = layout("Stacked left",
    {
        zone(0, 0, 0.5, 0.5),
        zone(0, 0.5, 0.5, 0.5),
        zone(0.5, 0, 0.5, 1),
    });
// The zones meet only at the point (0.5, 0.5), so neither lies directly beside the other.
const Layout cornerOnly = layout("Corner only", {zone(0, 0, 0.5, 0.5), zone(0.5, 0.5, 0.5, 0.5)});
const Layout oneZone = layout("One zone", {zone(0, 0, 0.5, 0.5)});

const HotkeyAction expandRight = HotkeyAction::expandZone(Direction::right);
// For shrinking, the direction names the side that is given up; for expanding, the side that moves
// outwards.
const HotkeyAction shrinkRight = HotkeyAction::shrinkZone(Direction::right);
const HotkeyAction shrinkLeft = HotkeyAction::shrinkZone(Direction::left);

// In the 40 % row the window spans 288 to 672 and overlaps the columns 0 to 480 and 480 to 960 by
// 192 each. Neither counts as covered, so the earlier one is the base and growing right gives 0 to
// 960. Shrinking drops the outermost covered zones on the named side: of three 640 wide columns,
// 640 to 1920 remain. It does nothing if no zone would be left, as with two stacked zones that
// share their left edge.
const SpanCase spanCases[] = {
    {"expand right over the right column", twoColumns(), {0, 0, 960, 1080}, {expandRight}, QRectF(0, 0, 1920, 1080)},
    {"nothing further right", twoColumns(), {0, 0, 1920, 1080}, {expandRight}, std::nullopt},
    {"expand left, then up", grid(), {960, 540, 960, 540},
        {HotkeyAction::expandZone(Direction::left), HotkeyAction::expandZone(Direction::up)}, QRectF(0, 0, 1920, 1080)},
    {"two neighbours at the same edge", splitRight, {0, 0, 960, 1080}, {expandRight}, QRectF(0, 0, 1920, 1080)},
    {"the window keeps its height where the neighbour is taller", stackedLeft, {0, 0, 960, 540}, {expandRight},
        QRectF(0, 0, 1920, 540)},
    {"40 % of two zones covers neither: the best-matching zone is the base", columns(4), {288, 0, 384, 1080},
        {expandRight}, QRectF(0, 0, 960, 1080)},
    {"a window in no zone does not expand", oneZone, {1400, 800, 300, 200}, {expandRight}, std::nullopt},
    {"a zone touching only at a corner is reached by its centre", cornerOnly, {0, 0, 960, 540}, {expandRight},
        QRectF(0, 0, 1920, 540)},
    {"shrink left drops the leftmost column", columns(3), {0, 0, 1920, 1080}, {shrinkLeft}, QRectF(640, 0, 1280, 1080)},
    {"shrink right drops the rightmost column", columns(3), {0, 0, 1920, 1080}, {shrinkRight},
        QRectF(0, 0, 1280, 1080)},
    {"a single column of two stacked zones does not shrink sideways", stackedLeft, {0, 0, 960, 1080}, {shrinkLeft},
        std::nullopt},
    {"but shrinks from below", stackedLeft, {0, 0, 960, 1080}, {HotkeyAction::shrinkZone(Direction::down)},
        QRectF(0, 0, 960, 540)},
    {"one covered zone does not shrink", twoColumns(), {0, 0, 960, 1080}, {shrinkRight}, std::nullopt},
    {"expand right then shrink right returns", columns(3), {640, 0, 640, 1080}, {expandRight, shrinkRight},
        QRectF(640, 0, 640, 1080)},
};

class ExpandShrink : public ActionFixture, public ::testing::WithParamInterface<SpanCase>
{ };

} // namespace

TEST_P(ExpandShrink, GrowAndShrinkAcrossZones)
{
    const SpanCase &c = GetParam();
    start();
    bindLayouts({c.layout});
    expectKeysPlace(c.start, c.keys, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ExpandShrink, ::testing::ValuesIn(spanCases));

TEST(ZoneNavigationRules, NeighbourSearch)
{
    // Spans 0.25 to 0.5 both ways, so a zone to the right has to begin at about 0.5.
    const QRectF base(0.25, 0.25, 0.25, 0.25);
    struct Case
    {
        const char *name;
        QList<QRectF> zones;
        Direction direction;
        std::optional<int> expected; // index into zones
    };
    // A zone starting at 0.4995 reaches 0.0005 into the base and still counts as beyond it. The
    // same small overlap along the other axis is too little to make a zone adjacent, so the corner
    // zone loses to a real neighbour although it comes first in the list. It is found by its
    // centre once no adjacent zone is left.
    const Case cases[] = {
        {"overlapping the base by less than the tolerance still lies beyond", {{0.4995, 0.25, 0.2, 0.25}},
            Direction::right, 0},
        {"a gap does not matter", {{0.7, 0.25, 0.2, 0.25}}, Direction::right, 0},
        {"the nearest edge wins", {{0.8, 0.25, 0.1, 0.25}, {0.6, 0.25, 0.1, 0.25}}, Direction::right, 1},
        {"equal edges: the earlier", {{0.5, 0.25, 0.2, 0.1}, {0.5, 0.4, 0.2, 0.1}}, Direction::right, 0},
        {"a zone meeting the base only at a corner is no adjacent candidate",
            {{0.5, 0.4995, 0.2, 0.2}, {0.5, 0.25, 0.2, 0.25}}, Direction::right, 1},
        {"centre fall-back alone", {{0.5, 0.4995, 0.2, 0.2}}, Direction::right, 0},
        {"left takes the largest right edge", {{0.0, 0.25, 0.1, 0.25}, {0.1, 0.25, 0.15, 0.25}}, Direction::left, 1},
        {"up is towards smaller y", {{0.25, 0.6, 0.25, 0.2}, {0.25, 0.0, 0.25, 0.25}}, Direction::up, 1},
        {"down is towards larger y", {{0.25, 0.0, 0.25, 0.25}, {0.25, 0.5, 0.25, 0.2}}, Direction::down, 1},
        {"nothing that way", {{0.0, 0.25, 0.25, 0.25}}, Direction::right, std::nullopt},
    };
    for (const Case &c : cases) {
        QList<Zone> zones;
        for (const QRectF &r : c.zones)
            zones.append(zone(r.x(), r.y(), r.width(), r.height()));
        // The last argument holds ids of zones to pass over; it is empty here.
        const auto found = ZoneNavigation::expansionNeighbor(base, zones, c.direction, {});
        if (c.expected)
            EXPECT_EQ(found, zones.at(*c.expected)) << c.name;
        else
            EXPECT_EQ(found, std::nullopt) << c.name;
    }

    // Would be the neighbour to the right, but its id is passed as excluded, and no other zone is
    // left to take its place.
    const Zone excluded = zone(0.5, 0.25, 0.2, 0.25);
    EXPECT_EQ(ZoneNavigation::expansionNeighbor(base, {excluded}, Direction::right, {excluded.id}), std::nullopt);
}

TEST(ZoneNavigationRules, GrownRectangleExtendsAlongTheDirectionOnly)
{
    const QRectF base(0.25, 0.25, 0.25, 0.25);
    // Spans the full height, yet the result keeps the base's y and height. Only the right edge
    // moves, to 0.75, so the width becomes 0.5.
    const QRectF tall(0.5, 0.0, 0.25, 1.0);
    EXPECT_EQ(ZoneNavigation::expandedRect(base, tall, Direction::right), QRectF(0.25, 0.25, 0.5, 0.25));
    EXPECT_EQ(ZoneNavigation::expandedRect(base, QRectF(0, 0, 0.2, 1), Direction::left), QRectF(0, 0.25, 0.5, 0.25));
    EXPECT_EQ(ZoneNavigation::expandedRect(base, QRectF(0, 0, 1, 0.1), Direction::up), QRectF(0.25, 0, 0.25, 0.5));
    // The zone starts at 0.6, below the base's bottom at 0.5. The grown rectangle takes in the gap
    // and runs to 0.6 + 0.4 = 1, which makes it 0.75 high.
    EXPECT_EQ(
        ZoneNavigation::expandedRect(base, QRectF(0, 0.6, 1, 0.4), Direction::down), QRectF(0.25, 0.25, 0.25, 0.75));
}
