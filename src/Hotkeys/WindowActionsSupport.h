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

} // namespace WindowActionsSupport
