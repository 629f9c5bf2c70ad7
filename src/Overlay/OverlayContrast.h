#pragma once

#include <QColor>

// Legibility of what the panels draw over other windows, as WCAG 2 measures it.
namespace OverlayContrast {

// The contrast ratio of two opaque colours, 1 to 21.
double ratio(const QColor &a, const QColor &b);
// `color` darkened, as little as it takes, for white text on it to keep 4.5:1.
QColor fillUnderWhiteText(const QColor &color);

} // namespace OverlayContrast
