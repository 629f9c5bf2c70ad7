#include "Settings/PageScrollArea.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Room left around a control brought into view, so its focus ring shows whole.
constexpr int focusMargin = 24;

} // namespace

PageScrollArea::PageScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    // Tab, Shift+Tab or a shortcut that puts the focus on a control out of view brings it in, also
    // when the focus comes from outside the page (the sidebar, the search field). A click does not:
    // the control under the pointer stays where it was pressed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && widget() && widget()->isAncestorOf(now) && QGuiApplication::mouseButtons() == Qt::NoButton)
            revealFocusSoon();
    });
}

PageScrollArea::~PageScrollArea()
{
    Q_EMIT closing();
}

void PageScrollArea::setTallList(QWidget *box, int extra, std::function<void(int shift)> shifted)
{
    if (!box || extra <= 0) {
        box = nullptr;
        extra = 0;
        shifted = nullptr;
    }
    m_box = box;
    m_extra = extra;
    m_shifted = std::move(shifted);
    if (!box)
        m_shift = 0;
    syncBar();
}

int PageScrollArea::listTop() const
{
    return extra() > 0 ? m_box->mapTo(widget(), QPoint(0, 0)).y() : 0;
}

int PageScrollArea::extra() const
{
    const QWidget *content = widget();
    return m_box && content && !m_box->isHidden() && content->isAncestorOf(m_box) ? m_extra : 0;
}

int PageScrollArea::scrollTop(const QWidget *target) const
{
    const QWidget *content = widget();
    if (!target || !content || !content->isAncestorOf(target))
        return 0;
    const int y = target->mapTo(content, QPoint(0, 0)).y();
    const int e = extra();
    if (e == 0 || target == m_box)
        return y;
    // Inside the list a widget stands where the list shows it, the shift above the list's top;
    // below the list everything is further down by all the list does not show.
    if (m_box->isAncestorOf(target))
        return y + m_shift;
    return y >= listTop() + m_box->height() ? y + e : y;
}

void PageScrollArea::reveal(int top, int height, int margin)
{
    QScrollBar *bar = verticalScrollBar();
    const int shown = viewport()->height();
    const int from = top - margin;
    const int to = top + height + margin;
    int value = bar->value();
    if (from < value)
        value = from;
    else if (to > value + shown)
        value = std::min(from, to - shown);
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

void PageScrollArea::revealWidget(const QWidget *target, int margin)
{
    if (target && widget() && widget()->isAncestorOf(target))
        reveal(scrollTop(target), target->height(), margin);
}

void PageScrollArea::revealFocus()
{
    // A list makes and measures its cards as it scrolls, which may move the control a little; a
    // second look settles it.
    for (int round = 0; round < 2; ++round) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !focus->isVisible() || !widget() || !widget()->isAncestorOf(focus))
            return;
        revealWidget(focus, focusMargin);
    }
}

void PageScrollArea::revealFocusSoon()
{
    if (m_revealQueued)
        return;
    m_revealQueued = true;
    // Once the focus has settled: a list hands it on from itself to a row's control.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_revealQueued = false;
            revealFocus();
        },
        Qt::QueuedConnection);
}

void PageScrollArea::syncBar()
{
    QWidget *content = widget();
    if (!content)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int maximum = std::max(0, content->height() + extra() - viewport()->height());
    // A page shown to its end stays at its end when what it holds grows or shrinks (a list that
    // measures the cards it makes there).
    if (m_value > 0 && m_value == m_maximum)
        m_value = maximum;
    m_maximum = maximum;
    if (bar->maximum() != maximum || bar->minimum() != 0)
        bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, viewport()->height()));
    const int value = std::clamp(m_value, 0, maximum);
    if (bar->value() != value)
        bar->setValue(value);
    m_value = bar->value();
    place();
}

void PageScrollArea::place()
{
    QWidget *content = widget();
    if (!content)
        return;
    const int value = verticalScrollBar()->value();
    const int top = listTop();
    const int e = extra();
    // Above the list the page moves; over it the page stands and the list moves; below it the
    // page moves on.
    const int offset = value <= top ? value : (value <= top + e ? top : value - e);
    if (content->y() != -offset)
        content->move(content->x(), -offset);
    const int shift = std::clamp(value - top, 0, e);
    if (shift != m_shift) {
        m_shift = shift;
        if (m_shifted && m_box)
            m_shifted(shift);
    }
}

bool PageScrollArea::event(QEvent *event)
{
    if (event->type() != QEvent::LayoutRequest)
        return QScrollArea::event(event);
    // The toolkit sizes the bar for the page alone, which would clamp a value within the list.
    bool handled = false;
    {
        const QSignalBlocker quiet(verticalScrollBar());
        handled = QScrollArea::event(event);
    }
    syncBar();
    return handled;
}

bool PageScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != widget() || event->type() != QEvent::Resize)
        return QScrollArea::eventFilter(watched, event);
    bool handled = false;
    {
        const QSignalBlocker quiet(verticalScrollBar());
        handled = QScrollArea::eventFilter(watched, event);
    }
    syncBar();
    return handled;
}

void PageScrollArea::resizeEvent(QResizeEvent *event)
{
    {
        const QSignalBlocker quiet(verticalScrollBar());
        QScrollArea::resizeEvent(event);
    }
    syncBar();
}

void PageScrollArea::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    m_value = verticalScrollBar()->value();
    place();
}

bool PageScrollArea::focusNextPrevChild(bool next)
{
    // The toolkit's own following of the focus knows nothing of the list; this one does.
    if (!QWidget::focusNextPrevChild(next))
        return false;
    revealFocus();
    return true;
}

void PageScrollArea::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
        && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        verticalScrollBar()->triggerAction(
            event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}
