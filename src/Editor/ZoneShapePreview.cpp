#include "Editor/ZoneShapePreview.h"

#include "Settings/DesignSystem.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace ZoneShapePreview {

QRectF tile(const Zone &zone, const QSizeF &size)
{
    const QRectF &r = zone.rect;
    const qreal w = std::max<qreal>(0, r.width() * size.width() - 3);
    const qreal h = std::max<qreal>(0, r.height() * size.height() - 3);
    return QRectF(r.x() * size.width() + 1.5, r.y() * size.height() + 1.5, w, h);
}

void paint(QPainter &painter, const QRectF &bounds, const QList<Zone> &zones, bool monochrome, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (!monochrome) {
        const DS::Shape backdrop = DS::Shape::rounded(7);
        painter.fillPath(backdrop.path(bounds), DS::primary(palette, 0.04));
        DS::strokeBorder(painter, bounds, backdrop, 0.5, DS::primary(palette, 0.08));
    }
    const DS::Shape shape = DS::Shape::rounded(monochrome ? 2.5 : 4);
    const QColor solid = DS::primary(palette, 0.8);
    const QColor top = DS::accent(palette, 0.30);
    const QColor bottom = DS::accent(palette, 0.16);
    const QColor border = DS::accent(palette, 0.65);
    for (const Zone &zone : zones) {
        const QRectF t = tile(zone, bounds.size()).translated(bounds.topLeft());
        if (t.isEmpty())
            continue;
        if (monochrome) {
            painter.fillPath(shape.path(t), solid);
            continue;
        }
        QLinearGradient fill(t.topLeft(), t.bottomLeft());
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        painter.fillPath(shape.path(t), fill);
        DS::strokeBorder(painter, t, shape, 1, border);
    }
    painter.restore();
}

} // namespace ZoneShapePreview
