/*
 * Checks how a zone given in fractions of a display becomes a window rectangle in points, and how
 * rectangles pass between two vertical conventions: y growing down from the first screen's top,
 * and y growing up from its bottom. A parameterised table covers the inset rule, and a fixture
 * with two simulated screens covers the flips. Standalone tests cover NaN sizes, flips with no
 * screens, the choice of a screen by overlap and the way back from a frame to fractions. Screen
 * order matters in the fixture, since the first screen added is the reference for the flips.
 */
#include "Display/ScreenSpace.h"
#include "Platform/Sim/SimPlatform.h"
#include "Window/ZoneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The zone is in fractions of the visible frame, the other numbers are in points. In the left-half
// case the zone spans x 0 to 720; its outer edge moves in by the margin of 8 and its inner edge by
// half the gap of 10, giving 8 to 715, a width of 707.
struct ZoneCase
{
    const char *name;
    QRectF zone;
    QRectF visible;
    double gap;
    double margin;
    QRectF expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case shows its
// description instead of a dump of the struct's bytes.
void PrintTo(const ZoneCase &c, std::ostream *os)
{
    *os << c.name;
}

class ZoneToFrame : public ::testing::TestWithParam<ZoneCase>
{ };

const QRectF example(0, 25, 1440, 875);
const QRectF fullHD(0, 0, 1920, 1080);
const double third = 1.0 / 3.0;

} // namespace

TEST_P(ZoneToFrame, InsetsEdgesByMarginAtTheDisplayEdgeAndHalfTheGapInside)
{
    const ZoneCase &c = GetParam();
    const QRectF frame = ZoneGeometry::windowFrame(c.zone, c.visible, c.gap, c.margin);
    // The inputs include thirds and sums such as 0.6 + 5 that binary doubles can't hold exactly,
    // so the comparison allows a few units in the last place.
    EXPECT_DOUBLE_EQ(frame.x(), c.expected.x());
    EXPECT_DOUBLE_EQ(frame.y(), c.expected.y());
    EXPECT_DOUBLE_EQ(frame.width(), c.expected.width());
    EXPECT_DOUBLE_EQ(frame.height(), c.expected.height());
}

// An edge counts as lying on the display edge up to and including 0.0005 from it: 0.5 + margin 8 =
// 8.5, while 0.0006 gives 0.6 + half gap 5 = 5.6. A zone 5 points wide with insets of 10 on both
// sides would come out at -15, so it becomes 1 point at x 510. Tests are named by index because
// the descriptions contain characters that GoogleTest doesn't accept in test names.
INSTANTIATE_TEST_SUITE_P(Rule, ZoneToFrame,
    ::testing::Values(ZoneCase{"left half of the worked example", {0, 0, 0.5, 1}, example, 10, 8, {8, 33, 707, 859}},
        ZoneCase{"right half of the worked example", {0.5, 0, 0.5, 1}, example, 10, 8, {725, 33, 707, 859}},
        ZoneCase{"whole display gets the margin on all sides", {0, 0, 1, 1}, example, 10, 8, {8, 33, 1424, 859}},
        ZoneCase{"whole display without margin fills the visible frame", {0, 0, 1, 1}, example, 10, 0, example},
        ZoneCase{"no gap and no margin: the scaled rectangle", {0.25, 0.5, 0.5, 0.25}, example, 0, 0,
            {360, 462.5, 720, 218.75}},
        ZoneCase{"middle third of a full-HD screen", {third, 0, third, 1}, fullHD, 0, 0, {640, 0, 640, 1080}},
        ZoneCase{"minimum edge at 0.0005 touches the display edge", {0.0005, 0.0005, 0.5, 0.5}, {0, 0, 1000, 1000}, 10,
            8, {8.5, 8.5, 487, 487}},
        ZoneCase{"minimum edge at 0.0006 does not", {0.0006, 0.0006, 0.5, 0.5}, {0, 0, 1000, 1000}, 10, 8,
            {5.6, 5.6, 490, 490}},
        ZoneCase{"maximum edge at 0.9995 touches the display edge", {0, 0, 0.9995, 0.9995}, {0, 0, 1000, 1000}, 10, 8,
            {8, 8, 983.5, 983.5}},
        ZoneCase{
            "maximum edge at 0.9994 does not", {0, 0, 0.9994, 0.9994}, {0, 0, 1000, 1000}, 10, 8, {8, 8, 986.4, 986.4}},
        ZoneCase{"a zone narrower than its insets is 1 point wide at the leading inset", {0.5, 0.5, 0.005, 0.005},
            {0, 0, 1000, 1000}, 20, 0, {510, 510, 1, 1}},
        ZoneCase{"a zone given with negative size is taken in standard form", {0.5, 1, 0.5, -1}, example, 10, 8,
            {725, 33, 707, 859}},
        ZoneCase{"a display above the primary keeps its negative y", {0, 0, 1, 0.5}, {0, -1080, 1920, 1080}, 10, 0,
            {0, -1080, 1920, 535}}),
    [](const ::testing::TestParamInfo<ZoneCase> &info) { return "case" + std::to_string(info.index); });

