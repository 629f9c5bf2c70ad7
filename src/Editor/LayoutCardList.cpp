#include "Editor/LayoutCardList.h"

void LayoutCardList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // Skips QListView's own handling, which schedules a layout of every item.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    if (topLeft == bottomRight)
        return;
    // A run of rows: only the cards in it.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        update(model()->index(row, 0));
}
