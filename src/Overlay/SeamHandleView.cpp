/*
 * Turns presses, moves and releases into one drag state and paints a pill while that state is on.
 * The mouse events go through beginDrag, continueDrag and endDrag, the same calls a pointer area
 * can make, so both sources share the m_dragging flag. The flag changes before the signal goes
 * out, so a receiver that asks isDragging sees the new state. Painting reads the flag, the look
 * and the form afresh each time, so a setter needs only to store and call update.
 */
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
    // Qt then fills nothing before a paint, so paintEvent has to clear the whole view itself.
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
        // Bounds of 100 by 10 at the origin give a pill 92 long and 6 thick at (4, 2).
        const qreal t = std::min(b.height(), visualThickness);
        return QRectF(b.left() + 4, b.center().y() - t / 2, std::max(b.width() - 8, 0.0), t);
    }
    const qreal t = std::min(b.width(), visualThickness);
    return QRectF(b.center().x() - t / 2, b.top() + 4, t, std::max(b.height() - 8, 0.0));
}

QPainterPath SeamHandleView::pillPath() const
{
    const QRectF pill = pillRect(m_axis, QRectF(rect()));
    // Half the shorter side makes the ends half circles, even when the pill is shorter than it is
    // thick.
    const qreal radius = std::min(pill.width(), pill.height()) * 0.5;
    QPainterPath path;
    path.addRoundedRect(pill, radius, radius);
    return path;
}

void SeamHandleView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source mode replaces the pixels, alpha included; blending transparent over them would leave
    // the last pill standing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!m_dragging)
        return;
    // The opaque form is cut to the pill: its edges are hard, and nothing lies beneath to blend.
    painter.setRenderHint(QPainter::Antialiasing, !m_opaqueForm);
    const QPainterPath path = pillPath();
    QColor fill = m_accent;
    fill.setAlphaF(m_opaqueForm ? 1.0f : float(std::clamp(m_opacity, 0.0, 1.0)));
    painter.fillPath(path, fill);
    if (m_opaqueForm)
        return;
    QColor stroke(Qt::white);
    stroke.setAlphaF(float(std::clamp(m_opacity * 0.5, 0.0, 1.0)));
    painter.strokePath(path, QPen(stroke, 1));
}

void SeamHandleView::beginDrag()
{
    m_dragging = true;
    update();
    Q_EMIT dragBegan();
}

void SeamHandleView::continueDrag()
{
    if (m_dragging)
        Q_EMIT dragMoved();
}

void SeamHandleView::endDrag()
{
    // A second end, or a release with no drag running, emits nothing.
    if (!m_dragging)
        return;
    m_dragging = false;
    update();
    Q_EMIT dragEnded();
}

void SeamHandleView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    beginDrag();
}

void SeamHandleView::mouseMoveEvent(QMouseEvent *)
{
    continueDrag();
}

void SeamHandleView::mouseReleaseEvent(QMouseEvent *event)
{
    // Another button let go in mid-drag leaves the drag running.
    if (event->button() == Qt::LeftButton)
        endDrag();
}
