/*
 * Lays out and paints a regular field of dots. The widget's paint event hands its size and stored
 * look to the static paint, which can also draw on another painter and takes its centres from
 * dotCentres.
 */
#include "Settings/DSBlueprintGrid.h"

#include <QPainter>

#include <cmath>

DSBlueprintGrid::DSBlueprintGrid(qreal step, qreal dotRadius, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_dotRadius(dotRadius)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QList<QPointF> DSBlueprintGrid::dotCentres(const QSizeF &size, qreal step)
{
    QList<QPointF> centres;
    // Written as !(step > 0) so that a NaN step is refused too.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return centres;
    // Kept as doubles so the limit is tested before the casts to int. A width of 100 with step 24
    // gives 4, and the loop runs i from 0 to 5, ending at x = 120.
    const double columns = std::trunc(size.width() / step);
    const double rows = std::trunc(size.height() / step);
    // A canvas this large would make millions of dots; nothing shows that many.
    if (columns < 0 || rows < 0 || (columns + 2) * (rows + 2) > 4'000'000)
        return centres;
    for (int i = 0; i <= int(columns) + 1; ++i) {
        for (int j = 0; j <= int(rows) + 1; ++j)
            centres.append(QPointF(i * step, j * step));
    }
    return centres;
}

void DSBlueprintGrid::paint(QPainter &painter, const QSizeF &size, qreal step, qreal dotRadius, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPointF &centre : dotCentres(size, step))
        painter.drawEllipse(centre, dotRadius, dotRadius);
    painter.restore();
}

void DSBlueprintGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, size(), m_step, m_dotRadius, m_color);
}