TEST(ZoneGeometry, AWidthOrHeightThatIsNotANumberBecomesOnePoint)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, so the operand order of a minimum matters: std::max(nan,
    // 1.0) returns NaN, but std::max(1.0, nan) returns 1.
    const QRectF frame = ZoneGeometry::windowFrame({0, 0, nan, nan}, {0, 0, 100, 100}, 0, 0);
    EXPECT_EQ(frame.width(), 1.0);
    EXPECT_EQ(frame.height(), 1.0);
}

// The flips against the first screen's height, with a primary 900 high whose top 25 points are
// reserved (a panel) and a second screen to its right, taller and shifted down in window space.
class Flips : public ::testing::Test
{
protected:
    // Must stay above sim, which is constructed from it: members are initialised in declaration
    // order.
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};

    void SetUp() override
    {
        // Added first, so its height of 900 is what the flips subtract from. Swapping the two
        // calls would change the expected values below.
        sim.addScreen({0, 0, 1440, 900}, QRectF(0, 25, 1440, 875), QStringLiteral("primary"));
        sim.addScreen({1440, 100, 1920, 1200}, std::nullopt, QStringLiteral("second"));
    }
};

TEST_F(Flips, ScreensAreInScreenSpaceAndTheirVisibleFramesComeBackInWindowSpace)
{
    const QList<Screen> screens = ScreenSpace::screensOf(sim.displays().screens());
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0].frame, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(screens[0].visibleFrame, QRectF(0, 0, 1440, 875));
    // The second screen ends 1300 below the primary's top, which is 400 below the primary's
    // bottom, hence a y of -400.
    EXPECT_EQ(screens[1].frame, QRectF(1440, 900 - 1300, 1920, 1200));
    EXPECT_EQ(ZoneGeometry::visibleAXFrame(sim.displays(), screens[0]), QRectF(0, 25, 1440, 875));
    EXPECT_EQ(ZoneGeometry::visibleAXFrame(sim.displays(), screens[1]), QRectF(1440, 100, 1920, 1200));
}

TEST_F(Flips, RectanglesAndPointsFlipAgainstTheFirstScreensHeight)
{
    // A flipped rectangle takes its old far edge as its new origin: 900 - (20 + 200) = 680.
    // Flipping again gives 900 - (680 + 200) = 20, so one function serves both directions.
    EXPECT_EQ(ZoneGeometry::cocoaRect(sim.displays(), {10, 20, 300, 200}), QRectF(10, 900 - 220, 300, 200));
    EXPECT_EQ(ZoneGeometry::cocoaRect(sim.displays(), ZoneGeometry::cocoaRect(sim.displays(), {10, 20, 300, 200})), QRectF(10, 20, 300, 200));
    EXPECT_EQ(ZoneGeometry::axPoint(sim.displays(), {50, 100}), QPointF(50, 800));
    EXPECT_EQ(ZoneGeometry::axPoint(sim.displays(), {50, 1000}), QPointF(50, -100)) << "nothing clamps a point above the primary";
}

