#include "Settings/CardList.h"

#include "Localization/L10n.h"
#include "Settings/CardListAccessible.h"
#include "Settings/CardListModel.h"
#include "Settings/DesignSystem.h"
#include "Settings/PageScrollArea.h"
#include "Settings/RetireWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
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
// be taller than this takes the view's height and the page's scroll area runs over its cards.
constexpr int tallestInPage = 200000;
// Such a list's height before it knows the page's view.
constexpr int tallBoxHeight = 640;

// Whether Tab would stop at `widget`, as the toolkit decides it.
bool takesTab(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible()
        && !widget->focusProxy();
}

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

    QSize sizeHint() const override { return QSize(m_owner->m_widthHint, m_owner->boxHeight()); }
    QSize minimumSizeHint() const override
    {
        return QSize(m_owner->m_widthHint, m_owner->tall() ? m_owner->boxHeight() : 0);
    }
    // The page lays the list out at the height its cards take at the width it gets, in the same
    // pass; a height measured at another width would show for a frame, then jump.
    bool hasHeightForWidth() const override { return !m_owner->tall(); }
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
}

bool CardList::tall() const
{
    return m_total > tallestInPage;
}

int CardList::boxHeight() const
{
    if (!tall())
        return m_total;
    // The view's height, so the list fills it while the page stands over it.
    return m_page ? std::max(1, m_page->viewport()->height()) : tallBoxHeight;
}

CardList::~CardList()
{
    // The page's scroll area outlives the list when the page goes; what it does on being told
    // comes back to a list that no longer fills.
    m_cardFns.make = nullptr;
    if (m_page && m_extraSent)
        m_page->setTallList(nullptr, 0, nullptr);
}

