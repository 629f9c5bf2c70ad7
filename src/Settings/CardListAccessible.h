#pragma once

#include <QAccessibleWidget>

class CardList;

// The column of a card list as the accessibility tree shows it: its cards in the list's order,
// whatever order they were made in (a scene saved now shows first, though its card was made
// last), then whatever else the column holds (its scroll bar).
class CardListAccessible : public QAccessibleWidget
{
public:
    explicit CardListAccessible(CardList *list);

    // Installs the factory for the process; later calls do nothing.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QList<QWidget *> children() const;

    CardList *m_cards;
};
