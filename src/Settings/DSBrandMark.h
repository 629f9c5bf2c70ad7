#pragma once

#include <QPainterPath>
#include <QWidget>

// The coloured brand mark of the main window's header: a display tile holding three zones on a
// deep blue rounded square. Decoration only.
class DSBrandMark : public QWidget
{
    Q_OBJECT
public:
    explicit DSBrandMark(qreal size, QWidget *parent = nullptr);

    qreal markSize() const { return m_size; }

    // 0.8 units of a 100-unit grid, but never thinner than 0.5.
    static qreal rimWidth(qreal size);
    static qreal cornerRadius(qreal size);

    // Paints the mark `size` × `size` with its top-left corner at the painter's origin.
    static void paint(QPainter &painter, qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};
