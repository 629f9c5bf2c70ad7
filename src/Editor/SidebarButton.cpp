/*
 * Paints a fixed-size symbol button in one of two looks, chosen at construction. The look decides
 * the size, the shape, the fill and the symbol's colour, while the pressed, hovered and enabled
 * states vary them at each paint. The shape chosen for the fill is used again for the focus ring,
 * so the two always match.
 */
#include "Editor/SidebarButton.h"

#include "Localization/PlainText.h"
#include "Settings/DSFocusRing.h"
#include "Settings/DesignSystem.h"

#include <QLinearGradient>
#include <QPainter>

SidebarButton::SidebarButton(Symbol symbol, Look look, const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_look(look)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Painted again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    setToolTip(PlainText::toolTip(help));
    setAccessibleName(help);
    // Needs m_look already set, as the size depends on it.
    setFixedSize(sizeHint());
}

QSize SidebarButton::sizeHint() const
{
    return m_look == Look::newLayout ? QSize(22, 22) : QSize(26, 24);
}

void SidebarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRectF r(rect());
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    const bool down = isDown();
    // A press rules out the hover, so at most one of the two changes the fill.
    const bool hovered = !down && underMouse() && isEnabled();
    QColor glyph;
    DS::Shape shape = DS::Shape::capsule();
    if (m_look == Look::newLayout) {
        // The accent deepens under the pointer and more under a press; the white symbol keeps its
        // contrast.
        const QColor top = DS::accent(pal);
        const QColor bottom = DS::over(DS::accent(pal, 0.78), DS::windowBackground(pal));
        // 1.0 stands for no darkening; the gradient below then takes its colours unchanged.
        const double step = down ? DS::pressStep : (hovered ? DS::hoverStep + 0.05 : 1.0);
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, step > 1 ? DS::stepped(top, Qt::black, step) : top);
        fill.setColorAt(1, step > 1 ? DS::stepped(bottom, Qt::black, step) : bottom);
        p.fillPath(shape.path(r), fill);
        glyph = Qt::white;
    } else {
        shape = DS::Shape::rounded(6);
        const QColor rest = DS::over(DS::primary(pal, 0.06), DS::windowBackground(pal));
        p.fillPath(shape.path(r), down ? DS::pressedFill(rest, pal) : (hovered ? DS::hoverFill(rest, pal) : rest));
        glyph = DS::secondary(pal);
    }
    // Centred, the 12 px symbol sits 5 px in from each side of the 22 px circle; the 14 px one
    // sits at 6, 5 in 26 × 24.
    const int side = m_look == Look::newLayout ? 12 : 14;
    const QPixmap symbol = Symbols::pixmap(m_symbol, glyph, side, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), symbol);
    // The fade of a disabled button covers fill and symbol only; the ring is painted at full
    // opacity.
    p.setOpacity(1.0);
    DSFocusRing::paint(p, r, shape, *this);
}
