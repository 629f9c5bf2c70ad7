/*
 * Gives the widget that holds a card list's cards an accessibility interface whose children follow
 * the list's order. A factory installed once for the process picks out that widget. Counting,
 * fetching and finding a child each rebuild the same ordered list, so an index is good only while
 * the cards stay as they are.
 */
#include "Settings/CardListAccessible.h"

#include "Settings/CardList.h"

#include <QMenu>

namespace {

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    auto *cards = widget ? qobject_cast<CardList *>(widget->parentWidget()) : nullptr;
    // Null for other widgets lets Qt go on to its other factories and its own interfaces.
    return cards && cards->list() == widget ? new CardListAccessible(cards) : nullptr;
}

} // namespace

CardListAccessible::CardListAccessible(CardList *list)
    : QAccessibleWidget(list->list())
    , m_cards(list)
{ }

void CardListAccessible::installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QList<QWidget *> CardListAccessible::children() const
{
    QList<QWidget *> ordered = m_cards->cards();
    // The rest as the toolkit lists a widget's children: no windows or menus of their own.
    for (QObject *object : widget()->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child && !child->isWindow() && !qobject_cast<QMenu *>(child) && !ordered.contains(child))
            ordered.append(child);
    }
    return ordered;
}

int CardListAccessible::childCount() const
{
    return int(children().size());
}

QAccessibleInterface *CardListAccessible::child(int index) const
{
    const QList<QWidget *> all = children();
    return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all.at(index)) : nullptr;
}

int CardListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // The type check makes the static_cast below valid; a widget that is not listed also gives -1,
    // from indexOf.
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(children().indexOf(static_cast<QWidget *>(child->object())));
}
