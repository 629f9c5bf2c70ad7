#include "Settings/CardList.h"

#include "Localization/L10n.h"
#include "Settings/CardListAccessible.h"
#include "Settings/CardListModel.h"
#include "Settings/DesignSystem.h"
#include "Settings/RetireWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int revealMargin = 24;
constexpr qreal cardRadius = 10;
constexpr int cardSpacing = 8;
// Cards are made this far beyond what shows (at least), so a scroll by a wheel step or a page
// finds its cards made and Tab finds the next card's controls.
constexpr int minimumOverscan = 600;
// Layouts cannot hold a widget much taller than half a million pixels; a list whose cards would
// be taller than this keeps this height and scrolls its cards by a scroll bar of its own.
constexpr int tallestInPage = 200000;
constexpr int scrolledHeight = 640;

} // namespace

// The cards' parent: as tall as every row, measured or estimated, laid out by the list itself.
class CardColumn : public QWidget
{
public:
    explicit CardColumn(CardList *owner)
        : QWidget(owner)
        , m_owner(owner)
    {
    }

    QSize sizeHint() const override
    {
        return QSize(m_owner->m_widthHint, m_owner->scrolls() ? scrolledHeight : m_owner->m_total);
    }
    QSize minimumSizeHint() const override { return QSize(m_owner->m_widthHint, 0); }
    // The page lays the list out at the height its cards take at the width it gets, in the same
    // pass; a height measured at another width would show for a frame, then jump.
    bool hasHeightForWidth() const override { return !m_owner->scrolls(); }
    int heightForWidth(int width) const override { return m_owner->heightAt(width); }

private:
    CardList *m_owner;
};

CardList::CardList(QWidget *emptyState, const QMargins &margins, Cards cards, QWidget *parent)
    : QWidget(parent)
    , m_model(new CardListModel(this))
    , m_cardFns(std::move(cards))
    , m_margins(margins)
    , m_emptyState(emptyState)
    , m_list(new CardColumn(this))
{
    CardListAccessible::installFactory();
    // Only the shown one of the two takes room, so a short list stays short.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_emptyState->setParent(this);
    stack->addWidget(m_emptyState);
    stack->addWidget(m_list);
    m_list->hide();
    m_list->installEventFilter(this);
    m_bar = new QScrollBar(Qt::Vertical, m_list);
    m_bar->setAccessibleName(L10n::text("Scroll"));
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, &CardList::fill);
    // A control that takes the focus in a list that scrolls by itself is brought into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!scrolls() || !now || !m_list->isAncestorOf(now) || now == m_bar)
            return;
        const QRect at(now->mapTo(m_list, QPoint(0, 0)), now->size());
        if (at.top() < 0)
            m_bar->setValue(m_bar->value() + at.top() - revealMargin);
        else if (at.bottom() > m_list->height())
            m_bar->setValue(m_bar->value() + at.bottom() - m_list->height() + revealMargin);
    });
}

bool CardList::scrolls() const
{
    return m_total > tallestInPage;
}

CardList::~CardList() = default;

void CardList::setRecords(const QList<QUuid> &ids, const QStringList &names)
{
    if (ids != m_model->ids()) {
        // Cards of records that stay are kept by their id; the rest go.
        QHash<QUuid, QWidget *> kept;
        for (const auto &[row, card] : m_made)
            kept.insert(m_model->idAt(row), card);
        m_made.clear();
        m_model->setRecords(ids, names);
        m_heights = QList<int>(ids.size(), -1);
        m_offsetsStale = true;
        for (int row = 0; !kept.isEmpty() && row < ids.size(); ++row) {
            QWidget *card = kept.take(ids.at(row));
            if (!card)
                continue;
            if (m_cardFns.update && m_cardFns.update(card, row))
                m_made.emplace(row, card);
            else
                retire(card);
        }
        for (QWidget *card : std::as_const(kept))
            retire(card);
        QUuid added;
        QSet<QUuid> listed;
        listed.reserve(ids.size());
        for (const QUuid &id : ids) {
            if (added.isNull() && m_shown && !m_listed.contains(id))
                added = id;
            listed.insert(id);
        }
        m_listed = std::move(listed);
        if (!added.isNull())
            reveal(added);
    } else {
        m_model->setRecords(ids, names);
        for (auto it = m_made.begin(); it != m_made.end();) {
            if (m_cardFns.update && m_cardFns.update(it->second, it->first)) {
                ++it;
            } else {
                retire(it->second);
                it = m_made.erase(it);
            }
        }
    }
    m_shown = true;
    m_emptyState->setVisible(ids.isEmpty());
    m_list->setVisible(!ids.isEmpty());
    fill();
}

QList<QWidget *> CardList::cards() const
{
    QList<QWidget *> cards;
    cards.reserve(qsizetype(m_made.size()));
    for (const auto &[row, card] : m_made)
        cards.append(card);
    return cards;
}

int CardList::rowOf(const QWidget *card) const
{
    for (const auto &[row, made] : m_made) {
        if (made == card)
            return row;
    }
    return -1;
}

bool CardList::showsEmptyState() const
{
    return !m_emptyState->isHidden();
}

