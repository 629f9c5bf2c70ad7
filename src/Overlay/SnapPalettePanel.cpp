/*
 * Hosts one content widget in a rounded card, offers key presses to the handler given at
 * construction and reports deactivation as a signal. The painted card and opaqueShape() use the
 * same corner radius, so the two have to change together.
 */
#include "Overlay/SnapPalettePanel.h"

#include "Settings/DesignSystem.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

SnapPalettePanel::SnapPalettePanel(
    FloatingPanels &panels, Scheduler &scheduler, QWidget *content, KeyHandler onKeyDown, QWidget *parent)
    : FloatingPanel(panels, scheduler,
        FloatingPanels::Options{FloatingPanels::Level::Palette, false, QStringLiteral("Snap Palette")}, parent)
    , m_onKeyDown(std::move(onKeyDown))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel's size follows its content's size hint and cannot be changed by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
}

QRegion SnapPalettePanel::opaqueShape() const
{
    // QRegion takes whole pixels, so the curved corners become an integer polygon.
    return QRegion(DS::Shape::rounded(cornerRadius).path(QRectF(rect())).toFillPolygon().toPolygon());
}

bool SnapPalettePanel::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // The focused button passes on every key but the ones that press it (space, return).
        if (m_onKeyDown && m_onKeyDown(*static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::WindowDeactivate: {
        // The base class finishes first, because a slot on resignedKey may close the palette.
        const bool handled = FloatingPanel::event(event);
        Q_EMIT resignedKey();
        return handled;
    }
    default:
        break;
    }
    return FloatingPanel::event(event);
}

void SnapPalettePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    // Source mode replaces pixels; blending a transparent colour over them would change nothing,
    // and the corners outside the card would keep their old content.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(DS::Shape::rounded(cornerRadius).path(card), DS::windowBackground(palette()));
    painter.setPen(QPen(DS::separator(palette()), 1));
    painter.drawPath(DS::Shape::rounded(cornerRadius).strokePath(card, 1));
}
