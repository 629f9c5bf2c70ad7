#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include <optional>

// The monochrome brand glyph: a display frame (with a chin) holding three zone tiles, drawn in
// one colour on a transparent ground.
namespace BrandMark {

// The glyph at `size` × `size` px in `color`, rendered at `devicePixelRatio`; with an
// `outline`, every shape is ringed in that colour, so the glyph reads on any ground.
QImage image(int size, const QColor &color, qreal devicePixelRatio = 1.0, const std::optional<QColor> &outline = {});

// The glyph at the usual tray and menu sizes.
QIcon icon(const QColor &color, const std::optional<QColor> &outline = {});

} // namespace BrandMark
