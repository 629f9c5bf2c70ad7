#pragma once

#include "Platform/Scheduler.h"

#include <QList>
#include <QListView>
#include <QPersistentModelIndex>

#include <optional>

// The list of layout cards. Cards all have one size and a change of a layout never changes it,
// so a changed row only repaints its own card: a plain list view lays out and repaints every card
// in view at each change, which a zone drag (a change at every pointer move) would pay for at
// every frame.
//
// Even one card costs more to paint than the rest of a drag frame, and during a drag the card is
// only a thumbnail of what the canvas beside it shows at full size. So a card that changes again
// within `refreshInterval` of the list's last card repaint waits for the end of that interval,
// and the changes that came in the meantime repaint together then: a burst of writes repaints its
// first change at once, the rest at that low rate, and its last change always.
class LayoutCardList : public QListView
{
    Q_OBJECT
public:
    static constexpr Scheduler::Duration refreshInterval{100};

    explicit LayoutCardList(Scheduler &scheduler, QWidget *parent = nullptr);
    ~LayoutCardList() override;

protected:
    void dataChanged(
        const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles = QList<int>()) override;

private:
    void refreshPending();

    Scheduler &m_scheduler;
    std::optional<Scheduler::Duration> m_lastRefresh;
    std::optional<Scheduler::TimerId> m_refreshTimer;
    // Rows that changed since the last refresh; persistent, as rows may move before it comes.
    QList<QPersistentModelIndex> m_pending;
};
