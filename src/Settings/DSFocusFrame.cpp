/*
 * Shows the focus ring as an overlay child of the window, so it can extend past the control's own
 * bounds. A control hands over its rectangle and shape through place(), which watches the control
 * and its ancestors. Their changes, like place() and recheck(), only schedule a layout; that
 * layout decides whether the ring shows, and where. Painting then draws it within the clip the
 * layout stored.
 */
#include "Settings/DSFocusFrame.h"

#include "Settings/DSFocusRing.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <utility>

namespace {

// The ring's depth outside the control, and a pixel for its antialiased edge.
constexpr int reach = int(DS::focusRingOutset) + 1;

} // namespace

DSFocusFrame::DSFocusFrame(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("focusRing"));
    // The frame lies over the control and would otherwise take its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

DSFocusFrame *DSFocusFrame::of(QWidget *window)
{
    if (!window)
        return nullptr;
    // One frame serves each window; it is looked up among the direct children and made on first
    // use.
    if (auto *frame = window->findChild<DSFocusFrame *>(QString(), Qt::FindDirectChildrenOnly))
        return frame;
    return new DSFocusFrame(window);
}

QWidget *DSFocusFrame::target() const
{
    return m_target;
}

void DSFocusFrame::place(QWidget *target, const QRectF &rect, const DS::Shape &shape)
{
    // An unchanged, visible ring needs no new layout, so a control may call this from each paint.
    // A hidden frame still goes on, since the ring may be due to show again.
    if (target == m_target && rect == m_rect && shape.radius == m_shape.radius && isVisible())
        return;
    // Must come before m_target is overwritten, or the change of target would go unnoticed.
    if (target != m_target)
        watch(target);
    m_target = target;
    m_rect = rect;
    m_shape = shape;
    scheduleLayout();
}

void DSFocusFrame::recheck()
{
    scheduleLayout();
}

void DSFocusFrame::watch(QWidget *target)
{
    for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    // The control and everything between it and the window: any of them moving (a page scrolled)
    // moves the control.
    for (QWidget *w = target; w && w != parentWidget(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched << w;
    }
}

bool DSFocusFrame::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
        scheduleLayout();
        break;
    default:
        break;
    }
    // Only listens: the watched widgets still get their events.
    return false;
}

void DSFocusFrame::scheduleLayout()
{
    if (m_layoutPending)
        return;
    // Several changes before the timer fires share one layout.
    m_layoutPending = true;
    // Placed from within the control's paint: the frame moves once that paint is over.
    QTimer::singleShot(0, this, &DSFocusFrame::layOut);
}

void DSFocusFrame::layOut()
{
    m_layoutPending = false;
    QWidget *window = parentWidget();
    if (!m_target || m_target->window() != window || !m_target->isVisible() || !DSFocusRing::visible(*m_target)) {
        hide();
        return;
    }
    const QRectF ring(m_target->mapTo(window, m_rect.topLeft()), m_rect.size());
    const QRect box = ring.adjusted(-reach, -reach, reach, reach).toAlignedRect() & window->rect();
    QRectF clip = box;
    // Each scroll area around the control cuts the ring to its viewport, so a control scrolled
    // halfway out shows only part of it.
    for (QWidget *w = m_target->parentWidget(); w && w != window; w = w->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
        if (area && area->viewport() == w)
            clip &= QRectF(w->mapTo(window, QPointF(0, 0)), w->size());
    }
    if (clip.isEmpty()) {
        hide();
        return;
    }
    // From window to frame coordinates: a box at (100, 50) with a clip starting at (100, 80) gives
    // a clip starting at (0, 30).
    m_clip = clip.translated(-box.topLeft());
    setGeometry(box);
    raise();
    show();
    update();
}

void DSFocusFrame::paintEvent(QPaintEvent *)
{
    if (!m_target)
        return;
    QPainter painter(this);
    painter.setClipRect(m_clip);
    const QRectF ring(m_target->mapTo(parentWidget(), m_rect.topLeft()) - QPointF(pos()), m_rect.size());
    DS::paintFocusRing(painter, ring, m_shape, m_target->palette());
}
