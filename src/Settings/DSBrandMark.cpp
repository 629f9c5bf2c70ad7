/*
 * Draws a square mark from shapes laid out on a 100-unit grid, scaled to the size asked for. The
 * static paint does all the drawing and the widget only calls it with its stored size. Layers go
 * from back to front, so their order decides what shows.
 */
#include "Settings/DSBrandMark.h"

#include "Settings/DesignSystem.h"

#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

struct Part
{
    // In grid units; part() scales them, so at size 50 the first zone lands at (15.25, 13) and
    // measures 8 × 19.
    qreal x, y, w, h;
};

// The three zone tiles: a tall one on the left and two stacked on the right.
constexpr Part zones[] = {{30.5, 26, 16, 38}, {50, 26, 19.5, 17.5}, {50, 46.5, 19.5, 17.5}};

QPainterPath part(const Part &p, qreal radius, qreal u)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(p.x * u, p.y * u, p.w * u, p.h * u), radius * u, radius * u);
    return path;
}

} // namespace

DSBrandMark::DSBrandMark(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    // Rounded up so a fractional size is not cut off: 22.5 gets a 23-pixel widget, while the mark
    // is still painted at 22.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(255 * 0.25)));
    shadow->setBlurRadius(2);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);
}

qreal DSBrandMark::rimWidth(qreal size)
{
    // The floor applies below size 62.5: size 40 would give 0.32 and gets 0.5.
    return qMax<qreal>(0.5, 0.8 * size / 100.0);
}

qreal DSBrandMark::cornerRadius(qreal size)
{
    return 22.5 * size / 100.0;
}

QSize DSBrandMark::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void DSBrandMark::paint(QPainter &painter, qreal size)
{
    const qreal u = size / 100.0;
    const QRectF square(0, 0, size, size);
    const DS::Shape baseShape = DS::Shape::rounded(cornerRadius(size));
    const QPainterPath base = baseShape.path(square);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Keeps the later layers inside the rounded corners.
    painter.setClipPath(base);

    QLinearGradient ground(0, 0, 0, size);
    ground.setColorAt(0, QColor(47, 63, 112));
    ground.setColorAt(1, QColor(20, 28, 54));
    painter.fillPath(base, ground);

    painter.fillPath(part({16, 18, 68, 68}, 15, u), QColor(154, 164, 184));

    const QPainterPath front = part({21, 16, 58, 58}, 12, u);
    QLinearGradient frontFill(0, 16 * u, 0, 74 * u);
    frontFill.setColorAt(0, QColor(255, 255, 255));
    frontFill.setColorAt(1, QColor(227, 232, 241));
    painter.fillPath(front, frontFill);

    for (const Part &zone : zones)
        painter.fillPath(part(zone, 3.2, u), QColor(37, 99, 235));

    // Fades out at half height; past its end the gradient stays transparent, so filling the whole
    // base leaves the lower half unchanged.
    QLinearGradient gloss(0, 0, 0, size / 2);
    gloss.setColorAt(0, QColor(255, 255, 255, qRound(255 * 0.20)));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(base, gloss);

    // Drawn last so that neither the tiles nor the gloss cover the rim.
    DS::strokeBorder(painter, square, baseShape, rimWidth(size), QColor(255, 255, 255, qRound(255 * 0.14)));
    painter.restore();
}

void DSBrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_size);
}
