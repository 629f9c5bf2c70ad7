#include "Settings/CardList.h"

#include "Settings/DesignSystem.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int revealMargin = 24;
constexpr qreal cardRadius = 10;

} // namespace

CardList::CardList(QWidget *emptyState, const QMargins &margins, QWidget *parent)
    : QWidget(parent)
    , m_emptyState(emptyState)
    , m_list(new QWidget(this))
    , m_cards(new QVBoxLayout(m_list))
{
    // Only the shown one of the two takes room, so a short list stays short.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_emptyState->setParent(this);
    stack->addWidget(m_emptyState);
    stack->addWidget(m_list);
    m_cards->setContentsMargins(margins);
    m_cards->setSpacing(8);
    // Cards keep their own height; room left over stays below them.
    m_cards->addStretch(1);
    m_list->hide();
}

void CardList::insertCard(int index, QWidget *card, const QUuid &id)
{
    m_cards->insertWidget(index, card);
    if (m_shown && !m_listed.contains(id))
        reveal(card);
    m_listed.insert(id);
}

void CardList::showCards(bool any)
{
    m_shown = true;
    m_emptyState->setVisible(!any);
    m_list->setVisible(any);
}

bool CardList::showsEmptyState() const
{
    return !m_emptyState->isHidden();
}

void CardList::reveal(QWidget *card)
{
    const QPointer<QWidget> target(card);
    QMetaObject::invokeMethod(
        this,
        [target] {
            if (!target)
                return;
            QScrollArea *area = nullptr;
            for (QWidget *w = target->parentWidget(); w && !area; w = w->parentWidget())
                area = qobject_cast<QScrollArea *>(w);
            if (!area)
                return;
            // The card's place is known once the layouts between it and the scroll area have
            // settled; each one that grows asks the next one up.
            for (int round = 0; round < 8; ++round)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(area, &request);
            area->ensureWidgetVisible(target, 0, revealMargin);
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
