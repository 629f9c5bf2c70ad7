#include "Settings/BrandMark.h"

#include <gtest/gtest.h>

namespace {

// Alpha of the pixel under the point (x, y), given in units of the 18-point design.
int alphaAt(const QImage &image, int size, qreal x, qreal y)
{
    const qreal scale = image.width() / qreal(size) * size / 18.0;
    return qAlpha(image.pixel(int(x * scale), int(y * scale)));
}

} // namespace

// At twice the pixel density every one-point gap is two whole pixels wide, so the opening and
// the gaps between the tiles can be told from the frame by single pixels.
TEST(BrandMark, FrameTilesAndTransparentGaps)
{
    struct Probe
    {
        const char *where;
        qreal x, y;
        bool opaque;
    };
    const Probe probes[] = {
        {"left of the frame", 0.5, 8, false},
        {"left frame edge", 1.75, 8, true},
        {"right frame edge", 16.25, 8, true},
        {"right of the frame", 17.5, 8, false},
        {"above the frame", 8, 1.25, false},
        {"top frame edge", 8, 2.25, true},
        {"chin", 8, 15.5, true},
        {"below the chin", 8, 17.5, false},
        {"rounded outer corner", 1.25, 1.75, false},
        {"opening, left of the tiles", 3.75, 8, false},
        {"opening, right of the tiles", 14.25, 8, false},
        {"opening, under the tiles", 8, 12.5, false},
        {"tall tile", 6.75, 8, true},
        {"gap between the tall and the right tiles", 9, 8, false},
        {"upper right tile", 11.25, 6.25, true},
        {"gap between the right tiles", 11.25, 8.25, false},
        {"lower right tile", 11.25, 10.25, true},
    };
    for (int size : {18, 20}) {
        const QImage image = BrandMark::image(size, Qt::black, 2.0);
        ASSERT_EQ(image.size(), QSize(size * 2, size * 2));
        for (const Probe &probe : probes) {
            const int alpha = alphaAt(image, size, probe.x, probe.y);
            if (probe.opaque)
                EXPECT_EQ(alpha, 255) << size << " px: " << probe.where;
            else
                EXPECT_EQ(alpha, 0) << size << " px: " << probe.where;
        }
    }
}

TEST(BrandMark, DrawnInTheColourItIsGiven)
{
    const QImage image = BrandMark::image(18, QColor(200, 10, 30), 1.0);
    const QColor tile = QColor::fromRgba(image.pixel(6, 8));
    EXPECT_EQ(tile, QColor(200, 10, 30));
}
