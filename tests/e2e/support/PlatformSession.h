#pragma once

#include "Apps/AppIdentity.h"
#include "Platform/Platform.h"
#include "Platform/X11/X11Platform.h"
#include "support/WatchedScheduler.h"
#include "support/XSession.h"

#include <gtest/gtest.h>

#include <memory>

// A test fixture with a private X session and the program's X11 platform on it (a real
// scheduler, a real connection, the program's application-id resolver), for end-to-end tests of
// anything built on the platform layer. The objects under test are handed the platform's
// services (`platform`, `backend`), as the program hands them.
//
//     class MyTest : public PlatformSession {};
//     TEST_F(MyTest, Something) {
//         ASSERT_NO_FATAL_FAILURE(startSession());          // Xvfb 1920x1080 + openbox
//         auto logo = x.startXlogo();
//         WindowMover(platform->windows(), *scheduler).move(WindowRef(logo->window), {...});
//         EXPECT_TRUE(XSession::waitFor([&] { return x.outerFrame(logo->window) == QRect(...); }));
//     }
//
// A session that cannot start fails the test; it never skips.
class PlatformSession : public ::testing::Test
{
protected:
    // Members go in reverse: the platform disconnects before the X server stops.
    XSession x;
    std::unique_ptr<X11Platform> platform;
    std::unique_ptr<WatchedScheduler> scheduler;
    // The platform's services with the scheduler and the resolver, as the program's assembly is
    // handed them.
    Platform::Backend backend;

    void startSession(const XSession::Options &options = {})
    {
        ASSERT_TRUE(x.start(options)) << x.errorString().toStdString();
        connectPlatform();
    }

    // Connects the platform to the session (again, after changing monitors for instance).
    void connectPlatform()
    {
        backend = {};
        platform = std::make_unique<X11Platform>(x.display().toLocal8Bit());
        ASSERT_TRUE(platform->isConnected()) << "cannot connect to " << x.display().toStdString();
        if (!scheduler)
            scheduler = std::make_unique<WatchedScheduler>();
        backend = platform->backend(*scheduler);
        backend.appIds = AppIdentity::resolver();
    }

    void TearDown() override
    {
        backend = {};
        scheduler.reset();
        platform.reset();
        x.stop();
    }

    // Waits (running the event loop) for `condition`, with a message naming the session's logs on
    // failure.
    bool eventually(const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        return XSession::waitFor(condition, timeout);
    }

    // Waits (running the event loop) until the delayed tasks due within a second that were set off
    // so far have run: the window mover's re-check of a move just made, for instance.
    bool delayedTasksRan(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const std::set<Scheduler::TimerId> waiting = scheduler->waitingWithin(std::chrono::seconds(1));
        return eventually([&] { return scheduler->done(waiting); }, timeout);
    }
};
