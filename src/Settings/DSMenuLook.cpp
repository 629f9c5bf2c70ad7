#include "Settings/DSMenuLook.h"

#include "Settings/DesignSystem.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>

namespace DSMenuLook {

namespace {

constexpr qreal radius = 8;
constexpr qreal rowRadius = 5;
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
    if (chosen) {
        // The chosen row carries white words: the accent, or for what destroys, the red.
        const QColor fill = DS::fillUnderWhiteText(destructive ? DS::red(p) : DS::accent(p));
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(DS::Shape::rounded(rowRadius).path(QRectF(item.rect).adjusted(0, 1, 0, -1)), fill);
        painter.restore();
    }
    QStyleOptionMenuItem row = item;
    // The toolkit's own chosen-row fill stays unseen: the row above is the design's.
    row.palette.setColor(QPalette::Highlight, QColor(0, 0, 0, 0));
    row.palette.setColor(QPalette::HighlightedText, Qt::white);
    // A menu's disabled items are its captions and status lines ("Run", "Window manager: found"):
    // they are read, so they take the text tone.
    const QColor caption = DS::legible(DS::over(DS::secondary(p), ground), {ground}, DS::textContrast + 0.1);
    const QColor red = DS::legible(DS::red(p), {ground}, DS::textContrast + 0.1);
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        row.palette.setColor(QPalette::Disabled, role, caption);
        if (destructive && !chosen) {
            row.palette.setColor(QPalette::Active, role, red);
            row.palette.setColor(QPalette::Inactive, role, red);
        }
    }
    row.palette.setColor(QPalette::Window, ground);
    row.palette.setColor(QPalette::Base, ground);
    base.drawControl(QStyle::CE_MenuItem, &row, &painter, widget);
}

} // namespace DSMenuLook
