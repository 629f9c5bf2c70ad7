#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPixmap>

// The soft shadow under a card. It is drawn with the card, from a small blurred picture of a
// rounded corner cut in nine (corners as they are, edges and middle stretched), and the card
// itself is drawn straight onto the page: a drop shadow that first renders the whole card into a
// picture of its own size and blurs that would cost time and memory in proportion to the card's
// height, and a card may hold a list of thousands of rows.
class DSCardShadow : public QGraphicsEffect
{
    Q_OBJECT
public:
    // `cornerRadius`: the card's; `blurRadius`, `offset` and `color` as a drop shadow's.
    DSCardShadow(qreal cornerRadius, qreal blurRadius, QPointF offset, QColor color, QObject *parent = nullptr);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    // The picture for a device of `pixelRatio`, made once for each.
    const QPixmap &tile(qreal pixelRatio);
    int tileMargin() const;

    qreal m_cornerRadius;
    qreal m_blurRadius;
    QPointF m_offset;
    QColor m_color;
    QPixmap m_tile;
};
