#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSize>

namespace DS {

// A soft shadow: `shape` filled with `color` and blurred by `blurRadius`, on a transparent
// canvas of `size`, as a panel draws it beneath a card. It falls off smoothly, without the rings
// of a shadow built from a few grown copies of the shape. Worth keeping: blurring costs more than
// drawing the image.
QImage softShadow(const QSize &size, const QPainterPath &shape, const QColor &color, qreal blurRadius);

} // namespace DS
