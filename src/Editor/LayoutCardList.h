#pragma once

#include <QListView>

// The list of layout cards. Cards all have one size and a change of a layout never changes it,
// so a changed row only repaints its own card: a plain list view lays out and repaints every card
// in view at each change, which a zone drag (a change at every pointer move) would pay for at
// every frame.
class LayoutCardList : public QListView
{
    Q_OBJECT
public:
    using QListView::QListView;

protected:
    void dataChanged(
        const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = QList<int>()) override;
};