void CardList::setRecords(const QList<QUuid> &ids, const QStringList &names)
{
    if (ids != m_model->ids()) {
        const QList<QUuid> before = m_model->ids();
        // Cards of records that stay are kept by their id; the rest go.
        QHash<QUuid, QWidget *> kept;
        for (const auto &[row, card] : m_made)
            kept.insert(m_model->idAt(row), card);
        m_made.clear();
        m_model->setRecords(ids, names);
        m_pinned = -1;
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
        // A record added while the page shows is brought into view; the list first shown has
        // nothing added (and is not compared, which would cost the most with the most records).
        if (m_shown) {
            const QSet<QUuid> listed(before.cbegin(), before.cend());
            const auto added = std::find_if(
                ids.cbegin(), ids.cend(), [&listed](const QUuid &id) { return !listed.contains(id); });
            if (added != ids.cend())
                reveal(*added);
        }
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
        if (m_page && m_extraSent)
            m_page->setTallList(nullptr, 0, nullptr);
        if (m_page)
            m_page->disconnect(this);
        m_page = qobject_cast<PageScrollArea *>(area);
        m_extraSent = 0;
        m_shift = 0;
        if (m_page) {
            connect(m_page, &PageScrollArea::closing, this, [this] {
                m_page = nullptr;
                m_extraSent = 0;
            });
        }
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
    return std::max(1, listWidth - m_margins.left() - m_margins.right());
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
    syncTall();
}

void CardList::syncTall()
{
    const int box = boxHeight();
    if (box != m_boxHeight) {
        m_boxHeight = box;
        m_list->updateGeometry();
        // The scroll area sizes the page only when asked, once the layouts between have settled.
        if (m_area) {
            QMetaObject::invokeMethod(
                m_area,
                [area = m_area] {
                    for (int round = 0; round < 8; ++round)
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    if (area) {
                        QEvent request(QEvent::LayoutRequest);
                        QCoreApplication::sendEvent(area, &request);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    if (!m_page)
        return;
    const int extra = tall() ? std::max(0, m_total - box) : 0;
    if (extra == m_extraSent)
        return;
    m_extraSent = extra;
    if (extra == 0)
        m_shift = 0;
    m_page->setTallList(m_list, extra, [this](int shift) {
        m_shift = shift;
        fill();
    });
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
    if (tall())
        shown.translate(0, m_shift);
    if (shown.isEmpty())
        return {0, -1};
    const int overscan = std::max(minimumOverscan, shown.height());
    return {shown.top() - overscan, shown.bottom() + overscan};
}

void CardList::fill()
{
    if (m_filling) {
        // Placing the cards may move the page (a new height); the round after sees where it went.
        m_refill = true;
        return;
    }
    if (!m_cardFns.make)
        return;
    m_filling = true;
    for (int round = 0; round < 3; ++round) {
        m_refill = false;
        fillOnce();
        if (!m_refill)
            break;
    }
    m_filling = false;
}

void CardList::fillOnce()
{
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
        // The first and the last record keep their cards too: Tab enters the list there.
        const auto kept = [&](int row) { return row == 0 || row == n - 1 || row == m_pinned; };
        for (auto it = m_made.begin(); it != m_made.end();) {
            const bool keep = (it->first >= first && it->first <= last) || kept(it->first)
                || (focus && it->second->isAncestorOf(focus));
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
        for (const int row : {0, n - 1, m_pinned}) {
            if (row >= 0 && row < n && !m_made.count(row)) {
                m_made.emplace(row, m_cardFns.make(row, m_list));
                made = true;
            }
        }
        if (!made)
            break;
    }
    measureMade(cardWidth);
    updateOffsets();
    // Also when only the scroll area changed: the list may have just found the page's.
    syncTall();
    placeCards(cardWidth);
    orderTabStops();
}

void CardList::placeCards(int cardWidth)
{
    const int shift = tall() ? m_shift : 0;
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
    // after card by row, from where the list stands in the chain. The first and the last record
    // always have cards, so the toolkit's Tab from before the list lands on the first record and
    // Shift+Tab from after it on the last; within the list, focusNextPrevChild() goes on by row.
    QHash<const QWidget *, QList<QWidget *>> stopsOf;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !m_list->isAncestorOf(w))
            continue;
        const QWidget *card = w;
        while (card && card->parentWidget() != m_list)
            card = card->parentWidget();
        if (card)
            stopsOf[card].append(w);
    }
    // The toolkit orders only widgets that take the focus; the list takes none, but stands for
    // where its cards go.
    const Qt::FocusPolicy own = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget *previous = this;
    for (const auto &[row, card] : m_made) {
        for (QWidget *stop : std::as_const(stopsOf[card])) {
            if (previous->nextInFocusChain() != stop)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    setFocusPolicy(own);
}

QWidget *CardList::cardFor(int row)
{
    if (const auto found = m_made.find(row); found != m_made.end())
        return found->second;
    m_pinned = row;
    fill();
    const auto made = m_made.find(row);
    return made != m_made.end() ? made->second : nullptr;
}

QList<QWidget *> CardList::stopsIn(const QWidget *card) const
{
    QList<QWidget *> stops;
    if (!card)
        return stops;
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (card->isAncestorOf(w) && takesTab(w))
            stops.append(w);
    }
    return stops;
}

void CardList::focusAndReveal(QWidget *target, bool forward)
{
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    m_pinned = -1;
    if (m_page)
        m_page->revealWidget(target, revealMargin);
}

bool CardList::leave(bool forward)
{
    // The toolkit's walk along the window's Tab chain, past the list's own cards.
    QWidget *from = QApplication::focusWidget();
    if (!from)
        return false;
    QWidget *w = from;
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w && w != this && !isAncestorOf(w) && w->window() == window() && takesTab(w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != from);
    return false;
}

bool CardList::focusNextPrevChild(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    const QWidget *card = focus;
    while (card && card->parentWidget() != m_list)
        card = card->parentWidget();
    const int row = card && focus != card ? rowOf(card) : -1;
    if (row < 0)
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget *> stops = stopsIn(card);
    qsizetype at = -1;
    for (qsizetype i = 0; i < stops.size() && at < 0; ++i) {
        if (stops.at(i) == focus || stops.at(i)->isAncestorOf(focus))
            at = i;
    }
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    if (next ? at + 1 < stops.size() : at > 0) {
        focusAndReveal(stops.at(next ? at + 1 : at - 1), next);
        return true;
    }
    // On to the next record's card, made if it was not, or out of the list past its last one.
    const int n = m_model->rowCount();
    for (int other = row + (next ? 1 : -1); other >= 0 && other < n; other += next ? 1 : -1) {
        const QList<QWidget *> more = stopsIn(cardFor(other));
        if (!more.isEmpty()) {
            focusAndReveal(next ? more.first() : more.last(), next);
            return true;
        }
    }
    m_pinned = -1;
    return leave(next) || QWidget::focusNextPrevChild(next);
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
            // Twice: the cards made on the way are measured, which may move the row.
            for (int round = 0; round < 2; ++round) {
                const int h = heightOf(row);
                if (m_page) {
                    m_page->reveal(m_page->scrollTop(m_list) + m_offsets.at(row), h, revealMargin);
                } else {
                    const QPoint at = m_list->mapTo(area->widget(), QPoint(0, m_offsets.at(row)));
                    area->ensureVisible(at.x(), at.y() + h / 2, 0, h / 2 + revealMargin);
                }
                fill();
            }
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
