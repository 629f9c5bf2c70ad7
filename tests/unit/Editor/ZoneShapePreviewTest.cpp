/*
 * Checks the small preview of a layout in two ways: the tile geometry as plain numbers, and the
 * painting by counting or probing pixels. The painting tests start from a fully transparent image,
 * so whatever has alpha afterwards was drawn by the preview.
 */
#include "Editor/ZoneShapePreview.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

Zone zone(const QRectF &rect)
{
    return Zone{QUuid::createUuid(), rect, std::nullopt};
}

QImage painted(const QList<Zone> &zones, bool monochrome)
{
    QImage image(100, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ZoneShapePreview::paint(p, QRectF(0, 0, 100, 56), zones, monochrome, QPalette());
    return image;
}

// Counts every pixel with some alpha, faint ones included, not just fully opaque ones.
int opaquePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    }
    return n;
}

} // namespace

TEST(ZoneShapePreview, TilesAreTheScaledZoneInsetByOneAndAHalf)
{
    struct Case
    {
        QRectF zone;
        QSizeF size;
        QRectF tile;
    };
    // Each side is scaled and then loses 1.5 at both ends. In the second case x is 0.5 × 200 + 1.5
    // = 101.5 and the width 100 - 3 = 97.
    const QList<Case> cases = {
        {QRectF(0, 0, 1, 1), QSizeF(100, 56), QRectF(1.5, 1.5, 97, 53)},
        {QRectF(0.5, 0.25, 0.5, 0.5), QSizeF(200, 100), QRectF(101.5, 26.5, 97, 47)},
        // At 3 points or less a side is zero, never negative.
        {QRectF(0, 0, 0.03, 0.02), QSizeF(100, 56), QRectF(1.5, 1.5, 0, 0)},
        {QRectF(0, 0, 0.01, 1), QSizeF(100, 56), QRectF(1.5, 1.5, 0, 53)},
        // Nothing is clamped.
        {QRectF(-0.5, 1.0, 1, 0.5), QSizeF(100, 100), QRectF(-48.5, 101.5, 97, 47)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZoneShapePreview::tile(zone(c.zone), c.size), c.tile) << c.zone.x() << "," << c.zone.width();

    // Zones sharing an edge leave a 3-point gap.
    const QRectF left = ZoneShapePreview::tile(zone(QRectF(0, 0, 0.5, 1)), QSizeF(100, 56));
    const QRectF right = ZoneShapePreview::tile(zone(QRectF(0.5, 0, 0.5, 1)), QSizeF(100, 56));
    // The left tile ends at 50 - 1.5 = 48.5 and the right one starts at 51.5.
    EXPECT_DOUBLE_EQ(right.left() - left.right(), 3.0);
}

TEST(ZoneShapePreview, ColourHasABackdropAndMonochromeDoesNot)
{
    // 4500 of the image's 5600 pixels, which leaves room for a backdrop that does not fill the
    // corners.
    EXPECT_GT(opaquePixels(painted({}, false)), 90 * 50); // the backdrop only
    EXPECT_EQ(opaquePixels(painted({}, true)), 0);

    // Monochrome tiles cover their tiles and leave the gap between them clear.
    const QImage two = painted({zone(QRectF(0, 0, 0.5, 1)), zone(QRectF(0.5, 0, 0.5, 1))}, true);
    EXPECT_GT(qAlpha(two.pixel(25, 28)), 0);
    EXPECT_GT(qAlpha(two.pixel(75, 28)), 0);
    // x 50 lies in the gap between 48.5 and 51.5, and pixel (0, 0) lies outside the 1.5 inset.
    EXPECT_EQ(qAlpha(two.pixel(50, 28)), 0);
    EXPECT_EQ(qAlpha(two.pixel(0, 0)), 0);
}
