#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The monochrome brand glyph: a display frame (with a chin) holding three zone tiles, drawn in
// one colour on a transparent ground.
namespace BrandMark {

// The glyph at `size` × `size` points in `color`, rendered at `devicePixelRatio`.
QImage image(int size, const QColor &color, qreal devicePixelRatio = 1.0);

// The glyph at the usual tray and menu sizes.
QIcon icon(const QColor &color);

} // namespace BrandMark
