/*
 * Checks which windows count as standing on a screen, which of them occupy a zone, and which zone
 * a rectangle matches best. Each platform test adds windows to the simulation, passes its windows
 * and displays to the function and compares the answer. windows() decides by a window's centre,
 * counting the edges of the visible frame as inside, and gives the window's frame as fractions of
 * that visible frame. occupants() asks whether the centre lies in a zone, but leaves out the
 * zone's maximum edges. bestMatchingZone() compares overlap areas instead and needs no platform.
 */
#include "Display/ScreenSpace.h"
#include "Platform/Sim/SimPlatform.h"
#include "Window/WindowOccupancy.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A 1000 x 500 screen at the origin whose bottom 100 points a dock reserves, and a second screen
// to its right (window space).
const QRectF firstFrame(0, 0, 1000, 500);
const QRectF firstVisible(0, 0, 1000, 400);
const QRectF secondFrame(1000, 0, 800, 500);

class OccupancyTest : public ::testing::Test
{
protected:
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};

    void SetUp() override
    {
        sim.addScreen(firstFrame, firstVisible, QStringLiteral("first"), {}, true);
        // With no visible frame given, the whole 800 x 500 counts as visible; the fractions
        // expected for windows on this screen rest on that.
        sim.addScreen(secondFrame, std::nullopt, QStringLiteral("second"));
        sim.setDesktopCount(2);
    }

    // Converts the screens anew on each call and returns a copy, so a test may change the result.
    // The index follows the order in which SetUp adds the screens.
    Screen screen(int index) { return ScreenSpace::screensOf(sim.displays().screens()).at(index); }
    WindowRef add(SimWindow w) { return sim.addWindow(w, false); }
};

// One window that is alone in the simulation, and whether the first screen lists it.
struct FilterCase
{
    const char *name;
    SimWindow window;
    bool listed;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class WhichWindowsAreListed : public OccupancyTest, public ::testing::WithParamInterface<FilterCase>
{ };

SimWindow ordinary(QRectF frame)
{
    return SimWindow{.pid = 42, .appId = QStringLiteral("org.example.Editor"), .frame = frame};
}

// Lets change alter the ordinary window in place, which keeps a whole case within one initialiser
// of the table.
template<typename Change>
SimWindow ordinary(QRectF frame, Change change)
{
    SimWindow w = ordinary(frame);
    change(w);
    return w;
}

} // namespace

TEST_P(WhichWindowsAreListed, OnTheFirstScreen)
{
    const FilterCase &c = GetParam();
    const WindowRef w = add(c.window);
    const QList<WindowOccupancy::OccupantWindow> found = WindowOccupancy::windows(sim.windows(), sim.displays(), screen(0));
    EXPECT_EQ(found.size(), c.listed ? 1 : 0);
    // EXPECT_EQ does not end the test when it fails, so the list is checked for being empty before
    // first() is called.
    if (c.listed && !found.isEmpty()) {
        EXPECT_EQ(found.first().element, w);
    }
}

// A window must be more than 1 point in both directions: 1 is out and 1.5 is in. The position rows
// turn on the centre: y 300 + 100 = 400 lies on the lower edge and counts, 350 + 100 = 450 lies in
// the dock area and does not, x -150 + 150 = 0 counts, and 850 + 200 = 1050 belongs to the second
// screen.
INSTANTIATE_TEST_SUITE_P(Filters, WhichWindowsAreListed,
    ::testing::Values(FilterCase{"an ordinary window", ordinary({100, 100, 300, 200}), true},
        FilterCase{
            "a minimised window", ordinary({100, 100, 300, 200}, [](SimWindow &w) { w.minimized = true; }), false},
        FilterCase{
            "a full-screen window", ordinary({0, 0, 1000, 500}, [](SimWindow &w) { w.fullscreen = true; }), false},
        FilterCase{"a window 1 point wide", ordinary({100, 100, 1, 200}), false},
        FilterCase{"a window 1 point high", ordinary({100, 100, 300, 1}), false},
        FilterCase{"a window 1.5 points wide and high", ordinary({100, 100, 1.5, 1.5}), true},
        FilterCase{
            "a window without a process id", ordinary({100, 100, 300, 200}, [](SimWindow &w) { w.pid = 0; }), false},
        FilterCase{"this program's own window",
            ordinary(
                {100, 100, 300, 200}, [](SimWindow &w) { w.pid = std::int32_t(QCoreApplication::applicationPid()); }),
            false},
        FilterCase{"an application that stays out of the task bar (a tray utility)",
            ordinary({100, 100, 300, 200}, [](SimWindow &w) { w.skipTaskbar = true; }), false},
        FilterCase{"an application with only a utility window",
            ordinary({100, 100, 300, 200}, [](SimWindow &w) { w.type = WindowType::Utility; }), false},
        // The visible frame is y 0 to 400 in window space.
        FilterCase{"a window centred exactly on the visible frame's lower edge", ordinary({100, 300, 300, 200}), true},
        FilterCase{"a window centred in the dock area", ordinary({100, 350, 300, 200}), false},
        FilterCase{"a window centred exactly on the left edge", ordinary({-150, 100, 300, 200}), true},
        FilterCase{
            "a window whose centre is on the second screen (straddling)", ordinary({850, 100, 400, 200}), false}));

