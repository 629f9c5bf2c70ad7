#pragma once

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <functional>

// Every delay and timer of the core goes through a Scheduler, so tests can run the same code
// on a fake clock. Tasks run on the main thread, on a later turn of the event loop; a task never
// runs inside the call that scheduled it, even with a zero delay.
class Scheduler
{
public:
    using Task = std::function<void()>;
    using TimerId = std::uint64_t;
    using Duration = std::chrono::milliseconds;

    virtual ~Scheduler() = default;

    // Runs `task` once after `delay`. Returns an id for cancel(); ids are never reused.
    virtual TimerId after(Duration delay, Task task) = 0;
    // Runs `task` every `interval` until cancelled.
    virtual TimerId every(Duration interval, Task task) = 0;
    // Cancelling an unknown, finished or already cancelled id does nothing.
    virtual void cancel(TimerId id) = 0;

    // Wall-clock time (for time stamps) and a monotonic clock (for measuring intervals).
    virtual QDateTime now() const = 0;
    virtual Duration monotonicNow() const = 0;
};

// The real scheduler, on Qt timers of the thread that created it.
class QtScheduler final : public Scheduler
{
public:
    QtScheduler();
    ~QtScheduler() override;
    QtScheduler(const QtScheduler &) = delete;
    QtScheduler &operator=(const QtScheduler &) = delete;

    TimerId after(Duration delay, Task task) override;
    TimerId every(Duration interval, Task task) override;
    void cancel(TimerId id) override;
    QDateTime now() const override;
    Duration monotonicNow() const override;

private:
    TimerId start(Duration delay, Task task, bool repeating);

    struct Private;
    Private *d;
};
