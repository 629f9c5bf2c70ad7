/*
 * Checks how AccessibilityPermission follows whether a window manager is running, which stands for
 * trust here. The object polls through a scheduler that the tests advance by hand, every 5 s while
 * trusted and every 1.5 s while not, and signals when the answer changes. The fixture collects
 * those signals in a list, so a test can compare both the current answer and the sequence of
 * changes. Direct calls such as refresh() make the same check at once, without waiting for a tick.
 */
#include "Permissions/AccessibilityPermission.h"
#include "Platform/Sim/SimPlatform.h"
#include "support/LogCursor.h"
#include "support/TestMessages.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

class AccessibilityPermissionTest : public ::testing::Test
{
protected:
    // Must come before the simulated platform, which is constructed with it.
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    QList<bool> changes;

    // The connection is made after construction, so the state found at the start is not recorded
    // as a change. The permission is also the context object, so the connection ends with it.
    std::unique_ptr<AccessibilityPermission> make()
    {
        auto permission = std::make_unique<AccessibilityPermission>(sim.windows(), scheduler);
        QObject::connect(permission.get(), &AccessibilityPermission::isTrustedChanged, permission.get(),
            [this](bool trusted) { changes.append(trusted); });
        return permission;
    }
};

} // namespace

TEST_F(AccessibilityPermissionTest, AWindowManagerThatStopsIsNoticedWithinFiveSecondsAndOneThatStartsWithinOneAndAHalf)
{
    auto permission = make();
    ASSERT_TRUE(permission->isTrusted());
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "one polling timer";
    QSignalSpy spy(permission.get(), &AccessibilityPermission::isTrustedChanged);

    // Each row: what happens to the window manager, how long until the next check may see it,
    // and the answer then. Every change restarts the timer at the new state's interval.
    struct Step
    {
        const char *name;
        bool windowManager;
        std::chrono::milliseconds until;
        bool trusted;
    };
    // Each step begins right at the tick that ended the previous one, so its wait is a full
    // interval of the state before the change: 5000 ms when trust is about to be lost, 1500 ms
    // when it is about to return.
    const Step steps[] = {
        {"stopped: noticed at the 5 s tick", false, 5000ms, false},
        {"started: noticed 1.5 s after the last change", true, 1500ms, true},
        {"stopped again: 5 s after that change", false, 5000ms, false},
        {"started again", true, 1500ms, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const QList<bool> before = changes;
        step.windowManager ? sim.startWindowManager() : sim.stopWindowManager();
        // Stopping 1 ms short and then adding that 1 ms pins the tick to the exact millisecond.
        scheduler.advance(step.until - 1ms);
        EXPECT_EQ(permission->isTrusted(), !step.trusted) << "not before the tick";
        EXPECT_EQ(changes, before);
        scheduler.advance(1ms);
        EXPECT_EQ(permission->isTrusted(), step.trusted);
        EXPECT_EQ(changes, before + QList<bool>{step.trusted});
        EXPECT_EQ(scheduler.pendingCount(), 1u) << "the timer is replaced, not added to";
    }
    // Four steps, four signals: the ticks that found no change sent none.
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(AccessibilityPermissionTest, UnchangedAnswersNeitherCallBackNorRestartTheTimer)
{
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "trusted" : "not trusted");
        // Set before make(), so the object starts out in this state and has no change to report.
        running ? sim.startWindowManager() : sim.stopWindowManager();
        // Drops the change recorded at the end of the previous round.
        changes.clear();
        auto permission = make();
        EXPECT_EQ(permission->isTrusted(), running);
        EXPECT_EQ(scheduler.pendingCount(), 1u);
        scheduler.advance(60s);
        permission->refresh();
        permission->requestPromptIfNeeded();
        EXPECT_TRUE(changes.isEmpty());
        // Had a check restarted the timer, the next tick would have moved.
        const auto interval
            = running ? AccessibilityPermission::trustedInterval : AccessibilityPermission::untrustedInterval;
        running ? sim.stopWindowManager() : sim.startWindowManager();
        scheduler.advance(interval - (60s % interval) - 1ms);
        EXPECT_TRUE(changes.isEmpty());
        scheduler.advance(1ms);
        // One entry shows that the change is reported once, at the tick, with the opposite of the
        // starting state.
        EXPECT_EQ(changes, QList<bool>{!running});
    }
}

// The scheduler is not advanced here, so both changes can only come from the direct calls. A
// single pending timer at the end shows that switching intervals twice left no old timer behind.
TEST_F(AccessibilityPermissionTest, ACheckOutsideTheTimerAppliesTheChangeAtOnce)
{
    auto permission = make();
    sim.stopWindowManager();
    permission->requestPromptIfNeeded();
    EXPECT_FALSE(permission->isTrusted());
    EXPECT_EQ(changes, QList<bool>{false});
    sim.startWindowManager();
    EXPECT_TRUE(permission->refresh());
    EXPECT_EQ(changes, (QList<bool>{false, true}));
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST_F(AccessibilityPermissionTest, ResettingTheTrustEntryIsNotAvailableAndSaysSo)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("resetTrustEntry: not available on this system — trust follows the runn"));
    auto permission = make();
    const LogCursor log;
    // The refusal shows in two ways, a false result and one error entry in the log, while the
    // trust state and its signal stay untouched.
    EXPECT_FALSE(permission->resetTrustEntry());
    const QList<LogEntry> logged = log.entries();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].category, QStringLiteral("app"));
    EXPECT_EQ(logged[0].level, Log::Level::Error);
    EXPECT_TRUE(logged[0].message.contains(QStringLiteral("not available on this system")))
        << logged[0].message.toStdString();
    EXPECT_TRUE(permission->isTrusted());
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(AccessibilityPermissionTest, PollingStopsWithTheObject)
{
    auto permission = make();
    permission.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    sim.stopWindowManager();
    // Ten seconds cover two trusted intervals, so a timer that outlived the object would have
    // fired by then.
    scheduler.advance(10s);
    EXPECT_TRUE(changes.isEmpty());
}
