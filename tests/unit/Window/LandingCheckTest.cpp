/*
 * Checks how a window's actual frame is judged against the frame it was asked to take. One test
 * measures the remaining deviation once the window's size limits are allowed for, the other
 * recognises a landing shifted by exactly the decoration. Frames include the decoration while size
 * hints apply to the client area inside it, so the expected numbers convert between the two.
 */
#include "Window/LandingCheck.h"

#include <gtest/gtest.h>

namespace {

// A terminal: cells of 6 × 13 on a base of 4 × 4, at least 10 × 17, a title bar of 24.
const QMarginsF decoration(5, 24, 5, 5);
// In order: minimum, maximum, base and increment. A default QSizeF is invalid and sets no limit.
const WindowInfo::SizeHints cells{QSizeF(10, 17), QSizeF(), QSizeF(4, 4), QSizeF(6, 13)};

} // namespace

TEST(LandingCheck, DeviationCountsFromTheNearestSizeTheWindowCanTake)
{
    const QRectF target(640, 0, 640, 1080); // client 630 × 1051
    struct Case
    {
        const char *name;
        QRectF landed;
        WindowInfo::SizeHints hints;
        double deviation;
    };
    const WindowInfo::SizeHints none{};
    // The client width of 630 is raised to 700 and the height of 1051 cut to 900; with the
    // decoration the nearest frame is 710 × 929, so a height of 819 is 110 short.
    const WindowInfo::SizeHints limited{QSizeF(700, 200), QSizeF(1000, 900), QSizeF(), QSizeF()};
    const Case cases[] = {
        {"exact, no hints", target, none, 0},
        {"no hints: every point counts", {640, 0, 626, 1080}, none, 14},
        // 630 = 4 + 104 × 6 + 2 and 1051 = 4 + 80 × 13 + 7: whole cells below, or one more.
        {"whole cells below the target", {640, 0, 638, 1073}, cells, 0},
        {"whole cells above the target", {640, 0, 644, 1086}, cells, 0},
        {"a cell short of the cells below", {640, 0, 632, 1073}, cells, 6},
        {"origin off counts as ever", {652, 0, 638, 1073}, cells, 12},
        {"wider than the target at its minimum, shorter at its maximum", {640, 0, 710, 929}, limited, 0},
        {"short of its maximum", {640, 0, 710, 819}, limited, 110},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(LandingCheck::deviation(c.landed, target, decoration, c.hints), c.deviation);
    }
    const QRectF small(0, 0, 100, 100); // client 90 × 71, below the minimum of 700 × 200
    EXPECT_DOUBLE_EQ(LandingCheck::deviation({0, 0, 710, 229}, small, decoration, limited), 0);
}

TEST(LandingCheck, AGravityOffsetIsALandingOffByTheDecorationWithTheRightSize)
{
    const QRectF target(0, 0, 640, 1080);
    struct Case
    {
        const char *name;
        QRectF landed;
        std::optional<QPointF> offset;
    };
    // The expected offset is minus the left and top margins, (-5, -24). The result is the offset
    // measured, so (-5.4, -23.2), under a pixel away on each axis, comes back unrounded.
    const Case cases[] = {
        {"right where asked", {0, 0, 638, 1073}, std::nullopt},
        {"the client put where the frame was asked", {-5, -24, 638, 1073}, QPointF(-5, -24)},
        {"within a pixel", {-5.4, -23.2, 644, 1086}, QPointF(-5.4, -23.2)},
        {"off by something else", {-5, 30, 638, 1073}, std::nullopt},
        {"off by more than the decoration", {-5, -60, 638, 1073}, std::nullopt},
        {"the wrong size", {-5, -24, 400, 300}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LandingCheck::gravityOffset(c.landed, target, decoration, cells), c.offset);
    }
    // With zero margins a correct landing and a shifted one would look the same.
    EXPECT_EQ(LandingCheck::gravityOffset({0, 0, 640, 1080}, target, QMarginsF(), {}), std::nullopt)
        << "an undecorated window tells nothing";
}
