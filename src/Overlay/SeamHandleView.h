#pragma once

#include "Window/ZoneSeams.h"

#include <QColor>
#include <QPainterPath>
#include <QWidget>


// The content of a seam handle: invisible until the mouse goes down on it, then a rounded pill
// in the accent colour along the seam until the release. Hovering shows the left-right resize
// cursor over a vertical seam and the up-down one over a horizontal seam. A press, the drags that
// follow and the release become three signals; they carry no position, since the receiver reads
// the pointer itself.
class SeamHandleView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal visualThickness = 6;

    SeamHandleView(ZoneSeams::Axis axis, const QColor &accent, qreal opacity, QWidget *parent = nullptr);

    ZoneSeams::Axis axis() const { return m_axis; }
    QColor accent() const { return m_accent; }
    qreal opacity() const { return m_opacity; }
    void setLook(ZoneSeams::Axis axis, const QColor &accent, qreal opacity);
    bool isDragging() const { return m_dragging; }

    // Without a compositor nothing can be drawn see-through: the pill is then drawn solid, and
    // the panel shows only the pill (the panel draws nothing at all at rest).
    void setOpaqueForm(bool opaque);
    // The path of the pill for the view's bounds.
    QPainterPath pillPath() const;

    // A press, the drags that follow and the release, whoever saw them (the view's own mouse
    // events, or a pointer area standing in for the panel).
    void beginDrag();
    void continueDrag();
    void endDrag();

    // The pill for bounds `b`: visualThickness across the seam (never thicker than the handle),
    // 4 px short of each end, never of negative length.
    static QRectF pillRect(ZoneSeams::Axis axis, const QRectF &b);

Q_SIGNALS:
    void dragBegan();
    void dragMoved();
    void dragEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ZoneSeams::Axis m_axis;
    QColor m_accent;
    qreal m_opacity;
    bool m_dragging = false;
    bool m_opaqueForm = false;
};
