#pragma once

#include <QStyledItemDelegate>

class LayoutListModel;

// Paints one layout card of the sidebar: the name over the zone count, the badges of the
// displays bound to it, and a preview of its zones. Every card has the same size, so the list
// lays out a thousand layouts without measuring them and paints only the cards in view.
class LayoutCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int listInset = 12; // left and right of every card
    static constexpr int cardGap = 8; // between two cards
    static constexpr int contentInset = 10;
    static constexpr int previewHeight = 56;
    static constexpr int badgeSide = 14;
    static constexpr int badgeGap = 3;

    explicit LayoutCardDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The badges' help texts ("Bound to display 2").
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

    // Where the parts of a card for an item at `itemRect` go.
    static QRectF cardRect(const QRect &itemRect);
    static QRectF previewRect(const QRect &itemRect);
    // The badge of the `i`-th of `count` bound displays.
    static QRectF badgeRect(const QRect &itemRect, int i, int count);
};
