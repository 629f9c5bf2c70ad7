#include "App/SingleInstance.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(SingleInstance, ASecondStartAsksTheFirstToShowItsWindowAndStepsAside)
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
    ASSERT_TRUE(first.listen());
    QSignalSpy requests(&first, &SingleInstance::activationRequested);

    SingleInstance second(runtime.path());
    EXPECT_EQ(second.acquire(), SingleInstance::Role::Secondary);
    EXPECT_TRUE(requests.wait(2000) || requests.count() == 1);
    EXPECT_EQ(requests.count(), 1);

    // The socket is for this user only.
    EXPECT_EQ(QFile::permissions(first.socketPath())
            & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
        QFile::Permissions());

    // A third start is turned away the same way; the second never listened.
    SingleInstance third(runtime.path());
    EXPECT_EQ(third.acquire(), SingleInstance::Role::Secondary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count() == 2; }, 2000));
}

TEST(SingleInstance, TheLockPassesOnWhenTheFirstEndsAndALeftoverSocketIsReplaced)
{
    QTemporaryDir runtime;
    {
        SingleInstance first(runtime.path());
        ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
        ASSERT_TRUE(first.listen());
    }
    // A socket file left behind by a crashed instance.
    QFile leftover(runtime.path() + QStringLiteral("/com.orvaneapp.paneloom.socket"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SingleInstance next(runtime.path());
    ASSERT_EQ(next.acquire(), SingleInstance::Role::Primary);
    ASSERT_TRUE(next.listen());
    QSignalSpy requests(&next, &SingleInstance::activationRequested);
    SingleInstance later(runtime.path());
    EXPECT_EQ(later.acquire(), SingleInstance::Role::Secondary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count() == 1; }, 2000));
}

TEST(SingleInstance, OnlyTheExactRequestShowsTheWindow)
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
    ASSERT_TRUE(first.listen());
    QSignalSpy requests(&first, &SingleInstance::activationRequested);

    for (const QByteArray &junk : {QByteArray("show\n"), QByteArray("show-main-window"), QByteArray(4096, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(junk);
        ASSERT_TRUE(socket.waitForBytesWritten(1000));
        socket.disconnectFromServer();
    }
    QTest::qWait(200);
    EXPECT_EQ(requests.count(), 0);
}

TEST(SingleInstance, WithoutARuntimeFolderItRunsUnguarded)
{
    SingleInstance instance(QStringLiteral("/nonexistent/paneloom-runtime"));
    EXPECT_EQ(instance.acquire(), SingleInstance::Role::Unguarded);
    EXPECT_FALSE(instance.listen());
}
