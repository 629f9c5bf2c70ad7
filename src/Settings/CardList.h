#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>

class CardListModel;
class QAbstractScrollArea;
class PageScrollArea;
class QPainter;
class QPalette;
class QRectF;

// The cards a settings page lists (app rules, profiles, scenes), or the page's empty state while
// there is none. The list has no scroll bar of its own: it is as tall as all its cards inside the
// settings page, whose one scroll bar moves over it; cards far taller than a layout can hold (tens
// of thousands of records) take the height of the view and the page's scroll area runs its bar
// over all of them (PageScrollArea). Only the cards in and near view exist, so a list of many
// thousands of records makes a few dozen cards and makes the others as they come into view; a
// card's height is measured when it is made, and until then taken to be the average of the cards
// made. A card added while the page is open is brought into view.
//
// Tab and Shift+Tab walk the controls of every record in order, whether its card exists or not:
// from before the list to the first record's first control, from after it to the last record's
// last, and from a card's last control to the next record's first, making that card as it goes.
class CardList : public QWidget
{
    Q_OBJECT
public:
    struct Cards
    {
        // Makes the card of the record in `row` of the model, a child of `parent`.
        std::function<QWidget *(int row, QWidget *parent)> make;
        // Shows the record now in `row` on `card`, which was made for that same record; false
        // when the card has to be made anew. None: a changed record gets a new card.
        std::function<bool(QWidget *card, int row)> update;
    };

    CardList(QWidget *emptyState, const QMargins &margins, Cards cards, QWidget *parent = nullptr);
    ~CardList() override;

    CardListModel *model() const { return m_model; }
    // Lists these records, in order, by their ids and names, and shows their cards or, for none,
    // the empty state. Cards of records that stay keep their controls (and the focus).
    void setRecords(const QList<QUuid> &ids, const QStringList &names);

    // The parent of the cards.
    QWidget *list() const { return m_list; }
    // The cards that exist now, in row order.
    QList<QWidget *> cards() const;
    // The row `card` shows, or -1.
    int rowOf(const QWidget *card) const;
    bool showsEmptyState() const;

    // The look every listed card paints behind itself (a rule, a profile, a scene): a rounded
    // panel with a faint border inside `box`, or an accent border when `emphasised` (the active
    // profile).
    static void paintCard(QPainter &painter, const QRectF &box, const QPalette &palette, bool emphasised = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Makes the cards of the rows in and near view, drops those far from it (but the one with
    // the focus), measures and places them, and keeps their controls in row order for Tab.
    void fill();
    void fillOnce();
    void scheduleFill();
    // Whether the cards are too tall to grow in the page, so the page's scroll area runs over them.
    bool tall() const;
    // The list's height in the page.
    int boxHeight() const;
    // Tells the page's scroll area how much more the list shows than its height.
    void syncTall();
    void followScrollArea();
    void measureMade(int cardWidth);
    void updateOffsets();
    int heightOf(int row) const;
    int cardWidthAt(int listWidth) const;
    // The list's height when it is `listWidth` wide.
    int heightAt(int listWidth) const;
    // The part of the list worth having cards for, in the list's coordinates (top and bottom).
    std::pair<int, int> wantedSpan() const;
    void placeCards(int cardWidth);
    void orderTabStops();
    // The card of `row`, made now if it was not.
    QWidget *cardFor(int row);
    // The controls Tab stops at in `card`, in order.
    QList<QWidget *> stopsIn(const QWidget *card) const;
    // Gives the focus to the Tab stop before or after the list; false when there is none.
    bool leave(bool forward);
    void focusAndReveal(QWidget *target, bool forward);
    void retire(QWidget *card);
    // Scrolls the page that holds this list so that `row` shows, once the page has made room.
    void reveal(const QUuid &id);

    CardListModel *m_model;
    Cards m_cardFns;
    QMargins m_margins;
    QWidget *m_emptyState;
    QWidget *m_list;
    std::map<int, QWidget *> m_made; // row → card
    QList<int> m_heights;            // measured height of each row, -1 while unknown
    QList<int> m_offsets;            // top of each row, and the list's height after the last
    bool m_offsetsStale = true;
    int m_estimate = 72;
    bool m_estimated = false;
    int m_measuredWidth = -1;
    int m_total = 0;
    int m_widthHint = 0;
    bool m_shown = false;
    bool m_filling = false;
    bool m_refill = false;
    bool m_fillQueued = false;
    int m_shift = 0;        // how far into the list the page shows, while the list is tall
    int m_extraSent = 0;    // what the page's scroll area was told the list shows beyond its height
    int m_boxHeight = -1;
    int m_pinned = -1;      // a row whose card stays while the focus goes to it
    QPointer<QAbstractScrollArea> m_area;
    QPointer<PageScrollArea> m_page;
    QPointer<QWidget> m_window;

    friend class CardColumn;
};
