/*
 * Runs tables of keys that size a window on its own display or carry it to a neighbouring one. A
 * table row is one test with a fresh fixture: the body sets up screens, layouts and preferences,
 * then expectKeysPlace() opens a window at the row's start, presses the keys in turn and compares
 * the final frame. Because nothing carries over between rows, any memory an action uses, such as
 * the frame before filling, comes from the row's own keys. A separate test at the end covers a
 * live layout on the target display.
 */
#include "ActionFixture.h"

namespace {

const QRectF primary(0, 0, 1920, 1080);
const QRectF second(1920, 0, 1920, 1080);

struct SizeCase
{
    const char *name;
    QRectF start;
    QList<HotkeyAction> keys;
    std::optional<QRectF> expected; // none: the window does not move
    // Margin and gap are in points and go into the preferences before the first key.
    double margin = 0;
    double gap = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SizeCase. A failing row is then reported by its name.
void PrintTo(const SizeCase &c, std::ostream *os)
{
    *os << c.name;
}

const QRectF filled(5, 5, 1910, 1070); // margin 5
// Filling again returns to the remembered frame. Without one, the window gets 70 % of the display,
// centred: 0.7 × 1920 = 1344 wide at (1920 - 1344) / 2 = 288. A frame counts as filled up to 2
// points off, so x 7 against 5 does and x 8 does not.
const HotkeyAction fill = HotkeyAction::fillDisplay();
// Adds 60 points to width and height, 30 on each side: 800 × 600 at 100 becomes 860 × 660 at 70. A
// side close to the display's edge stays where it is. The result is kept within the margin: from x
// 1100 the right edge would reach 1930, so the window moves to 1915 - 860 = 1055.
const HotkeyAction larger = HotkeyAction::makeLarger();
// Takes off 60 points but stops at a quarter of the bounds, 480 × 270 here. A width of 500 ends at
// 480 and not 440, while one of 400 is already below the limit and stays.
const HotkeyAction smaller = HotkeyAction::makeSmaller();
// Steps through a half, a third and two thirds, continuing from the size the window is near: 1278
// wide at x 2 passes for two thirds (1280), so the half follows.
const HotkeyAction leftCycle = HotkeyAction::sizeCycle(Direction::left);

// The thirds take margin and gap off first: (1910 - 2 × 10) / 3 = 630, so the second starts at 5 +
// 630 + 10 = 645. Almost maximising uses 90 % of the whole display, 1728 × 972. Centring does not
// clamp, which puts a 2000 wide window at x -40.
const SizeCase sizeCases[] = {
    {"fill inside the margin", home, {fill}, filled, 5},
    {"fill twice returns exactly", home, {fill, fill}, home, 5},
    {"fill three times fills again", home, {fill, fill, fill}, filled, 5},
    {"fill on a filled window without memory: 70 % centred", filled, {fill}, QRectF(288, 162, 1344, 756), 5},
    {"then fill again", filled, {fill, fill}, filled, 5},
    {"2 points off the fill target counts as filled", QRectF(7, 3, 1908, 1072), {fill}, QRectF(288, 162, 1344, 756), 5},
    {"3 points off does not", QRectF(8, 5, 1907, 1070), {fill}, filled, 5},
    {"a window moved after filling fills again", home, {fill, HotkeyAction::moveToZone(1), fill}, filled, 5},
    {"centre keeps the size", home, {HotkeyAction::centerOnDisplay()}, QRectF(560, 240, 800, 600), 5},
    {"centre of a window larger than the display", QRectF(10, 10, 2000, 1200), {HotkeyAction::centerOnDisplay()},
        QRectF(-40, -60, 2000, 1200)},
    {"almost maximise ignores margin and gap", home, {HotkeyAction::almostMaximize()}, QRectF(96, 54, 1728, 972), 5,
        10},
    {"maximise height", home, {HotkeyAction::maximizeHeight()}, QRectF(100, 5, 800, 1070), 5},
    {"maximise width", home, {HotkeyAction::maximizeWidth()}, QRectF(5, 100, 1910, 600), 5},
    {"first third", home, {HotkeyAction::firstThird()}, QRectF(5, 5, 630, 1070), 5, 10},
    {"centre third", home, {HotkeyAction::centerThird()}, QRectF(645, 5, 630, 1070), 5, 10},
    {"last third", home, {HotkeyAction::lastThird()}, QRectF(1285, 5, 630, 1070), 5, 10},
    {"size cycle starts at the half", home, {leftCycle}, QRectF(0, 0, 960, 1080)},
    {"then one third", home, {leftCycle, leftCycle}, QRectF(0, 0, 640, 1080)},
    {"then two thirds", home, {leftCycle, leftCycle, leftCycle}, QRectF(0, 0, 1280, 1080)},
    {"then the half again", home, {leftCycle, leftCycle, leftCycle, leftCycle}, QRectF(0, 0, 960, 1080)},
    {"near two thirds goes to the half", QRectF(2, 0, 1278, 1082), {leftCycle}, QRectF(0, 0, 960, 1080)},
    {"right side", home, {HotkeyAction::sizeCycle(Direction::right), HotkeyAction::sizeCycle(Direction::right)},
        QRectF(1280, 0, 640, 1080)},
    {"down starts at the bottom half", home, {HotkeyAction::sizeCycle(Direction::down)}, QRectF(0, 540, 1920, 540)},
    {"up then one third", home, {HotkeyAction::sizeCycle(Direction::up), HotkeyAction::sizeCycle(Direction::up)},
        QRectF(0, 0, 1920, 360)},
    {"larger about the centre", home, {larger}, QRectF(70, 70, 860, 660)},
    {"larger at the left edge grows to the right", QRectF(3, 100, 800, 600), {larger}, QRectF(3, 70, 860, 660)},
    {"larger at the right edge grows to the left", QRectF(1117, 100, 800, 600), {larger}, QRectF(1057, 70, 860, 660)},
    {"larger is clamped into the bounds", QRectF(1100, 100, 800, 600), {larger}, QRectF(1055, 70, 860, 660), 5},
    {"larger never exceeds the bounds", QRectF(20, 20, 1880, 1040), {larger}, QRectF(5, 5, 1910, 1070), 5},
    {"larger at full size does nothing", QRectF(5, 5, 1910, 1070), {larger}, std::nullopt, 5},
    {"smaller about the centre", home, {smaller}, QRectF(130, 130, 740, 540)},
    {"smaller keeps a quarter of the bounds", QRectF(100, 100, 500, 300), {smaller}, QRectF(110, 115, 480, 270)},
    {"smaller leaves a narrow window's width", QRectF(100, 100, 400, 600), {smaller}, QRectF(100, 130, 400, 540)},
    {"a small window is not moved at all", QRectF(100, 100, 400, 200), {smaller}, std::nullopt},
};

class SizeActions : public ActionFixture, public ::testing::WithParamInterface<SizeCase>
{ };

} // namespace

TEST_P(SizeActions, SizeTheWindowOnItsDisplay)
{
    const SizeCase &c = GetParam();
    start();
    bindLayouts({twoColumns()});
    // The actions object exists by now, so the rows hold only if it reads margin and gap when a
    // key is pressed, not when it is built.
    preferences.setScreenMargin(c.margin);
    preferences.setZoneGap(c.gap);
    expectKeysPlace(c.start, c.keys, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SizeActions, ::testing::ValuesIn(sizeCases));

namespace {

struct DisplayCase
{
    const char *name;
    QList<QRectF> screens;
    // Layout i is bound to screen i.
    QList<Layout> layouts;
    QRectF start;
    HotkeyAction key;
    std::optional<QRectF> expected;
    // Leaves the first screen without usable space, so no context can be worked out for a window
    // there.
    bool emptyVisibleFrameOnFirst = false;
};

void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << c.name;
}

const Layout empty = layout("Empty", {});

// The window keeps its zone number: column 3 of 3 becomes column 3 of 5, at 1920 + 2 × 384 = 2688.
// With two zones there, number 3 is missing, and the window's centre at 1600 of 1920 picks the
// right column, at 2880. Where no zone can be used the window is centred at its size, a 960 wide
// one at 1920 + 480 = 2400.
const DisplayCase displayCases[] = {
    {"next display, same zone number", {primary, second}, {columns(3), columns(5)}, {1280, 0, 640, 1080},
        HotkeyAction::moveToDisplay(Direction::right), QRectF(2688, 0, 384, 1080)},
    {"fewer zones there: the zone nearest the window's centre", {primary, second}, {columns(3), twoColumns()},
        {1280, 0, 640, 1080}, HotkeyAction::moveToDisplay(Direction::right), QRectF(2880, 0, 960, 1080)},
    {"a floating window keeps the number of its best-matching zone", {primary, second}, {twoColumns(), columns(4)},
        {100, 100, 200, 200}, HotkeyAction::moveToDisplay(Direction::right), QRectF(1920, 0, 480, 1080)},
    {"previous display", {primary, second}, {twoColumns(), twoColumns()}, {2880, 0, 960, 1080},
        HotkeyAction::moveToDisplay(Direction::left), QRectF(960, 0, 960, 1080)},
    {"no wrap at the leftmost display", {primary, second}, {twoColumns(), twoColumns()}, {0, 0, 960, 1080},
        HotkeyAction::moveToDisplay(Direction::left), std::nullopt},
    {"a single display", {primary}, {twoColumns()}, {0, 0, 960, 1080}, HotkeyAction::moveToDisplay(Direction::right),
        std::nullopt},
    {"up does nothing", {primary, QRectF(0, -1080, 1920, 1080)}, {twoColumns(), twoColumns()}, {0, 0, 960, 1080},
        HotkeyAction::moveToDisplay(Direction::up), std::nullopt},
    {"ordered by their left edges, not by the list", {second, primary}, {twoColumns(), twoColumns()}, {0, 0, 960, 1080},
        HotkeyAction::moveToDisplay(Direction::right), QRectF(1920, 0, 960, 1080)},
    {"a layout without zones there: centred at the same size", {primary, second}, {twoColumns(), empty},
        {0, 0, 960, 1080}, HotkeyAction::moveToDisplay(Direction::right), QRectF(2400, 0, 960, 1080)},
    {"no context here: centred on the neighbour", {primary, second}, {twoColumns(), twoColumns()}, {100, 100, 800, 600},
        HotkeyAction::moveToDisplay(Direction::right), QRectF(2480, 240, 800, 600), true},
};

class DisplayActions : public ActionFixture, public ::testing::WithParamInterface<DisplayCase>
{ };

} // namespace

TEST_P(DisplayActions, MoveBetweenDisplays)
{
    const DisplayCase &c = GetParam();
    QList<PlatformScreen> screens;
    for (int i = 0; i < c.screens.size(); ++i) {
        // Only the visible frame is emptied; the full frame keeps its size and place.
        const QRectF visible
            = i == 0 && c.emptyVisibleFrameOnFirst ? QRectF(c.screens[i].topLeft(), QSizeF(0, 0)) : c.screens[i];
        screens.append(PlatformScreen{QStringLiteral("SIM-%1").arg(i + 1), c.screens[i], visible, i == 0, {}});
    }
    sim.setScreens(screens);
    // start() would replace these screens with ones whose visible frame equals the full frame.
    startWith();
    bindLayouts(c.layouts);
    expectKeysPlace(c.start, {c.key}, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayActions, ::testing::ValuesIn(displayCases));

TEST_F(ActionFixture, MoveToDisplayIgnoresALiveLayoutOfTheTarget)
{
    start({primary, second});
    bindLayouts({twoColumns(), twoColumns()});
    // If the live layout counted, the window would land in its second column, 480 wide at x 2400.
    // The bound two columns give 960 at x 2880.
    store->setLiveLayout(columns(4), uuid(1));
    const WindowRef w = addWindow(QRectF(960, 0, 960, 1080));
    press(HotkeyAction::moveToDisplay(Direction::right));
    EXPECT_EQ(frame(w), QRectF(2880, 0, 960, 1080));
}
