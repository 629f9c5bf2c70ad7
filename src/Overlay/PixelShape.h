#pragma once

#include <QColor>
#include <QRect>
#include <QRegion>

class QPainter;

// Shapes for panels drawn without a compositor. Such a panel is cut to its shape, and each pixel
// is wholly in or out, so a wide rounded corner comes out as a stair of steps. These shapes keep
// their corners to a few whole pixels and run a one-pixel edge line around the fill, in a tone
// between the fill and whatever lies beneath, so what steps there are read as a drawn edge.
namespace PixelShape {

// The corner radius that still reads as a clean corner pixel by pixel.
constexpr int cornerRadius = 4;

// The pixels of `rect` with its corners rounded by `radius`, row by row.
QRegion rounded(const QRect &rect, int radius = cornerRadius);

// The edge line's tone for `fill`: lighter under a dark fill, darker under a light one.
QColor edgeFor(const QColor &fill);

// Fills rounded(rect, radius) with `fill` inside a one-pixel line of edgeFor(fill). Paints whole
// pixels only, whatever the painter's antialiasing, so the mask made from it matches.
void paint(QPainter &painter, const QRect &rect, const QColor &fill, int radius = cornerRadius);

} // namespace PixelShape
