#pragma once

#include <QImage>
#include <QRegion>
#include <QSet>

#include <algorithm>

// How a shape cut out pixel by pixel (a panel's mask where no compositor runs) looks at its rim.
namespace CutShape {

struct Rim
{
    int deepestCorner = 0; // how far, in px, the top and bottom rows stand in from the sides
    QSet<QRgb> colours; // the colours of the pixels inside the shape that touch the outside
};

// The rim of `shape` as drawn in `image` (both in the same coordinates).
inline Rim rim(const QImage &image, const QRegion &shape)
{
    Rim found;
    const QRect bounds = shape.boundingRect();
    for (const int y : {bounds.top(), bounds.bottom()}) {
        int first = bounds.right() + 1;
        int last = bounds.left() - 1;
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            if (shape.contains(QPoint(x, y))) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
        found.deepestCorner = std::max({found.deepestCorner, first - bounds.left(), bounds.right() - last});
    }
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            const QPoint p(x, y);
            if (!shape.contains(p))
                continue;
            const bool edge = !shape.contains(p + QPoint(1, 0)) || !shape.contains(p - QPoint(1, 0))
                || !shape.contains(p + QPoint(0, 1)) || !shape.contains(p - QPoint(0, 1));
            if (edge)
                found.colours.insert(image.pixel(p) | 0xFF000000);
        }
    }
    return found;
}

} // namespace CutShape
