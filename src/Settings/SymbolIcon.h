#pragma once

#include "Settings/Symbols.h"

#include <QColor>
#include <QPalette>

#include <functional>

class QAbstractButton;

namespace SymbolIcon {

// The colour a button's symbol takes from the button's palette.
using Ink = std::function<QColor(const QPalette &palette)>;

// Shows `symbol` at `pixels` as `button`'s icon in the colour `ink` picks, and picks it again
// whenever the button's palette changes, so the icon follows the look (a button made before the
// window took its dark palette would otherwise keep a dark icon on a dark button).
void follow(QAbstractButton *button, Symbol symbol, int pixels, Ink ink);

// The inks the settings' buttons use: the text colour of a button's label, the quieter one of a
// bare icon button, and the red of one that deletes something.
QColor primaryInk(const QPalette &palette);
QColor secondaryInk(const QPalette &palette);
QColor destructiveInk(const QPalette &palette);

} // namespace SymbolIcon
