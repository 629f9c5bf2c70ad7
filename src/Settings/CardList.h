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
class QPainter;
class QPalette;
class QRectF;
class QScrollBar;

// The cards a settings page lists (app rules, profiles, scenes), or the page's empty state while
// there is none. The list has no scroll bar of its own: it is as tall as all its cards inside the
// settings page, whose one scroll bar moves over it; only cards far taller than any window (tens
// of thousands of records) keep a window's height and scroll by a bar of the list's own. Only the cards in and near view exist, so a
// list of many thousands of records makes a few dozen cards and makes the others as they come
// into view; a card's height is measured when it is made, and until then taken to be the
// average of the cards made. A card added while the page is open is brought into view.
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

private:
    // Makes the cards of the rows in and near view, drops those far from it (but the one with
    // the focus), measures and places them, and keeps their controls in row order for Tab.
    void fill();
    void scheduleFill();
    // Whether the cards are too tall to grow in the page, so the list scrolls them itself.
    bool scrolls() const;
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
    QSet<QUuid> m_listed;
    bool m_shown = false;
    bool m_filling = false;
    bool m_fillQueued = false;
    QScrollBar *m_bar;
    QPointer<QAbstractScrollArea> m_area;
    QPointer<QWidget> m_window;

    friend class CardColumn;
};