TEST_F(OccupancyTest, ListsWindowsInApplicationOrderWithOrdinalsNamesAndFractions)
{
    // The editor comes first because its first window was mapped first; its minimised window
    // still counts for the ordinals of the others.
    add({.pid = 42,
        .appId = QStringLiteral("Editor"),
        .title = QStringLiteral("hidden"),
        .frame = {0, 0, 500, 400},
        .minimized = true});
    const WindowRef terminal = add({.pid = 7, .appId = QStringLiteral("Terminal"), .frame = {500, 0, 500, 200}});
    const WindowRef notes = add({.pid = 42,
        .appId = QStringLiteral("Editor"),
        .title = QStringLiteral("notes"),
        .frame = {250, 100, 500, 200}});
    const WindowRef elsewhere = add({.pid = 42, .appId = QStringLiteral("Editor"), .frame = {1100, 100, 400, 300}});

    const auto first = WindowOccupancy::windows(sim.windows(), sim.displays(), screen(0));
    ASSERT_EQ(first.size(), 2);
    // notes is mapped after terminal yet comes first, because its application does. Its ordinal is
    // 1 since the hidden window holds 0. The fractions are taken of 1000 x 400, so y is 100 / 400
    // = 0.25 and the height 200 / 400 = 0.5.
    EXPECT_EQ(first[0],
        (WindowOccupancy::OccupantWindow{
            notes, 42, QStringLiteral("notes"), 1, QRectF(0.25, 0.25, 0.5, 0.5)}));
    EXPECT_EQ(first[1].element, terminal);
    EXPECT_EQ(first[1].title, std::nullopt);
    EXPECT_EQ(first[1].ordinal, 0);
    EXPECT_EQ(first[1].normalizedRect, QRectF(0.5, 0, 0.5, 0.5));

    const auto second = WindowOccupancy::windows(sim.windows(), sim.displays(), screen(1));
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].element, elsewhere);
    // Ordinals run through an application's windows on every screen: hidden is 0, notes 1 and this
    // one 2.
    EXPECT_EQ(second[0].ordinal, 2);
    // The screen's own origin is taken off first: (1100 - 1000) / 800 = 0.125, and 100 / 500 =
    // 0.2.
    EXPECT_EQ(second[0].normalizedRect, QRectF(0.125, 0.2, 0.5, 0.6));
}

TEST_F(OccupancyTest, ARestrictionToWindowNumbersLeavesOutTheOthersAndAnEmptyOneAll)
{
    const WindowRef a = add(ordinary({0, 0, 300, 200}));
    const WindowRef b = add(ordinary({300, 0, 300, 200}));
    EXPECT_EQ(WindowOccupancy::windows(sim.windows(), sim.displays(), screen(0), std::nullopt).size(), 2);
    // The set only narrows the result: an id that belongs to no window, like 0xdead, adds nothing.
    // No set at all means no restriction, whereas an empty set lets nothing through, so the two
    // must not be treated alike.
    const auto restricted = WindowOccupancy::windows(sim.windows(), sim.displays(), screen(0), QSet<std::uint32_t>{b.id, 0xdead});
    ASSERT_EQ(restricted.size(), 1);
    EXPECT_EQ(restricted[0].element, b);
    EXPECT_NE(restricted[0].element, a);
    // The windows of a desktop that has none: the other desktops' windows are not occupants.
    EXPECT_TRUE(WindowOccupancy::windows(sim.windows(), sim.displays(), screen(0), QSet<std::uint32_t>{}).isEmpty());
    EXPECT_TRUE(WindowOccupancy::occupants(sim.windows(), sim.displays(), QRectF(0, 0, 1, 1), screen(0), QSet<std::uint32_t>{}).isEmpty());
}

