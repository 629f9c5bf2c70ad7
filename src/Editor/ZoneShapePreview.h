#pragma once

#include "Models/Zone.h"

#include <QList>
#include <QWidget>

class QPainter;

// A small passive drawing of a set of zones, scaled into whatever size it is given: in colour,
// accent tiles on a faint backdrop; in monochrome, solid tiles in the text colour and no backdrop.
// Each tile is inset 1.5 points from its zone's scaled rectangle, so neighbours show a 3-point
// gap. Nothing is clamped: a zone outside the unit square is drawn where it lies.
class ZoneShapePreview : public QWidget
{
    Q_OBJECT
public:
    ZoneShapePreview(QList<Zone> zones, bool monochrome, QWidget *parent = nullptr);

    void setZones(QList<Zone> zones);
    const QList<Zone> &zones() const { return m_zones; }

    // The tile of a zone with rectangle `rect` in a preview of `size`; never of negative size.
    static QRectF tile(const QRectF &rect, const QSizeF &size);
    // Draws the preview into `area`, for buttons that paint their own label.
    static void paint(
        QPainter &painter, const QRectF &area, const QList<Zone> &zones, bool monochrome, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Zone> m_zones;
    bool m_monochrome;
};
