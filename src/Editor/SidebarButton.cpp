#include "Editor/SidebarButton.h"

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
    setToolTip(help.toHtmlEscaped());
    setAccessibleName(help);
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
    const qreal dim = isEnabled() ? 1.0 : 0.4;
    p.setOpacity(dim * (isDown() ? 0.7 : 1.0));
    QColor glyph;
    DS::Shape shape = DS::Shape::capsule();
    if (m_look == Look::newLayout) {
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        fill.setColorAt(0, DS::accent(pal));
        fill.setColorAt(1, DS::accent(pal, 0.78));
        p.fillPath(shape.path(r), fill);
        glyph = Qt::white;
    } else {
        shape = DS::Shape::rounded(6);
        p.fillPath(shape.path(r), DS::primary(pal, 0.06));
        glyph = DS::secondary(pal);
    }
    const int side = m_look == Look::newLayout ? 12 : 14;
    const QPixmap symbol = Symbols::pixmap(m_symbol, glyph, side, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), symbol);
    p.setOpacity(1.0);
    DSFocusRing::paint(p, r, shape, *this);
}