TEST_F(OccupancyTest, AScreenWithoutVisibleAreaHasNoWindows)
{
    add(ordinary({0, 0, 300, 200}));
    Screen empty = screen(0);
    // The window's centre (150, 100) is on the screen, but a height of zero leaves nothing to take
    // fractions of.
    empty.visibleFrame = QRectF(0, 0, 1000, 0);
    EXPECT_TRUE(WindowOccupancy::windows(sim.windows(), sim.displays(), empty).isEmpty());
}

TEST_F(OccupancyTest, ACentreOnASharedEdgeOccupiesTheRightHandOrLowerZone)
{
    // Visible frame 1000 x 400: a window centred at (500, 200) sits on both halves' shared edge
    // and on the top and bottom halves' shared edge.
    const WindowRef centred = add(ordinary({400, 150, 200, 100}));
    const WindowRef onBottom = add(ordinary({100, 350, 200, 100})); // centre y exactly 1
    const QRectF left(0, 0, 0.5, 1);
    const QRectF right(0.5, 0, 0.5, 1);
    const QRectF top(0, 0, 1, 0.5);
    const QRectF bottom(0, 0.5, 1, 0.5);
    // Occupancy is half-open: a centre counts from a zone's minimum edge up to, but not including,
    // its maximum edge. Adjoining zones therefore never share a window, which QRectF::contains
    // would allow, since it counts the edges as inside.
    auto elements = [&](const QRectF &zone) {
        QList<WindowRef> result;
        for (const auto &w : WindowOccupancy::occupants(sim.windows(), sim.displays(), zone, screen(0)))
            result.append(w.element);
        return result;
    };
    EXPECT_EQ(elements(left), QList<WindowRef>{});
    EXPECT_EQ(elements(right), QList<WindowRef>{centred});
    EXPECT_EQ(elements(top), QList<WindowRef>{});
    EXPECT_EQ(elements(bottom), QList<WindowRef>{centred}) << "a centre on the maximum edge is outside";
    EXPECT_EQ(WindowOccupancy::windows(sim.windows(), sim.displays(), screen(0)).size(), 2) << "yet that window is on the display";
    EXPECT_EQ(elements(QRectF(0, 0, 1, 1)), QList<WindowRef>{centred});
    Q_UNUSED(onBottom);
}

namespace {

// One row for BestMatchingZone; the rectangles are in the same fractions as the zones.
struct MatchCase
{
    const char *name;
    QRectF rect;
    QList<QRectF> zones;
    int expected; // index into zones, -1 for none
};

void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class BestMatchingZone : public ::testing::TestWithParam<MatchCase>
{ };

} // namespace

TEST_P(BestMatchingZone, IsTheZoneOverlappingMost)
{
    const MatchCase &c = GetParam();
    QList<Zone> zones;
    for (const QRectF &r : c.zones)
        zones.append(Zone{QUuid::createUuid(), r, std::nullopt});
    const std::optional<Zone> match = WindowOccupancy::bestMatchingZone(c.rect, zones);
    if (c.expected < 0)
        EXPECT_EQ(match, std::nullopt);
    else
        EXPECT_EQ(match, zones[c.expected]);
}

// The largest overlap area wins, and a tie keeps the zone listed first. For x 0.4 to 0.9 the
// halves get 0.1 and 0.4, so the second wins; for x 0.25 to 0.75 both get 0.25, so list order
// decides. In the three-zone row the areas are 0.25, 0.25 and 0.5, which gives index 2. An overlap
// of zero area is no match.
INSTANTIATE_TEST_SUITE_P(Cases, BestMatchingZone,
    ::testing::Values(
        MatchCase{"inside one of two halves", {0.1, 0.1, 0.2, 0.2}, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 0},
        MatchCase{"mostly in the second", {0.4, 0, 0.5, 1}, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 1},
        MatchCase{"equal overlap: the earlier zone", {0.25, 0, 0.5, 1}, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}, 0},
        MatchCase{"equal overlap, zones listed the other way round", {0.25, 0, 0.5, 1},
            {{0.5, 0, 0.5, 1}, {0, 0, 0.5, 1}}, 0},
        MatchCase{"a later zone must overlap strictly more", {0, 0, 1, 1},
            {{0, 0, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}, {0, 0, 1, 0.5}}, 2},
        MatchCase{"touching along an edge only", {0.5, 0, 0.5, 1}, {{0, 0, 0.5, 1}}, -1},
        MatchCase{"overlapping nothing", {0.6, 0.6, 0.1, 0.1}, {{0, 0, 0.5, 0.5}}, -1},
        MatchCase{"no zones", {0, 0, 1, 1}, {}, -1},
        MatchCase{"a zone stored with negative size counts as its normalised rectangle", {0.1, 0.1, 0.2, 0.2},
            {{0.5, 0.5, -0.5, -0.5}}, 0}));
