#pragma once

#include "Platform/Scheduler.h"

#include <QDateTime>

#include <map>
#include <utility>

// A scheduler on a fake clock: nothing runs until the test advances time.
class FakeScheduler final : public Scheduler
{
public:
    explicit FakeScheduler(QDateTime start = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC));

    TimerId after(Duration delay, Task task) override;
    TimerId every(Duration interval, Task task) override;
    void cancel(TimerId id) override;
    QDateTime now() const override;
    Duration monotonicNow() const override;

    // Moves the clock forward by `by`, running every task that falls due on the way, in due
    // order (ties in scheduling order), with the clock set to each task's due time.
    void advance(Duration by);
    // Runs what is due now, including zero-delay tasks that those tasks schedule.
    void runPending() { advance(Duration(0)); }
    // Number of scheduled tasks (one-shot and repeating) not yet finished or cancelled.
    std::size_t pendingCount() const { return m_tasks.size(); }

private:
    struct Entry
    {
        Duration due;
        Duration interval; // zero for a one-shot task
        Task task;
    };
    // Keyed by (due, id) so that ties run in scheduling order.
    std::map<std::pair<Duration::rep, TimerId>, TimerId> m_queue;
    std::map<TimerId, Entry> m_tasks;
    QDateTime m_start;
    Duration m_now{0};
    TimerId m_nextId = 1;
};
