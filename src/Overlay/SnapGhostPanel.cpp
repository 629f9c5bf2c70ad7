#include "Overlay/SnapGhostPanel.h"

#include "Overlay/SnapSpring.h"
#include "Settings/DesignSystem.h"

#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>

using namespace std::chrono_literals;

namespace {

constexpr qreal cornerRadius = 12;
constexpr qreal borderWidth = 3;
constexpr qreal fillOpacity = 0.16;
constexpr qreal borderOpacity = 0.9;
constexpr qreal shadowRadius = 10;
constexpr qreal shadowOpacity = 0.25;
constexpr qreal shadowDrop = 2;
// The fade starts a little before the spring ends, so the ghost is gone soon after it lands.
constexpr std::chrono::milliseconds fadeStart = 260ms;
constexpr std::chrono::milliseconds fadeDuration = 180ms;
constexpr std::chrono::milliseconds frameInterval = 16ms;

const DS::Shape ghostShape = DS::Shape::rounded(cornerRadius);

} // namespace

SnapGhostPanel::SnapGhostPanel(FloatingPanels &panels, Scheduler &scheduler, const QRect &frame, const QRectF &from,
    const QRectF &to, const QColor &accent)
    : FloatingPanel(
        panels, scheduler, FloatingPanels::Options{FloatingPanels::Level::Overlay, true, QStringLiteral("Snap Ghost")})
    , m_scheduler(scheduler)
    , m_accent(accent)
{
    // Kept on the monitor the window goes to: a window can be far larger than any monitor.
    setPanelGeometry(frame, to.center().toPoint());
    const QPointF origin = geometry().topLeft();
    m_spring.setStartValue(from.translated(-origin));
    m_spring.setEndValue(to.translated(-origin));
    m_spring.setDuration(int(SnapSpring::duration.count()));
    QEasingCurve curve;
    curve.setCustomType(&SnapSpring::easing);
    m_spring.setEasingCurve(curve);
    m_rect = from.translated(-origin);
    connect(&m_spring, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { moveGhost(value.toRectF()); });
    updateShape();
}

SnapGhostPanel::~SnapGhostPanel()
{
    m_scheduler.cancel(m_tick);
    m_scheduler.cancel(m_fade);
}

void SnapGhostPanel::start()
{
    if (m_started)
        return;
    m_started = true;
    m_startedAt = m_scheduler.monotonicNow();
    present();
    m_tick = m_scheduler.every(frameInterval, [this] { step(); });
    m_fade = m_scheduler.after(fadeStart, [this] {
        m_fade = 0;
        fadeOut(fadeDuration);
    });
}

void SnapGhostPanel::step()
{
    const auto elapsed = m_scheduler.monotonicNow() - m_startedAt;
    if (elapsed >= SnapSpring::duration) {
        m_scheduler.cancel(m_tick);
        m_tick = 0;
        // At rest on the new frame, wherever the spring was at its last step.
        moveGhost(m_spring.endValue().toRectF());
        return;
    }
    m_spring.setCurrentTime(int(elapsed.count()));
}

void SnapGhostPanel::moveGhost(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    if (isTranslucent()) {
        // The fill is even, so what lies well inside both frames stays as it is; repainting (and
        // compositing) only the rest keeps each frame cheap once the ghost nears its target.
        const QRegion dirty = (QRegion(damage(m_rect)) | damage(rect)) - (QRegion(interior(m_rect)) & interior(rect));
        m_rect = rect;
        update(dirty);
        return;
    }
    // Only the two rings change: repainting (and sending) the panel's whole area every frame
    // would cost the server far more than the move it marks.
    const QRegion before = opaqueShape();
    m_rect = rect;
    updateShape();
    update(before | opaqueShape());
}

QRect SnapGhostPanel::interior(const QRectF &rect) const
{
    // Clear of the rounded corners and the border.
    const qreal inset = cornerRadius + borderWidth;
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    if (inner.isEmpty())
        return {};
    return QRect(
        QPoint(qCeil(inner.left()), qCeil(inner.top())), QPoint(qFloor(inner.right()) - 1, qFloor(inner.bottom()) - 1));
}

QRect SnapGhostPanel::damage(const QRectF &rect) const
{
    const qreal reach = shadowRadius + shadowDrop + 1;
    return rect.adjusted(-reach, -reach, reach, reach).toAlignedRect();
}

QRegion SnapGhostPanel::opaqueShape() const
{
    // Only the ring: without a compositor the fill cannot be translucent, and a solid fill would
    // hide the window it marks.
    const auto region = [](const QPainterPath &path) { return QRegion(path.toFillPolygon().toPolygon()); };
    const QRectF inner = m_rect.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    return region(ghostShape.path(m_rect)) - region(ghostShape.path(inner));
}

void SnapGhostPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!isTranslucent()) {
        for (const QRect &r : event->region())
            painter.fillRect(r, m_accent);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // A soft shadow around the ghost: thin rings, darker near its edge. Only the band outside
    // the ghost is drawn, so no large area is blended twice.
    const QPainterPath ghost = ghostShape.path(m_rect);
    constexpr int rings = 5;
    const qreal step = shadowRadius / rings;
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < rings; ++i) {
        const qreal spread = step * (i + 0.5);
        const QRectF r = m_rect.translated(0, shadowDrop).adjusted(-spread, -spread, spread, spread);
        painter.setPen(QPen(QColor(0, 0, 0, int(255 * shadowOpacity * (rings - i) / rings / 2)), step));
        painter.drawPath(DS::Shape::rounded(cornerRadius + spread).path(r));
    }

    painter.fillPath(ghost, DS::withOpacity(m_accent, fillOpacity));
    DS::strokeBorder(painter, m_rect, ghostShape, borderWidth, DS::withOpacity(m_accent, borderOpacity));
}
