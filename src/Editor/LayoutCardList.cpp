/*
 * Passes a one-row change on at once or parks it until a timer fires, while a wider or invalid
 * range goes through unthrottled. An armed timer means rows are waiting: dataChanged adds to
 * m_pending while it runs, and refreshPending empties the list.
 */
#include "Editor/LayoutCardList.h"

#include <utility>

LayoutCardList::LayoutCardList(Scheduler &scheduler, QWidget *parent)
    : QListView(parent)
    , m_scheduler(scheduler)
{ }

LayoutCardList::~LayoutCardList()
{
    // The timer's callback captures `this`, so it must not fire after the view is gone.
    if (m_refreshTimer)
        m_scheduler.cancel(*m_refreshTimer);
}

void LayoutCardList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (topLeft != bottomRight || !topLeft.isValid()) {
        // Skips QListView's own handling, which schedules a layout of every item.
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const Scheduler::Duration now = m_scheduler.monotonicNow();
    if (!m_refreshTimer && (!m_lastRefresh || now - *m_lastRefresh >= refreshInterval)) {
        m_lastRefresh = now;
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (!m_pending.contains(topLeft))
        m_pending.append(topLeft);
    // A last refresh at 0 ms and a change at 30 ms give a wait of 70 ms. m_lastRefresh has a value
    // here, as an empty one with no timer takes the branch above.
    if (!m_refreshTimer)
        m_refreshTimer = m_scheduler.after(*m_lastRefresh + refreshInterval - now, [this] { refreshPending(); });
}

void LayoutCardList::refreshPending()
{
    // An id left here would make later one-row changes wait for a timer that has already fired.
    m_refreshTimer.reset();
    m_lastRefresh = m_scheduler.monotonicNow();
    const QList<QPersistentModelIndex> pending = std::exchange(m_pending, {});
    for (const QPersistentModelIndex &row : pending) {
        if (row.isValid())
            QAbstractItemView::dataChanged(row, row, {});
    }
}
