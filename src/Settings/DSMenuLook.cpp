#include "Settings/DSMenuLook.h"

#include "Settings/DesignSystem.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <algorithm>

namespace DSMenuLook {

namespace {

constexpr qreal radius = 8;
constexpr qreal rowRadius = 5;
// Where the base style keeps a menu row's check column: its least width, the margin round the mark
// and the column's offset from the row's edge.
constexpr int checkColumn = 21;
constexpr qreal checkMargin = 3.5;
constexpr qreal checkOffset = 4;
const char *const destructiveProperty = "paneloomDestructive";

bool translucent = false;

// Round only a window that was made see-through, and only while a compositor blends it: one made
// before the compositor came keeps its square corners, and one made while it ran is filled to its
// square corners once it stops, since the desktop would show its see-through pixels black. Asked at
// every paint, so a menu shown again after the compositor came or went follows at once; its window
// is kept, since the toolkit cannot give an existing window another pixel format.
bool rounded(const QWidget *widget)
{
    return translucent && widget && widget->testAttribute(Qt::WA_TranslucentBackground);
}

DS::Shape shapeOf(const QWidget *widget)
{
    return DS::Shape::rounded(rounded(widget) ? radius : 0);
}

// A tick in the menu's check column, where the toolkit keeps room for one.
void paintTick(QPainter &painter, const QStyleOptionMenuItem &item, const QColor &color)
{
    const QRect &r = item.rect;
    const qreal column = std::max({r.height() * 0.79, qreal(item.maxIconWidth), qreal(checkColumn)});
    const qreal side = column - 2 * checkMargin;
    const QRectF box(r.left() + checkMargin + checkOffset, r.center().y() - side / 2 + 1, side, side);
    const QRectF at = QStyle::visualRect(item.direction, r, box.toRect());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath tick;
    tick.moveTo(at.left() + at.width() * 0.22, at.top() + at.height() * 0.52);
    tick.lineTo(at.left() + at.width() * 0.42, at.top() + at.height() * 0.74);
    tick.lineTo(at.left() + at.width() * 0.80, at.top() + at.height() * 0.28);
    painter.drawPath(tick);
    painter.restore();
}

} // namespace

void setTranslucentWindows(bool on)
{
    if (translucent == on)
        return;
    translucent = on;
    // A menu open now takes its new corners at once.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isPopup(window))
            window->update();
    }
}

bool translucentWindows()
{
    return translucent;
}

void markDestructive(QAction *action)
{
    action->setProperty(destructiveProperty, true);
}

bool isDestructive(const QAction *action)
{
    return action && action->property(destructiveProperty).toBool();
}

QColor surface(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    return DS::isDark(palette) ? DS::mix(base, palette.color(QPalette::Active, QPalette::WindowText), 0.06) : base;
}

QColor edge(const QPalette &palette)
{
    return DS::primary(palette, DS::isDark(palette) ? 0.16 : 0.14);
}

bool isPopup(const QWidget *widget)
{
    return widget && (qobject_cast<const QMenu *>(widget) || widget->windowType() == Qt::ToolTip);
}

void polish(QWidget *popup)
{
    if (translucent && !popup->testAttribute(Qt::WA_WState_Created))
        popup->setAttribute(Qt::WA_TranslucentBackground);
}

void paintSurface(QPainter &painter, const QStyleOption &option, const QWidget *widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (rounded(widget))
        painter.fillRect(option.rect, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(shapeOf(widget).path(QRectF(option.rect)), surface(option.palette));
    painter.restore();
}

void paintEdge(QPainter &painter, const QStyleOption &option, const QWidget *widget)
{
    DS::strokeBorder(painter, QRectF(option.rect), shapeOf(widget), 1, edge(option.palette));
}

void paintItem(const QStyle &base, const QStyleOptionMenuItem &item, QPainter &painter, const QWidget *widget)
{
    const QPalette &p = item.palette;
    const auto *menu = qobject_cast<const QMenu *>(widget);
    const bool destructive = menu && isDestructive(menu->actionAt(item.rect.center()));
    const bool chosen = item.state & QStyle::State_Selected && item.state & QStyle::State_Enabled;
    const QColor ground = surface(p);
    // The chosen row: white words on the accent, or for what destroys, the red with the words that
    // read on it.
    const QColor fill = destructive ? DS::destructive(p) : DS::fillUnderWhiteText(DS::accent(p));
    const QColor chosenWords = destructive ? DS::onDestructive(p) : QColor(Qt::white);
    if (chosen) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(DS::Shape::rounded(rowRadius).path(QRectF(item.rect).adjusted(0, 1, 0, -1)), fill);
        painter.restore();
    }
    QStyleOptionMenuItem row = item;
    // The toolkit's own chosen-row fill stays unseen: the row above is the design's.
    row.palette.setColor(QPalette::Highlight, QColor(0, 0, 0, 0));
    row.palette.setColor(QPalette::HighlightedText, chosenWords);
    // A menu's disabled items are its captions and status lines ("Run", "Window manager: found"):
    // they are read, so they take the text tone.
    const QColor caption = DS::legible(DS::over(DS::secondary(p), ground), {ground}, DS::textContrast + 0.1);
    const QColor red = DS::destructive(p);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        row.palette.setColor(QPalette::Disabled, role, caption);
        if (destructive && !chosen) {
            row.palette.setColor(QPalette::Active, role, red);
            row.palette.setColor(QPalette::Inactive, role, red);
        }
    }
    row.palette.setColor(QPalette::Window, ground);
    row.palette.setColor(QPalette::Base, ground);
    // The toolkit's check box is a control's, white in the light look and filled from the cleared
    // highlight: a menu shows a bare tick instead, in the words' own colour, so it reads wherever
    // they do. The check column keeps its room.
    // A picker's list keeps no check column (its words start at the row's edge) and shows its
    // choice as the chosen row when it opens, so its rows carry no tick.
    const bool ticked = item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked
        && !qobject_cast<const QComboBox *>(widget);
    row.checkType = QStyleOptionMenuItem::NotCheckable;
    row.checked = false;
    row.state &= ~QStyle::State_On;
    base.drawControl(QStyle::CE_MenuItem, &row, &painter, widget);
    if (ticked) {
        const bool enabled = item.state & QStyle::State_Enabled;
        const QColor words = !enabled ? caption : chosen ? chosenWords : destructive ? red : p.color(QPalette::Text);
        paintTick(painter, item, words);
    }
}

} // namespace DSMenuLook
