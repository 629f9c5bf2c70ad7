#pragma once

#include "Models/Zone.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QPalette;

// A small passive drawing of a set of zones scaled into the rectangle it is given: the layout
// cards, the quick-start tiles and the template buttons show what a layout looks like with it.
// In colour it draws accent tiles on a faint backdrop; in monochrome, solid tiles and no backdrop.
namespace ZoneShapePreview {

// The tile of `zone` in a preview of `size`, relative to the preview's top-left corner: the
// zone's scaled rectangle inset by 1.5 on every side (so neighbours show a 3 px gap), never of
// negative size. Nothing is clamped: a zone outside the unit square lands outside the preview.
QRectF tile(const Zone &zone, const QSizeF &size);

// Draws the zones into `bounds`, later zones over earlier ones.
void paint(QPainter &painter, const QRectF &bounds, const QList<Zone> &zones, bool monochrome, const QPalette &palette);

} // namespace ZoneShapePreview
