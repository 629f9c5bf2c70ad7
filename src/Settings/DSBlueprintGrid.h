#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

// A field of dots on every multiple of `step`, from the top-left corner to one whole step past the
// right and bottom edges, so no edge is left bare. Decoration only: it takes no input.
class DSBlueprintGrid : public QWidget
{
    Q_OBJECT
public:
    DSBlueprintGrid(qreal step, qreal dotRadius, const QColor &color, QWidget *parent = nullptr);

    // The dot centres for a canvas of `size`, columns outer; none for a step that is not positive
    // or a size that is not finite.
    static QList<QPointF> dotCentres(const QSizeF &size, qreal step);

    // Paints the dots of a `size` canvas whose top-left corner is at the painter's origin.
    static void paint(QPainter &painter, const QSizeF &size, qreal step, qreal dotRadius, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_step;
    qreal m_dotRadius;
    QColor m_color;
};
