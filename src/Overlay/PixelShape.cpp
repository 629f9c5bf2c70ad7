/*
 * Builds rounded rectangles out of whole-pixel rows and paints them as a fill within an edge line.
 * paint() takes both its areas from rounded(), so a mask made by the same call with the same
 * radius covers exactly the painted pixels.
 */
#include "Overlay/PixelShape.h"

#include "Settings/DesignSystem.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace PixelShape {

QRegion rounded(const QRect &rect, int radius)
{
    if (rect.isEmpty())
        return {};
    // At most half the shorter side, so the top and bottom corner rows cannot cross.
    radius = std::clamp(radius, 0, std::min(rect.width(), rect.height()) / 2);
    QRegion region(rect.adjusted(0, radius, 0, -radius));
    for (int row = 0; row < radius; ++row) {
        // How far the circle of the corner stands in from the edge at the middle of this row.
        const double dy = radius - row - 0.5;
        // For radius 4 the insets from the outermost row inwards are 2, 1, 0 and 0.
        const int inset = radius - int(std::lround(std::sqrt(double(radius) * radius - dy * dy)));
        const int width = rect.width() - 2 * inset;
        region += QRect(rect.left() + inset, rect.top() + row, width, 1);
        region += QRect(rect.left() + inset, rect.bottom() - row, width, 1);
    }
    return region;
}

QColor edgeFor(const QColor &fill)
{
    const bool dark = DS::contrast(fill, Qt::black) < DS::contrast(fill, Qt::white);
    return DS::mix(fill, dark ? QColor(Qt::white) : QColor(Qt::black), 0.32);
}

void paint(QPainter &painter, const QRect &rect, const QColor &fill, int radius)
{
    const QRegion outer = rounded(rect, radius);
    // One pixel smaller all round, with the radius reduced to match. A rectangle up to 2 px wide
    // or high has no inner part and is all edge.
    const QRegion inner = rounded(rect.adjusted(1, 1, -1, -1), std::max(0, radius - 1));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const QColor edge = edgeFor(fill);
    for (const QRect &part : outer - inner)
        painter.fillRect(part, edge);
    for (const QRect &part : inner)
        painter.fillRect(part, fill);
    painter.restore();
}

} // namespace PixelShape
