#pragma once

#include "Platform/Scheduler.h"

#include <map>
#include <memory>
#include <set>

// The real scheduler, knowing which of its one-shot tasks have still to run, so that a test can
// wait for the delayed work it set off (the window mover's re-check, say) to have happened
// instead of sleeping for about as long.
class WatchedScheduler final : public Scheduler
{
public:
    TimerId after(Duration delay, Task task) override
    {
        const auto id = std::make_shared<TimerId>(0);
        *id = m_real.after(delay, [this, id, task = std::move(task)] {
            m_waiting.erase(*id);
            task();
        });
        m_waiting.emplace(*id, m_real.monotonicNow() + delay);
        return *id;
    }
    TimerId every(Duration interval, Task task) override { return m_real.every(interval, std::move(task)); }
    void cancel(TimerId id) override
    {
        m_waiting.erase(id);
        m_real.cancel(id);
    }
    QDateTime now() const override { return m_real.now(); }
    Duration monotonicNow() const override { return m_real.monotonicNow(); }

    // The one-shot tasks still to run that are due within `horizon` from now (a task due later, a
    // poll far ahead, is left out).
    std::set<TimerId> waitingWithin(Duration horizon) const
    {
        const Duration limit = m_real.monotonicNow() + horizon;
        std::set<TimerId> found;
        for (const auto &[id, due] : m_waiting) {
            if (due <= limit)
                found.insert(id);
        }
        return found;
    }
    // Whether each of `tasks` has run or was cancelled.
    bool done(const std::set<TimerId> &tasks) const
    {
        for (const TimerId id : tasks) {
            if (m_waiting.contains(id))
                return false;
        }
        return true;
    }

private:
    QtScheduler m_real;
    std::map<TimerId, Duration> m_waiting;
};
