/*
 * Runs tables of cases through the edge snapping functions: one maps pointer positions on a
 * display to snap targets, the other maps each target to its share of the screen and its name. The
 * two use opposite vertical directions. Pointer positions are in screen space with y up, while the
 * fractions count y down from the top, so topLeft starts at 0 and bottomHalf at 0.5.
 */
#include "Window/EdgeSnapTarget.h"

#include <gtest/gtest.h>

namespace {

// A display of 1920 x 1080 whose frame starts at (100, 50) in screen space (y up): its top edge
// is y = 1130, its left edge x = 100.
const QRectF display(100, 50, 1920, 1080);

QPointF fromTopLeft(double right, double down)
{
    // QRectF::bottom() is y + height, here 50 + 1080 = 1130, which is the upper edge when y points
    // up. An offset of (100, 10) therefore becomes (200, 1120).
    return {display.left() + right, display.bottom() - down};
}

TEST(EdgeSnapTargetTest, BandsAndCorners)
{
    // In the top and bottom bands the distance to the nearer side decides between corner and
    // middle; in the side bands it is the distance to the top or bottom. At (1800, 10) the right
    // edge is 120 away, within the reach of 130, so the result is topRight; at (1720, 10) it is
    // 200 away, so it is maximize.
    const struct
    {
        QPointF at;
        std::optional<EdgeSnapTarget> target;
    } cases[] = {
        {fromTopLeft(100, 10), EdgeSnapTarget::topLeft},
        {fromTopLeft(200, 10), EdgeSnapTarget::maximize},
        {fromTopLeft(1720, 10), EdgeSnapTarget::maximize},
        {fromTopLeft(1800, 10), EdgeSnapTarget::topRight},
        {fromTopLeft(10, 980), EdgeSnapTarget::bottomLeft},
        {fromTopLeft(10, 540), EdgeSnapTarget::leftHalf},
        {fromTopLeft(10, 100), EdgeSnapTarget::topLeft},
        {fromTopLeft(1910, 540), EdgeSnapTarget::rightHalf},
        {fromTopLeft(1910, 100), EdgeSnapTarget::topRight},
        {fromTopLeft(1910, 1000), EdgeSnapTarget::bottomRight},
        {fromTopLeft(960, 1075), EdgeSnapTarget::bottomHalf},
        {fromTopLeft(50, 1075), EdgeSnapTarget::bottomLeft},
        {fromTopLeft(1850, 1075), EdgeSnapTarget::bottomRight},
        {fromTopLeft(960, 540), std::nullopt},
        // Every limit counts as inside: 22 points of band, 130 points of corner reach.
        {fromTopLeft(960, 22), EdgeSnapTarget::maximize},
        {fromTopLeft(960, 22.5), std::nullopt},
        {fromTopLeft(22, 540), EdgeSnapTarget::leftHalf},
        {fromTopLeft(23, 540), std::nullopt},
        {fromTopLeft(130, 0), EdgeSnapTarget::topLeft},
        {fromTopLeft(131, 0), EdgeSnapTarget::maximize},
        {fromTopLeft(0, 130), EdgeSnapTarget::topLeft},
        {fromTopLeft(0, 131), EdgeSnapTarget::leftHalf},
        {fromTopLeft(1790, 1080), EdgeSnapTarget::bottomRight},
        {fromTopLeft(1789, 1080), EdgeSnapTarget::bottomHalf},
        // The top band wins over the left one in the corner, whatever the distances.
        {fromTopLeft(0, 20), EdgeSnapTarget::topLeft},
        {fromTopLeft(0, 1060), EdgeSnapTarget::bottomLeft},
    };
    for (const auto &c : cases) {
        const auto target = EdgeSnap::target(c.at, display);
        // The message shows the converted screen position, not the offsets in the table: (960,
        // 540) is printed as 1060,590.
        EXPECT_EQ(target, c.target) << "at " << c.at.x() << "," << c.at.y() << ": "
                                    << (target ? EdgeSnap::name(*target).toStdString() : "none");
    }
}

TEST(EdgeSnapTargetTest, FractionsAndNames)
{
    const struct
    {
        EdgeSnapTarget target;
        QRectF rect;
        const char *name;
    } cases[] = {
        {EdgeSnapTarget::leftHalf, {0, 0, 0.5, 1}, "leftHalf"},
        {EdgeSnapTarget::rightHalf, {0.5, 0, 0.5, 1}, "rightHalf"},
        {EdgeSnapTarget::bottomHalf, {0, 0.5, 1, 0.5}, "bottomHalf"},
        {EdgeSnapTarget::maximize, {0, 0, 1, 1}, "maximize"},
        {EdgeSnapTarget::topLeft, {0, 0, 0.5, 0.5}, "topLeft"},
        {EdgeSnapTarget::topRight, {0.5, 0, 0.5, 0.5}, "topRight"},
        {EdgeSnapTarget::bottomLeft, {0, 0.5, 0.5, 0.5}, "bottomLeft"},
        {EdgeSnapTarget::bottomRight, {0.5, 0.5, 0.5, 0.5}, "bottomRight"},
    };
    // Ties the table to the list of targets, so a target added there without a row here fails the
    // test.
    ASSERT_EQ(std::size(cases), allEdgeSnapTargets.size());
    for (const auto &c : cases) {
        EXPECT_EQ(EdgeSnap::fractionRect(c.target), c.rect) << c.name;
        EXPECT_EQ(EdgeSnap::name(c.target), QLatin1String(c.name));
    }
}

} // namespace
