#include "Overlay/SeamHandleView.h"

#include "Localization/L10n.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

SeamHandleView::SeamHandleView(ZoneSeams::Axis axis, const QColor &accent, qreal opacity, QWidget *parent)
    : QWidget(parent)
    , m_axis(axis)
    , m_accent(accent)
    , m_opacity(opacity)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(L10n::text("Seam Handle"));
    setCursor(axis == ZoneSeams::Axis::vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void SeamHandleView::setLook(ZoneSeams::Axis axis, const QColor &accent, qreal opacity)
{
    if (axis != m_axis)
        setCursor(axis == ZoneSeams::Axis::vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    m_axis = axis;
    m_accent = accent;
    m_opacity = opacity;
    update();
}

void SeamHandleView::setOpaqueForm(bool opaque)
{
    m_opaqueForm = opaque;
    update();
}

QRectF SeamHandleView::pillRect(ZoneSeams::Axis axis, const QRectF &b)
{
    if (axis == ZoneSeams::Axis::horizontal) {
        const qreal t = std::min(b.height(), visualThickness);
        return QRectF(b.left() + 4, b.center().y() - t / 2, std::max(b.width() - 8, 0.0), t);
    }
    const qreal t = std::min(b.width(), visualThickness);
    return QRectF(b.center().x() - t / 2, b.top() + 4, t, std::max(b.height() - 8, 0.0));
}

void SeamHandleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_opaqueForm) {
        painter.fillRect(rect(), palette().color(QPalette::Window));
        // A hairline along the seam tells where the divider is.
        QColor line = palette().color(QPalette::Mid);
        painter.setPen(QPen(line, 1));
        const QPointF c = QRectF(rect()).center();
        if (m_axis == ZoneSeams::Axis::vertical)
            painter.drawLine(QPointF(c.x(), 4), QPointF(c.x(), height() - 4));
        else
            painter.drawLine(QPointF(4, c.y()), QPointF(width() - 4, c.y()));
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (!m_dragging)
        return;
    const QRectF pill = pillRect(m_axis, QRectF(rect()));
    const qreal radius = std::min(pill.width(), pill.height()) * 0.5;
    QPainterPath path;
    path.addRoundedRect(pill, radius, radius);
    QColor fill = m_accent;
    fill.setAlphaF(float(std::clamp(m_opacity, 0.0, 1.0)));
    painter.fillPath(path, fill);
    QColor stroke(Qt::white);
    stroke.setAlphaF(float(std::clamp(m_opacity * 0.5, 0.0, 1.0)));
    painter.strokePath(path, QPen(stroke, 1));
}

void SeamHandleView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    update();
    Q_EMIT dragBegan();
}

void SeamHandleView::mouseMoveEvent(QMouseEvent *)
{
    if (!m_dragging)
        return;
    Q_EMIT dragMoved();
}

void SeamHandleView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    update();
    Q_EMIT dragEnded();
}
