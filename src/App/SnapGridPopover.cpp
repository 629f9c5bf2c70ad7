/*
 * Wraps a given view in a frameless pop-up window sized to fit it, places the window beside a tray
 * icon or the pointer with StatusItem's placement rule, and paints the background and border
 * itself.
 */
#include "App/SnapGridPopover.h"

#include "App/StatusItem.h"
#include "Overlay/SnapGridView.h"
#include "Settings/DesignSystem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

SnapGridPopover::SnapGridPopover(SnapGridView *view, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // Closing destroys the popover, and the view with it, since adding the view to the layout
    // makes it a child.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Paneloom Snap Grid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view);
}

void SnapGridPopover::popUp(const QRect &icon, const QPoint &pointer)
{
    // The size has to be settled first, because both placements below read size().
    adjustSize();
    QScreen *screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (screen) {
        move(StatusItem::menuPosition(icon, size(), screen->geometry()));
    } else {
        screen = QGuiApplication::screenAt(pointer);
        const QRect area = screen ? screen->availableGeometry() : QRect(pointer, size());
        move(StatusItem::menuPosition(QRect(pointer, QSize(1, 1)), size(), area));
    }
    show();
    activateWindow();
}

void SnapGridPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), DS::windowBackground(palette()));
    painter.setPen(QPen(DS::separator(palette()), 1));
    // Inset by half a pixel so that the 1-pixel pen covers whole pixels inside the widget.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
