#pragma once

#include <QMargins>
#include <QSet>
#include <QUuid>
#include <QWidget>

class QPainter;
class QPalette;
class QRectF;
class QVBoxLayout;

// The cards a settings page lists (app rules, profiles, scenes), or the page's empty state while
// there is none. The list has no scroll bar of its own: it grows with its cards inside the
// settings page, whose one scroll bar moves over it, and a card added while the page is open is
// brought into view.
class CardList : public QWidget
{
    Q_OBJECT
public:
    CardList(QWidget *emptyState, const QMargins &margins, QWidget *parent = nullptr);

    // The parent of the cards.
    QWidget *list() const { return m_list; }
    // Puts `card`, which shows the item `id`, at `index` among the cards. A card for an item
    // that was not listed before, added after the list first showed, is brought into view.
    void insertCard(int index, QWidget *card, const QUuid &id);
    // Shows the cards, or the empty state when `any` is false.
    void showCards(bool any);
    bool showsEmptyState() const;

    // The look every listed card paints behind itself (a rule, a profile, a scene): a rounded
    // panel with a faint border inside `box`, or an accent border when `emphasised` (the active
    // profile).
    static void paintCard(QPainter &painter, const QRectF &box, const QPalette &palette, bool emphasised = false);

private:
    // Scrolls the page that holds this list so that `card` shows, once the page has made room
    // for it.
    void reveal(QWidget *card);

    QSet<QUuid> m_listed;
    bool m_shown = false;
    QWidget *m_emptyState;
    QWidget *m_list;
    QVBoxLayout *m_cards;
};
