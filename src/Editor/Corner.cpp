/*
 * Resizes a rectangle from one corner, each axis on its own, in fractions where 1 is the display's
 * full extent.
 */
#include "Editor/Corner.h"

#include <algorithm>

QPointF Corner::of(const QRectF &r) const
{
    return QPointF(movesLeadingEdge() ? r.left() : r.right(), movesTopEdge() ? r.top() : r.bottom());
}

QRectF Corner::apply(const QRectF &r, double dx, double dy, double m) const
{
    double x = r.x();
    double y = r.y();
    double w = r.width();
    double h = r.height();
    if (movesLeadingEdge()) {
        // From x 0.2, width 0.4 and m 0.1, dx 0.5 stops x at 0.5, leaving width 0.1.
        x = std::max(0.0, std::min(r.x() + dx, r.right() - m));
        w = r.right() - x;
    } else {
        w = std::max(m, std::min(r.width() + dx, 1 - r.x()));
    }
    if (movesTopEdge()) {
        y = std::max(0.0, std::min(r.y() + dy, r.bottom() - m));
        h = r.bottom() - y;
    } else {
        h = std::max(m, std::min(r.height() + dy, 1 - r.y()));
    }
    return QRectF(x, y, w, h);
}
