/*
 * Draws the shape through a temporary graphics scene, because Qt offers this blur as an effect on
 * an item and not as a QPainter operation.
 */
#include "Settings/DSShadow.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QPainter>

QImage DS::softShadow(const QSize &size, const QPainterPath &shape, const QColor &color, qreal blurRadius)
{
    // At least 1 by 1, as a painter cannot open an empty image.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF canvas(QPointF(0, 0), QSizeF(image.size()));
    QGraphicsScene scene(canvas);
    QGraphicsPathItem *item = scene.addPath(shape, Qt::NoPen, color);
    auto *blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(blurRadius);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    // The item takes ownership of the effect, and the scene owns the item.
    item->setGraphicsEffect(blur);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, canvas, canvas);
    return image;
}
