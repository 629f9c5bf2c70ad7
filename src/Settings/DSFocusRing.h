#pragma once

#include "Settings/DesignSystem.h"

class QPainter;
class QRectF;
class QWidget;

// The keyboard focus ring shows only where the focus came by the keyboard (Tab, a shortcut, arrow
// keys and the like), never after a click, and a menu or another window handing the focus back
// changes nothing. Each window keeps the answer in the toolkit's own "keyboard focus change" mark,
// which the style's options also carry: a key press sets it, a mouse press clears it.
namespace DSFocusRing {

// Follows the application's input from now on. Installed with the design style; once is enough.
void install();

// Whether `widget` has the focus and got it by the keyboard.
bool visible(const QWidget &widget);

// Rings `rect` (where `painter` paints `widget`) in `shape` when `widget` shows the ring. The ring
// stands outside `rect`, over whatever lies there, drawn by the window's focus frame; called from
// the control's paint, so that it follows a part that moves (a knob).
void paint(QPainter &painter, const QRectF &rect, const DS::Shape &shape, const QWidget &widget);

} // namespace DSFocusRing
