/*
 * Simulates time with a counter that only advance() moves. Each task has an entry in m_tasks and a
 * (due, id) key in m_queue, and advance() takes keys from the front until the next one lies past
 * its end. The two maps must change together, since cancel() rebuilds the queue key from the
 * entry's due time.
 */
#include "Platform/Sim/FakeScheduler.h"

#include <QTimeZone>

FakeScheduler::FakeScheduler(QDateTime start)
    : m_start(std::move(start))
{ }

Scheduler::TimerId FakeScheduler::after(Duration delay, Task task)
{
    const TimerId id = m_nextId++;
    const Duration due = m_now + std::max(delay, Duration(0));
    m_tasks.emplace(id, Entry{due, Duration(0), std::move(task)});
    m_queue.emplace(std::make_pair(due.count(), id), id);
    return id;
}

Scheduler::TimerId FakeScheduler::every(Duration interval, Task task)
{
    const TimerId id = m_nextId++;
    // A zero interval would spin forever inside advance().
    const Duration step = std::max(interval, Duration(1));
    const Duration due = m_now + step;
    m_tasks.emplace(id, Entry{due, step, std::move(task)});
    m_queue.emplace(std::make_pair(due.count(), id), id);
    return id;
}

void FakeScheduler::cancel(TimerId id)
{
    auto it = m_tasks.find(id);
    if (it == m_tasks.end())
        return;
    m_queue.erase(std::make_pair(it->second.due.count(), id));
    m_tasks.erase(it);
}

QDateTime FakeScheduler::now() const
{
    return m_start.addMSecs(m_now.count());
}

Scheduler::Duration FakeScheduler::monotonicNow() const
{
    return m_now;
}

void FakeScheduler::advance(Duration by)
{
    const Duration end = m_now + std::max(by, Duration(0));
    while (!m_queue.empty()) {
        auto first = m_queue.begin();
        if (Duration(first->first.first) > end)
            break;
        const TimerId id = first->second;
        m_queue.erase(first);
        auto it = m_tasks.find(id);
        if (it == m_tasks.end())
            continue;
        m_now = it->second.due;
        // Copied out because the entry may be gone by the time the task runs: erased below, or
        // cancelled by the task itself.
        Task task = it->second.task;
        if (it->second.interval.count() > 0) {
            // Queued again before the task runs, so the task can cancel its own repetition. With
            // an interval of 4 ms, advance(10) from 0 runs it at 4 and 8, leaving 12 queued.
            it->second.due = m_now + it->second.interval;
            m_queue.emplace(std::make_pair(it->second.due.count(), id), id);
        } else {
            m_tasks.erase(it);
        }
        task();
    }
    m_now = end;
}
