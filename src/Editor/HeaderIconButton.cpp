/*
 * Paints a tool button wholly by hand: the constructor fixes its size and texts, and each paint
 * derives the tile's fill from the palette, the enabled state, the press and the pointer, then
 * puts the symbol and the focus ring on top. The base class's own painting is not called, so text
 * or a menu arrow set on the button would not show.
 */
#include "Editor/HeaderIconButton.h"

#include "Localization/PlainText.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QPainter>

HeaderIconButton::HeaderIconButton(Symbol symbol, const QString &help, const QString &accessibleName, QWidget *parent)
    : QToolButton(parent)
    , m_symbol(symbol)
{
    setToolTip(PlainText::toolTip(help));
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    // Painted again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
}

void HeaderIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const DS::Shape shape = DS::Shape::rounded(8);
    const bool enabled = isEnabled();
    const QColor rest = DS::over(DS::primary(palette(), enabled ? 0.06 : 0.03), DS::windowBackground(palette()));
    DS::paintGlass(painter, bounds, shape,
        isDown() ? DS::pressedFill(rest, palette()) : (enabled && underMouse() ? DS::hoverFill(rest, palette()) : rest),
        palette());
    const QColor ink = enabled ? DS::primary(palette(), 0.85) : DS::withOpacity(DS::secondary(palette()), 0.5);
    const int side = 15; // the 13 px symbol's box
    const QPixmap symbol = Symbols::pixmap(m_symbol, ink, side, devicePixelRatioF());
    // In the 32 × 28 tile the 15 px box starts at (8.5, 6.5), so the position must stay
    // floating-point to keep it centred.
    painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), symbol);
    DSFocusRing::paint(painter, bounds, shape, *this);
}
