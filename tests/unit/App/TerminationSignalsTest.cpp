/*
 * Checks that process signals come out as Qt signals: a raised signal is delivered through
 * received once the event loop runs, destroying the object restores the earlier handler, and
 * SIGTERM routed to an AppDelegate ends the event loop after the shutdown steps have run in a
 * fixed order.
 */
#include "ShellFakes.h"

#include "App/TerminationSignals.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

TEST(TerminationSignals, ASignalArrivesOnTheEventLoopAndTheOldHandlerComesBack)
{
    struct sigaction before
    { };
    // With a null new action sigaction() only reads the current handler, so both readings leave
    // the process unchanged.
    sigaction(SIGUSR1, nullptr, &before);
    {
        TerminationSignals signals({SIGUSR1});
        ASSERT_TRUE(signals.isInstalled());
        QSignalSpy received(&signals, &TerminationSignals::received);
        ::raise(SIGUSR1);
        ::raise(SIGUSR1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }, 10000));
        EXPECT_EQ(received.at(0).at(0).toInt(), SIGUSR1);
    }
    struct sigaction after
    { };
    sigaction(SIGUSR1, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(TerminationSignals, SigtermQuitsTheApplicationThroughTheShutDown)
{
    ShellFixture f;
    AppDelegate &d = f.launched(true);
    TerminationSignals signals;
    ASSERT_TRUE(signals.isInstalled());
    d.endWith(signals);

    bool timedOut = false;
    // Raised from a zero timer, so that the signal arrives while exec() is already running.
    QTimer::singleShot(0, [] { ::raise(SIGTERM); });
    // Ends with the test, so that it cannot fire in a later test's event loop.
    QObject deadline;
    QTimer::singleShot(5000, &deadline, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(f.log.take(),
        QStringList({QStringLiteral("drag stop"), QStringLiteral("preview stop"), QStringLiteral("hotkeys stop"),
            QStringLiteral("apprules stop"), QStringLiteral("seams stop")}));
}
