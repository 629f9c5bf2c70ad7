/*
 * Runs the hotkey actions that send a window to a zone, or step it from zone to zone, through a
 * table of scenarios. A row supplies the screens, layouts, starting frame, keys and the frame the
 * window must end in. One parameterised body starts the fixture on those screens, binds the
 * layouts, applies the preferences and any live layout, and then presses the keys. Rows share no
 * state, so they can be added or reordered freely.
 */
#include "ActionFixture.h"

namespace {

const QRectF left(0, 0, 1920, 1080);
const QRectF rightOfIt(1920, 0, 1920, 1080);
// Centres are (960, 540) for the first display and (961, 1620) here. The point of difference in x
// must not make this display count as being to the right, while a step down does reach it and
// lands at x = 1.
const QRectF belowIt(1, 1080, 1920, 1080); // centres 1 point apart in x

struct ZoneCase
{
    const char *name;
    QList<QRectF> screens;
    QList<Layout> layouts; // bound to the screens in order
    QRectF start;
    QList<HotkeyAction> keys;
    std::optional<QRectF> expected; // none: the window does not move
    // Replaces only the live layout of the first screen and leaves the bound one alone. With two
    // columns bound and three live, moveToZone(3) finds x = 1280, while moveToZoneOnDisplay(3, 1)
    // finds no zone 3 and the window stays.
    std::optional<Layout> liveOnFirst = std::nullopt;
    // With gap 10 and margin 5 the left column (0, 0, 960, 1080) becomes (5, 5, 950, 1070): 5
    // points go at the outer edges and 5, half the gap, at the edge shared with the next column.
    double gap = 0;
    double margin = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ZoneCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const ZoneCase &c, std::ostream *os)
{
    *os << c.name;
}

const Layout fourZonesLevel = layout("Level",
    {
        zone(0, 0, 0.5, 0.5), // the window sits here
        zone(0.5, 0.0005, 0.5, 0.5), // centre 0.0005 lower: level, not below
        zone(0, 0.5, 0.5, 0.5), // clearly below
    });
const Layout justBelow = layout("Just below",
    {
        zone(0, 0, 0.5, 0.5),
        zone(0.5, 0.0015, 0.5, 0.5), // centre 0.0015 lower: below, and nearest along
        zone(0, 0.5, 0.5, 0.5),
    });
// The row that uses this starts at centre (1536, 324), right of both zones, so a step right has no
// candidate. The zone centres are (240, 135) and (240, 945); the first is nearer, 189 against 621
// points in y at equal x.
const Layout corners = layout("Corners", {zone(0, 0, 0.25, 0.25), zone(0, 0.75, 0.25, 0.25)});
// Stepping onto a display with this layout keeps the size and centres it: a window 960 wide lands
// at 1920 + (1920 - 960) / 2 = 2400.
const Layout noZones = layout("Empty", {});
const Layout fiveColumns = columns(5);
const Layout threeColumns = columns(3);

// The rows copy the layouts above, so those must stay defined first: objects in one file are
// initialised from top to bottom. A window within 8 points of a zone counts as in it and may step
// on to the next display. Any other window is floating and snaps to a zone of its own display, by
// direction first and otherwise by overlap: (760, 340, 400, 400) covers 200 points of each
// column's width, and the tie goes to the earlier zone.
const ZoneCase zoneCases[] = {
    {"zone 1 of the display's layout", {left}, {twoColumns()}, {100, 100, 800, 600}, {HotkeyAction::moveToZone(1)},
        QRectF(0, 0, 960, 1080)},
    {"zone 2", {left}, {twoColumns()}, {100, 100, 800, 600}, {HotkeyAction::moveToZone(2)}, QRectF(960, 0, 960, 1080)},
    {"zone beyond the layout", {left}, {twoColumns()}, {100, 100, 800, 600}, {HotkeyAction::moveToZone(3)},
        std::nullopt},
    {"zone 0", {left}, {twoColumns()}, {100, 100, 800, 600}, {HotkeyAction::moveToZone(0)}, std::nullopt},
    {"gap and margin apply", {left}, {twoColumns()}, {100, 100, 800, 600}, {HotkeyAction::moveToZone(1)},
        QRectF(5, 5, 950, 1070), std::nullopt, 10, 5},
    {"the live layout counts for move to zone", {left}, {twoColumns()}, {100, 100, 800, 600},
        {HotkeyAction::moveToZone(3)}, QRectF(1280, 0, 640, 1080), threeColumns},
    {"the bound layout counts for a zone on a display", {left}, {twoColumns()}, {100, 100, 800, 600},
        {HotkeyAction::moveToZoneOnDisplay(3, 1)}, std::nullopt, threeColumns},
    {"zone 1 on display 2", {left, rightOfIt}, {twoColumns(), threeColumns}, {100, 100, 800, 600},
        {HotkeyAction::moveToZoneOnDisplay(1, 2)}, QRectF(1920, 0, 640, 1080)},
    {"display 3 of two", {left, rightOfIt}, {twoColumns(), twoColumns()}, {100, 100, 800, 600},
        {HotkeyAction::moveToZoneOnDisplay(1, 3)}, std::nullopt},

    {"step right from the left column", {left}, {twoColumns()}, {0, 0, 960, 1080},
        {HotkeyAction::stepZone(Direction::right)}, QRectF(960, 0, 960, 1080)},
    {"step right from the right column, no display there", {left}, {twoColumns()}, {960, 0, 960, 1080},
        {HotkeyAction::stepZone(Direction::right)}, std::nullopt},
    {"step right within 8 points of the zone still steps", {left}, {twoColumns()}, {8, 8, 952, 1072},
        {HotkeyAction::stepZone(Direction::right)}, QRectF(960, 0, 960, 1080)},
    {"step right onto the next display enters at the aligned edge zone", {left, rightOfIt}, {grid(), rows()},
        {960, 540, 960, 540}, {HotkeyAction::stepZone(Direction::right)}, QRectF(1920, 540, 1920, 540)},
    {"the next display's layout has no zones: centred at the same size", {left, rightOfIt}, {twoColumns(), noZones},
        {960, 0, 960, 1080}, {HotkeyAction::stepZone(Direction::right)}, QRectF(2400, 0, 960, 1080)},
    {"down is towards the display below", {left, belowIt}, {rows(), rows()}, {0, 540, 1920, 540},
        {HotkeyAction::stepZone(Direction::down)}, QRectF(1, 1080, 1920, 540)},
    {"displays whose centres are 1 point apart are level", {left, belowIt}, {rows(), rows()}, {0, 540, 1920, 540},
        {HotkeyAction::stepZone(Direction::right)}, std::nullopt},
    {"up from the display below", {left, belowIt}, {rows(), rows()}, {1, 1080, 1920, 540},
        {HotkeyAction::stepZone(Direction::up)}, QRectF(0, 540, 1920, 540)},
    {"a floating window snaps into the zone on its right", {left}, {twoColumns()}, {760, 340, 400, 400},
        {HotkeyAction::stepZone(Direction::right)}, QRectF(960, 0, 960, 1080)},
    {"nothing above: the zone it overlaps most, the earlier of equals", {left}, {twoColumns()}, {760, 340, 400, 400},
        {HotkeyAction::stepZone(Direction::up)}, QRectF(0, 0, 960, 1080)},
    {"a floating window never leaves its display", {left, rightOfIt}, {twoColumns(), twoColumns()},
        {1500, 100, 400, 600}, {HotkeyAction::stepZone(Direction::right)}, QRectF(960, 0, 960, 1080)},
    {"equal along: the smaller distance across wins", {left}, {grid()}, {0, 0, 960, 540},
        {HotkeyAction::stepZone(Direction::down)}, QRectF(0, 540, 960, 540)},
    {"centres 0.0005 apart are level", {left}, {fourZonesLevel}, {0, 0, 960, 540},
        {HotkeyAction::stepZone(Direction::down)}, QRectF(0, 540, 960, 540)},
    {"centres 0.0015 apart are not, and the distance along decides first", {left}, {justBelow}, {0, 0, 960, 540},
        {HotkeyAction::stepZone(Direction::down)}, QRectF(960, 2, 960, 540)}, // 1.62 on whole pixels,
    {"outside every zone and nothing that way: the nearest zone", {left}, {corners}, {1436, 224, 200, 200},
        {HotkeyAction::stepZone(Direction::right)}, QRectF(0, 0, 480, 270)},
    {"stepping back and forth", {left}, {columns(3)}, {0, 0, 640, 1080},
        {HotkeyAction::stepZone(Direction::right), HotkeyAction::stepZone(Direction::right),
            HotkeyAction::stepZone(Direction::left)},
        QRectF(640, 0, 640, 1080)},
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from ActionFixture.
class ZoneActions : public ActionFixture, public ::testing::WithParamInterface<ZoneCase>
{ };

} // namespace

TEST_P(ZoneActions, PlaceTheWindow)
{
    const ZoneCase &c = GetParam();
    // Screens come first because the layouts are bound to them in order.
    start(c.screens);
    bindLayouts(c.layouts);
    preferences.setZoneGap(c.gap);
    preferences.setScreenMargin(c.margin);
    if (c.liveOnFirst)
        store->setLiveLayout(*c.liveOnFirst, uuid(0));
    expectKeysPlace(c.start, c.keys, c.expected);
}

// Tests are numbered by row, as in Table/ZoneActions.PlaceTheWindow/0, so a row inserted in the
// middle renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Table, ZoneActions, ::testing::ValuesIn(zoneCases));