bool CardList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Wheel && scrolls()) {
        QCoreApplication::sendEvent(m_bar, event);
        return true;
    }
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        // A card that grew or shrank asks its parent to lay out again; so does a resize. The
        // list's own new size is acted on at once: its cards take the new width before anything
        // paints them, and the page learns the height they then need in the same layout pass.
        if (watched == m_list && event->type() == QEvent::Resize)
            fill();
        else if (watched == m_list || watched == m_window || (m_area && watched == m_area->viewport()))
            scheduleFill();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CardList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followScrollArea();
    scheduleFill();
}

void CardList::followScrollArea()
{
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(w);
    if (area != m_area) {
        if (m_area) {
            m_area->verticalScrollBar()->disconnect(this);
            m_area->viewport()->removeEventFilter(this);
        }
        m_area = area;
        if (area) {
            // At once, so a scrolled-in card is there for the frame that shows it.
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &CardList::fill);
            area->viewport()->installEventFilter(this);
        }
    }
    if (window() != m_window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
}

void CardList::scheduleFill()
{
    if (m_fillQueued)
        return;
    m_fillQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fillQueued = false;
            fill();
        },
        Qt::QueuedConnection);
}

int CardList::cardWidthAt(int listWidth) const
{
    const int barWidth = scrolls() ? m_bar->sizeHint().width() : 0;
    return std::max(1, listWidth - m_margins.left() - m_margins.right() - barWidth);
}

int CardList::heightAt(int listWidth) const
{
    const int cardWidth = cardWidthAt(listWidth);
    if (cardWidth == m_measuredWidth && !m_offsetsStale)
        return m_total;
    const qsizetype n = m_heights.size();
    if (n == 0)
        return 0;
    // The cards made measured at that width; the others as their average, as fill() will.
    qint64 sum = 0;
    for (const auto &[row, card] : m_made) {
        const int h = card->hasHeightForWidth() ? card->heightForWidth(cardWidth) : card->sizeHint().height();
        sum += std::max({h, card->minimumHeight(), 1});
    }
    const qsizetype made = qsizetype(m_made.size());
    const qint64 rest = made ? sum / made : m_estimate;
    const qint64 total = sum + (n - made) * rest + (n - 1) * cardSpacing + m_margins.top() + m_margins.bottom();
    return int(std::min<qint64>(total, QWIDGETSIZE_MAX));
}

int CardList::heightOf(int row) const
{
    const int h = m_heights.at(row);
    return h >= 0 ? h : m_estimate;
}

void CardList::updateOffsets()
{
    if (!m_offsetsStale)
        return;
    const qsizetype n = m_heights.size();
    m_offsets.resize(n + 1);
    int y = m_margins.top();
    for (qsizetype row = 0; row < n; ++row) {
        m_offsets[row] = y;
        y += heightOf(int(row)) + cardSpacing;
    }
    m_offsets[n] = y;
    const int total = n ? y - cardSpacing + m_margins.bottom() : 0;
    m_offsetsStale = false;
    if (total != m_total) {
        m_total = total;
        m_list->updateGeometry();
    }
}

void CardList::measureMade(int cardWidth)
{
    int sum = 0;
    for (const auto &[row, card] : m_made) {
        card->ensurePolished();
        int h = card->hasHeightForWidth() ? card->heightForWidth(cardWidth) : card->sizeHint().height();
        h = std::max({h, card->minimumHeight(), 1});
        sum += h;
        if (h != m_heights.at(row)) {
            m_heights[row] = h;
            m_offsetsStale = true;
        }
    }
    // The first cards measured set the height of those not made yet, once for each width: an
    // estimate that moved with every card made would move every card below it.
    if (!m_made.empty() && !m_estimated) {
        m_estimated = true;
        m_estimate = sum / int(m_made.size());
        m_offsetsStale = true;
    }
}

std::pair<int, int> CardList::wantedSpan() const
{
    // A list that does not show yet makes the cards that a tall window would show at first.
    if (!isVisible()) {
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        return {0, 2 * (screen ? screen->availableGeometry().height() : 1080)};
    }
    // What the scroll area and the window leave in view, whatever height the list has now: it
    // may just have changed and not been laid out yet. The cards start at the list's top.
    QRect shown(0, 0, std::max(1, width()), isWindow() ? height() : QWIDGETSIZE_MAX);
    QPoint offset;
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        shown &= QRect(-offset, w->parentWidget()->size());
    }
    if (scrolls())
        shown = shown.intersected(QRect(0, 0, std::max(1, width()), scrolledHeight)).translated(0, m_bar->value());
    if (shown.isEmpty())
        return {0, -1};
    const int overscan = std::max(minimumOverscan, shown.height());
    return {shown.top() - overscan, shown.bottom() + overscan};
}

