#pragma once

#include <QColor>

class QAction;
class QPainter;
class QPalette;
class QStyle;
class QStyleOption;
class QStyleOptionMenuItem;
class QWidget;

// How menus and tooltips look: a raised surface with a hairline edge, rounded where the desktop
// blends see-through window corners (a compositor runs) and square where it would paint them
// black; menu rows padded, the chosen row a rounded fill, and what destroys something in red.
namespace DSMenuLook {

// Whether a compositor blends see-through pixels: popups made from now on get see-through
// windows, and a see-through popup rounds its corners only while one does.
void setTranslucentWindows(bool on);
bool translucentWindows();

// Marks a menu item that destroys something ("Delete"): its words are red.
void markDestructive(QAction *action);
bool isDestructive(const QAction *action);

// The surface of menus and tooltips: above the cards in both looks.
QColor surface(const QPalette &palette);
QColor edge(const QPalette &palette);

// Whether `widget` is a menu or a tooltip window, which this look draws.
bool isPopup(const QWidget *widget);
// Before the popup's window exists: see-through corners where they can be drawn.
void polish(QWidget *popup);
// The surface and its edge, over the whole of `option`'s rectangle.
void paintSurface(QPainter &painter, const QStyleOption &option, const QWidget *widget);
void paintEdge(QPainter &painter, const QStyleOption &option, const QWidget *widget);
// One menu row: the design's chosen-row fill and colours, then `base` draws the words, marks,
// shortcut and submenu arrow.
void paintItem(const QStyle &base, const QStyleOptionMenuItem &item, QPainter &painter, const QWidget *widget);

} // namespace DSMenuLook
