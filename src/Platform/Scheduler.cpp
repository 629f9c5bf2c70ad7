/*
 * Runs tasks on Qt timers that live under one context object. Both after() and every() go through
 * start(), which gives the task an id, files its timer under that id and starts it. A one-shot
 * timer leaves the map just before its task runs, a repeating one stays until cancel(). The map
 * therefore holds the ids that can still be cancelled.
 */
#include "Platform/Scheduler.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

struct QtScheduler::Private
{
    // Parent of each timer, so deleting Private also destroys timers still waiting and their tasks
    // never run.
    QObject context;
    QElapsedTimer clock;
    TimerId nextId = 1;
    std::map<TimerId, QTimer *> timers;
};

QtScheduler::QtScheduler()
    : d(new Private)
{
    d->clock.start();
}

QtScheduler::~QtScheduler()
{
    delete d;
}

Scheduler::TimerId QtScheduler::after(Duration delay, Task task)
{
    return start(delay, std::move(task), false);
}

Scheduler::TimerId QtScheduler::every(Duration interval, Task task)
{
    return start(interval, std::move(task), true);
}

Scheduler::TimerId QtScheduler::start(Duration delay, Task task, bool repeating)
{
    const TimerId id = d->nextId++;
    auto *timer = new QTimer(&d->context);
    timer->setSingleShot(!repeating);
    // The delays of the window machinery (80 ms, 130 ms, ...) are short enough that the default
    // coarse timers (5 % slack) would visibly reorder them.
    timer->setTimerType(Qt::PreciseTimer);
    auto shared = std::make_shared<Task>(std::move(task));
    QObject::connect(timer, &QTimer::timeout, &d->context, [this, id, repeating, shared] {
        if (!repeating) {
            // The id is dropped before the task runs, so a task that cancels itself finds nothing.
            // The timer is still emitting its signal here, which is why it is deleted later.
            auto it = d->timers.find(id);
            if (it == d->timers.end())
                return;
            it->second->deleteLater();
            d->timers.erase(it);
        }
        // Keep the task alive even if it cancels its own timer.
        auto keep = shared;
        (*keep)();
    });
    d->timers.emplace(id, timer);
    timer->start(std::max<Duration::rep>(0, delay.count()));
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    auto it = d->timers.find(id);
    if (it == d->timers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    d->timers.erase(it);
}

QDateTime QtScheduler::now() const
{
    return QDateTime::currentDateTimeUtc();
}

Scheduler::Duration QtScheduler::monotonicNow() const
{
    return Duration(d->clock.elapsed());
}
