#include "Settings/DSCardShadow.h"

#include "Settings/DSShadow.h"
#include "Settings/DesignSystem.h"

#include <QPaintDevice>
#include <QPainter>
#include <qdrawutil.h>

#include <cmath>

DSCardShadow::DSCardShadow(qreal cornerRadius, qreal blurRadius, QPointF offset, QColor color, QObject *parent)
    : QGraphicsEffect(parent)
    , m_cornerRadius(cornerRadius)
    , m_blurRadius(blurRadius)
    , m_offset(offset)
    , m_color(color)
{ }

int DSCardShadow::tileMargin() const
{
    // The blur's reach outside the shape, the rounded corner inside it, and the blur's reach again
    // so that the rows and columns to stretch are those of a straight edge.
    return int(2 * std::ceil(m_blurRadius) + std::ceil(m_cornerRadius));
}

QRectF DSCardShadow::boundingRectFor(const QRectF &rect) const
{
    const qreal reach = std::ceil(m_blurRadius);
    return rect.united(rect.translated(m_offset).adjusted(-reach, -reach, reach, reach));
}

const QPixmap &DSCardShadow::tile(qreal pixelRatio)
{
    if (!m_tile.isNull() && qFuzzyCompare(m_tile.devicePixelRatio(), pixelRatio))
        return m_tile;
    // A shape with room for the blur around it, whose middle row and column are far enough from
    // its corners to be those of a long edge.
    const int margin = tileMargin();
    const qreal reach = std::ceil(m_blurRadius);
    const QSizeF logical(2 * margin + 1, 2 * margin + 1);
    const QSize pixels = (logical * pixelRatio).toSize();
    const QRectF shape(QPointF(reach, reach) * pixelRatio, (logical - QSizeF(2 * reach, 2 * reach)) * pixelRatio);
    const QImage blurred = DS::softShadow(
        pixels, DS::Shape::rounded(m_cornerRadius * pixelRatio).path(shape), m_color, m_blurRadius * pixelRatio);
    m_tile = QPixmap::fromImage(blurred);
    m_tile.setDevicePixelRatio(pixelRatio);
    return m_tile;
}

void DSCardShadow::draw(QPainter *painter)
{
    const QRectF card = sourceBoundingRect(Qt::LogicalCoordinates);
    const qreal pixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap &picture = tile(pixelRatio);
    const qreal reach = std::ceil(m_blurRadius);
    const QRect target
        = card.translated(m_offset).adjusted(-reach, -reach, reach, reach).toAlignedRect();
    const int margin = tileMargin();
    const QMargins cut(margin, margin, margin, margin);
    // The picture's margins are in its own pixels.
    const int sourceMargin = qRound(margin * pixelRatio);
    qDrawBorderPixmap(painter, target, cut, picture, QRect(QPoint(), picture.size()),
        QMargins(sourceMargin, sourceMargin, sourceMargin, sourceMargin));
    drawSource(painter);
}
