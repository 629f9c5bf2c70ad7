#pragma once

#include <QColor>
#include <QPalette>

namespace DS {

// Accent words on a ground tinted with the accent (a badge, a capsule), which the plain accent text
// does not keep its contrast on: the accent moved as little as that opaque `ground` needs.
QColor accentTextOn(const QPalette &palette, const QColor &ground);

} // namespace DS
