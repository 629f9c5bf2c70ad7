/*
 * Keeps the cut-out asked for apart from the one drawn now. updatePath() clips the first to the
 * view, then shows it at once or starts a timer whose steps move the drawn one towards it. Each
 * change of the drawn cut-out goes through show(), which marks what to repaint. A new hole
 * therefore stays unseen until updatePath() or a resize.
 */
#include "Overlay/FocusDimView.h"

#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds frameInterval{16};
constexpr qreal cornerRadius = 10;

// The area a cut-out touches on screen, antialiased edges included.
QRect dirtyRect(const QRectF &cutOut)
{
    // Without this, the margin would turn an empty rectangle into a 2 by 2 patch to repaint.
    if (cutOut.isEmpty())
        return {};
    return cutOut.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRectF lerp(const QRectF &a, const QRectF &b, qreal t)
{
    return QRectF(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
        a.height() + (b.height() - a.height()) * t);
}

} // namespace

FocusDimView::FocusDimView(Scheduler &scheduler, QWidget *parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

FocusDimView::~FocusDimView()
{
    stopGlide();
}

QPainterPath FocusDimView::cutOutPath(const QRectF &cutOut)
{
    QPainterPath path;
    if (cutOut.isEmpty())
        return path;
    path.addRoundedRect(cutOut, std::min(cutOut.width() * 0.5, cornerRadius),
        std::min(cutOut.height() * 0.5, cornerRadius), Qt::AbsoluteSize);
    return path;
}

QRectF FocusDimView::targetCutOut() const
{
    if (!m_hole)
        return {};
    // In a view 1920 wide, a hole at x = 1900 and 100 wide keeps 20; one wholly outside counts as
    // none.
    const QRectF cut = m_hole->intersected(QRectF(rect()));
    return cut.isEmpty() ? QRectF() : cut;
}

void FocusDimView::updatePath(bool animated)
{
    const QRectF target = targetCutOut();
    // An empty rectangle has no place to glide from or to, so a cut-out that appears or goes does
    // so at once.
    if (!animated || m_drawn.isEmpty() || target.isEmpty()) {
        stopGlide();
        show(target);
        return;
    }
    stopGlide();
    // Starting from what is drawn lets a glide interrupted midway turn to its new target without a
    // jump.
    m_glide = Glide{0, m_scheduler.monotonicNow(), m_drawn, target};
    m_glide->timer = m_scheduler.every(frameInterval, [this] { stepGlide(); });
}

void FocusDimView::stepGlide()
{
    if (!m_glide)
        return;
    const auto elapsed = m_scheduler.monotonicNow() - m_glide->start;
    const qreal t = std::clamp(qreal(elapsed.count()) / qreal(glideDuration.count()), 0.0, 1.0);
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    const QRectF to = m_glide->to;
    // Progress follows the clock, so late ticks skip ahead. At t = 0.25 the curve gives 0.125: an
    // x going from 100 to 900 is then at 200. The last step takes the target itself, free of
    // rounding.
    const QRectF at = t >= 1.0 ? to : lerp(m_glide->from, to, curve.valueForProgress(t));
    if (t >= 1.0)
        stopGlide();
    show(at);
}

void FocusDimView::stopGlide()
{
    if (!m_glide)
        return;
    m_scheduler.cancel(m_glide->timer);
    m_glide.reset();
}

void FocusDimView::show(const QRectF &cutOut)
{
    if (cutOut == m_drawn)
        return;
    // Only where the cut-out was and where it goes changes; the rest of the display stays dimmed.
    QRegion dirty(dirtyRect(m_drawn));
    dirty += dirtyRect(cutOut);
    m_drawn = cutOut;
    update(dirty);
}

void FocusDimView::setDimOpacity(double opacity)
{
    if (opacity == m_dimOpacity)
        return;
    m_dimOpacity = opacity;
    update();
}

void FocusDimView::setDimArea(const std::optional<QRegion> &area)
{
    if (area == m_dimArea)
        return;
    m_dimArea = area;
    update();
}

void FocusDimView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The target is clipped to the view's size, so a glide begun before the resize may head for an
    // outdated rectangle.
    stopGlide();
    show(targetCutOut());
}

void FocusDimView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Source mode replaces pixels; blending transparent over them would leave the old dimming in
    // place.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Narrowed only after the clearing, so that what lies outside the dimmed area is wiped as
    // well.
    if (m_dimArea)
        painter.setClipRegion(event->region() & *m_dimArea);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Points in the cut-out lie inside both shapes, an even count, and stay unfilled.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    path.addPath(cutOutPath(m_drawn));
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, float(std::clamp(m_dimOpacity, 0.0, 1.0))));
}
