#pragma once

#include <QRectF>

// Small geometric helpers shared by the window-action files.
namespace WindowActionsSupport {

// `frame` as fractions of `visible` (both in window space), origin top-left.
inline QRectF normalized(const QRectF &frame, const QRectF &visible)
{
    return QRectF((frame.x() - visible.x()) / visible.width(), (frame.y() - visible.y()) / visible.height(),
        frame.width() / visible.width(), frame.height() / visible.height());
}

// Width × height of the intersection, 0 when the rectangles do not intersect.
inline double overlapArea(const QRectF &a, const QRectF &b)
{
    const QRectF overlap = a.normalized().intersected(b.normalized());
    return overlap.isEmpty() ? 0.0 : overlap.width() * overlap.height();
}

} // namespace WindowActionsSupport
