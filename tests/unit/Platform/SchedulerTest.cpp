/*
 * Checks the order and timing of delayed tasks on two schedulers. The fake one has a clock that
 * moves only in advance(), which runs whatever falls due on the way, so its tests are exact and
 * need no waiting. The Qt one is driven by the real event loop and is therefore polled.
 */
#include "Platform/Scheduler.h"
#include "Platform/Sim/FakeScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

TEST(FakeScheduler, RunsTasksInDueOrderWithTiesInSchedulingOrder)
{
    FakeScheduler scheduler;
    std::vector<int> order;
    scheduler.after(120ms, [&] { order.push_back(3); });
    scheduler.after(80ms, [&] { order.push_back(1); });
    scheduler.after(80ms, [&] { order.push_back(2); });
    scheduler.advance(79ms);
    EXPECT_TRUE(order.empty());
    // 79 + 41 = 120 ms: a task due exactly at the end of the advance still runs.
    scheduler.advance(41ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(FakeScheduler, ClockStandsAtEachTaskDueTimeAndTasksMayScheduleMore)
{
    FakeScheduler scheduler;
    std::vector<long> seen;
    scheduler.after(100ms, [&] {
        seen.push_back(long(scheduler.monotonicNow().count()));
        // Both inner tasks fall due within the same advance, at 100 + 0 and 100 + 50 ms.
        scheduler.after(0ms, [&] { seen.push_back(long(scheduler.monotonicNow().count())); });
        scheduler.after(50ms, [&] { seen.push_back(long(scheduler.monotonicNow().count())); });
    });
    scheduler.advance(1s);
    EXPECT_EQ(seen, (std::vector<long>{100, 100, 150}));
    EXPECT_EQ(scheduler.monotonicNow(), 1000ms);
}

TEST(FakeScheduler, RepeatingTaskRunsUntilCancelledEvenFromInside)
{
    FakeScheduler scheduler;
    int ticks = 0;
    // Declared first and captured by reference, because the task needs the id that every() returns
    // later.
    Scheduler::TimerId id = 0;
    id = scheduler.every(1500ms, [&] {
        // The ticks come at 1.5, 3 and 4.5 s; without the cancel, 10 s would hold six.
        if (++ticks == 3)
            scheduler.cancel(id);
    });
    scheduler.advance(10s);
    EXPECT_EQ(ticks, 3);
    scheduler.cancel(id); // cancelling twice is harmless
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(QtScheduler, ZeroDelayRunsOnALaterTurnAndCancelStopsATask)
{
    QtScheduler scheduler;
    bool ran = false;
    bool cancelledRan = false;
    bool laterRan = false;
    scheduler.after(0ms, [&] { ran = true; });
    const auto id = scheduler.after(1ms, [&] { cancelledRan = true; });
    scheduler.cancel(id);
    // Due after the cancelled task: once it has run, the cancelled one would have run too.
    scheduler.after(20ms, [&] { laterRan = true; });
    // No events have been processed yet, so even a zero delay must not have run inside after().
    EXPECT_FALSE(ran);
    QElapsedTimer wait;
    wait.start();
    // The limit of 30 s turns a task that never runs into a failure instead of a hang.
    while (!(ran && laterRan) && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(laterRan);
    EXPECT_FALSE(cancelledRan);
}