TEST(ZoneGeometryWithoutScreens, FlipsAgainstZeroAndTheVisibleFrameAgainstItsOwnTop)
{
    FakeScheduler scheduler;
    SimPlatform sim(scheduler);
    EXPECT_EQ(ZoneGeometry::cocoaRect(sim.displays(), {10, 20, 300, 200}), QRectF(10, -220, 300, 200));
    EXPECT_EQ(ZoneGeometry::axPoint(sim.displays(), {50, 100}), QPointF(50, -100));
    Screen detached;
    detached.visibleFrame = QRectF(0, 40, 800, 560);
    // With no first screen to measure from, the frame's own far edge, 40 + 560 = 600, is the
    // reference, which puts the result at y 0.
    EXPECT_EQ(ZoneGeometry::visibleAXFrame(sim.displays(), detached), QRectF(0, 0, 800, 560));
}

TEST(ZoneGeometry, TheScreenARectangleOverlapsMostIsTheOneWithTheLargestSharedArea)
{
    EXPECT_EQ(ZoneGeometry::overlapArea(QRectF(0, 0, 10, 10), QRectF(5, 5, 10, 10)), 25);
    EXPECT_EQ(ZoneGeometry::overlapArea(QRectF(10, 10, -10, -10), QRectF(5, 5, 10, 10)), 25) << "normalised";
    EXPECT_EQ(ZoneGeometry::overlapArea(QRectF(0, 0, 10, 10), QRectF(10, 0, 10, 10)), 0) << "edges only";

    Screen left;
    left.frame = QRectF(0, 0, 1920, 1080);
    left.name = QStringLiteral("left");
    Screen right;
    right.frame = QRectF(1920, 0, 1920, 1080);
    right.name = QStringLiteral("right");
    const QList<Screen> screens{left, right};
    // The rectangle at 1720 is also a tie, with 200 px on each screen, so it depends on the
    // first-screen rule too.
    const struct
    {
        QRectF rect;
        std::optional<QString> expected;
    } cases[] = {
        {QRectF(1800, 100, 400, 300), QStringLiteral("right")}, // 120 px on the left, 280 on the right
        {QRectF(1720, 100, 400, 300), QStringLiteral("left")},
        {QRectF(1820, 100, 200, 300), QStringLiteral("left")}, // equal halves: the first screen
        {QRectF(5000, 100, 400, 300), std::nullopt}, // beside every screen: the caller decides
    };
    for (const auto &c : cases) {
        const auto screen = ZoneGeometry::screenOverlappingMost(screens, c.rect);
        EXPECT_EQ(screen ? std::optional<QString>(screen->name) : std::nullopt, c.expected) << c.rect.x();
    }
}

TEST(ZoneGeometry, AFrameInFractionsIsTheInverseOfTheZoneFrameAndNeedsAVisibleFrame)
{
    const QRectF visible(100, 30, 1600, 900);
    const QRectF frame(500, 255, 800, 450);
    // Offsets are taken from the visible frame's origin before dividing: (500 - 100) / 1600 = 0.25
    // and (255 - 30) / 900 = 0.25.
    const auto fractions = ZoneGeometry::fractionsOf(frame, visible);
    ASSERT_TRUE(fractions);
    EXPECT_EQ(*fractions, QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(ZoneGeometry::windowFrame(*fractions, visible, 0, 0), frame);
    // A frame off the display is not clamped: callers tell inside from outside.
    EXPECT_EQ(*ZoneGeometry::fractionsOf(QRectF(-700, 30, 800, 450), visible), QRectF(-0.5, 0, 0.5, 0.5));
    // A visible frame with a zero or negative side can't serve as a divisor, so there is no result
    // at all rather than an infinite or mirrored one.
    EXPECT_FALSE(ZoneGeometry::fractionsOf(frame, QRectF(0, 0, 0, 900)));
    EXPECT_FALSE(ZoneGeometry::fractionsOf(frame, QRectF(0, 0, 1600, -1)));
}