void CardList::fill()
{
    if (m_filling || !m_cardFns.make)
        return;
    m_filling = true;
    const int n = m_model->rowCount();
    // The list spans the width of this widget, which is laid out even when the list has only
    // just been shown.
    const int listWidth = testAttribute(Qt::WA_Resized) ? width() : 600;
    const int cardWidth = cardWidthAt(listWidth);
    if (cardWidth != m_measuredWidth) {
        m_heights.fill(-1);
        m_measuredWidth = cardWidth;
        m_estimated = false;
        m_offsetsStale = true;
    }
    QWidget *focus = QApplication::focusWidget();
    // Each round measures what the last one made; rows measured taller or shorter than their
    // estimate move the span, so a round or two more settles it.
    for (int round = 0; round < 4; ++round) {
        measureMade(cardWidth);
        updateOffsets();
        const auto [top, bottom] = wantedSpan();
        int first = 0, last = -1;
        if (n > 0 && bottom >= top) {
            const auto rowEnd = m_offsets.cbegin() + n;
            first = int(std::max<qsizetype>(0, std::upper_bound(m_offsets.cbegin(), rowEnd, top) - m_offsets.cbegin() - 1));
            last = int(std::max<qsizetype>(0, std::upper_bound(m_offsets.cbegin(), rowEnd, bottom) - m_offsets.cbegin() - 1));
        }
        for (auto it = m_made.begin(); it != m_made.end();) {
            const bool keep = (it->first >= first && it->first <= last) || (focus && it->second->isAncestorOf(focus));
            if (keep) {
                ++it;
            } else {
                retire(it->second);
                it = m_made.erase(it);
            }
        }
        bool made = false;
        for (int row = first; row <= last; ++row) {
            if (m_made.count(row))
                continue;
            m_made.emplace(row, m_cardFns.make(row, m_list));
            made = true;
        }
        if (!made)
            break;
    }
    measureMade(cardWidth);
    updateOffsets();
    placeCards(cardWidth);
    orderTabStops();
    m_filling = false;
}

void CardList::placeCards(int cardWidth)
{
    const bool scrolled = scrolls();
    m_bar->setVisible(scrolled);
    if (scrolled) {
        const QSignalBlocker quiet(m_bar);
        m_bar->setRange(0, std::max(0, m_total - scrolledHeight));
        m_bar->setPageStep(scrolledHeight);
        m_bar->setSingleStep(40);
        const int barWidth = m_bar->sizeHint().width();
        m_bar->setGeometry(m_list->width() - barWidth, 0, barWidth, m_list->height());
        m_bar->raise();
    }
    const int shift = scrolled ? m_bar->value() : 0;
    int widthHint = 0;
    for (const auto &[row, card] : m_made) {
        card->setGeometry(m_margins.left(), m_offsets.at(row) - shift, cardWidth, heightOf(row));
        card->show();
        widthHint = std::max(widthHint, card->minimumSizeHint().width());
    }
    widthHint += m_margins.left() + m_margins.right();
    if (widthHint > m_widthHint) {
        m_widthHint = widthHint;
        m_list->updateGeometry();
    }
}

void CardList::orderTabStops()
{
    // Cards made later join the end of the window's Tab chain. The controls of each card are
    // read in the chain's order (their order within the card) and put after one another, card
    // after card by row, from where the list stands in the chain.
    QHash<const QWidget *, QList<QWidget *>> stopsOf;
    for (QWidget *w = m_list->nextInFocusChain(); w && w != m_list; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        const QWidget *card = w;
        while (card && card->parentWidget() != m_list)
            card = card->parentWidget();
        if (card)
            stopsOf[card].append(w);
    }
    QWidget *previous = m_list;
    for (const auto &[row, card] : m_made) {
        for (QWidget *stop : std::as_const(stopsOf[card])) {
            if (previous->nextInFocusChain() != stop)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

void CardList::retire(QWidget *card)
{
    // The signal that got here may come from one of its controls.
    retireWidget(card);
}

void CardList::reveal(const QUuid &id)
{
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            QScrollArea *area = nullptr;
            for (QWidget *w = parentWidget(); w && !area; w = w->parentWidget())
                area = qobject_cast<QScrollArea *>(w);
            const int row = int(m_model->ids().indexOf(id));
            if (!area || !area->widget() || row < 0)
                return;
            // The row's place is known once the layouts between it and the scroll area have
            // settled; each one that grows asks the next one up.
            for (int round = 0; round < 8; ++round)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
            fill();
            const int h = heightOf(row);
            if (scrolls()) {
                m_bar->setValue(m_offsets.at(row) - revealMargin);
                area->ensureWidgetVisible(m_list, 0, revealMargin);
                return;
            }
            const QPoint at = m_list->mapTo(area->widget(), QPoint(0, m_offsets.at(row)));
            area->ensureVisible(at.x(), at.y() + h / 2, 0, h / 2 + revealMargin);
            fill();
        },
        Qt::QueuedConnection);
}

void CardList::paintCard(QPainter &painter, const QRectF &box, const QPalette &palette, bool emphasised)
{
    const DS::Shape shape = DS::Shape::rounded(cardRadius);
    painter.fillPath(shape.path(box), palette.color(QPalette::Base));
    if (emphasised)
        DS::strokeBorder(painter, box, shape, 2, DS::accent(palette));
    else
        DS::strokeBorder(painter, box, shape, 1, DS::separator(palette));
}
