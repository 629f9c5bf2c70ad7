#include "Editor/ZoneShapePreview.h"

#include "Settings/DesignSystem.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

ZoneShapePreview::ZoneShapePreview(QList<Zone> zones, bool monochrome, QWidget *parent)
    : QWidget(parent)
    , m_zones(std::move(zones))
    , m_monochrome(monochrome)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZoneShapePreview::setZones(QList<Zone> zones)
{
    m_zones = std::move(zones);
    update();
}

QRectF ZoneShapePreview::tile(const QRectF &rect, const QSizeF &size)
{
    return QRectF(rect.x() * size.width() + 1.5, rect.y() * size.height() + 1.5,
        std::max(0.0, rect.width() * size.width() - 3), std::max(0.0, rect.height() * size.height() - 3));
}

void ZoneShapePreview::paint(
    QPainter &painter, const QRectF &area, const QList<Zone> &zones, bool monochrome, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    const QRectF bounds(QPointF(0, 0), area.size());
    if (!monochrome) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::primary(palette, 0.04));
        painter.drawPath(DS::Shape::rounded(7).path(bounds));
        DS::strokeBorder(painter, bounds, DS::Shape::rounded(7), 0.5, DS::primary(palette, 0.08));
    }
    for (const Zone &zone : zones) {
        const QRectF t = tile(zone.rect, area.size());
        if (t.isEmpty())
            continue;
        painter.setPen(Qt::NoPen);
        if (monochrome) {
            painter.setBrush(DS::primary(palette, 0.8));
            painter.drawPath(DS::Shape::rounded(2.5).path(t));
            continue;
        }
        QLinearGradient fill(t.topLeft(), t.bottomLeft());
        fill.setColorAt(0, DS::accent(palette, 0.3));
        fill.setColorAt(1, DS::accent(palette, 0.16));
        painter.setBrush(fill);
        painter.drawPath(DS::Shape::rounded(4).path(t));
        DS::strokeBorder(painter, t, DS::Shape::rounded(4), 1, DS::accent(palette, 0.65));
    }
    painter.restore();
}

void ZoneShapePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_zones, m_monochrome, palette());
}
