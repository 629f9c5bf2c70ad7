#include "App/SingleInstance.h"

#include "support/LogCursor.h"
#include "Platform/Sim/FakeScheduler.h"
#include "support/TestMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The first instance of a private runtime folder: it holds the lock and listens, and the
// requests to show its window are counted.
class ListeningInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
        ASSERT_TRUE(first.listen(scheduler));
    }

    QTemporaryDir runtime;
    FakeScheduler scheduler;
    SingleInstance first{runtime.path()};
    QSignalSpy requests{&first, &SingleInstance::activationRequested};
};

} // namespace

TEST_F(ListeningInstance, ASecondStartAsksTheFirstToShowItsWindowAndStepsAside)
{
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count() == 2; }, 10000));
}

TEST(SingleInstance, TheLockPassesOnWhenTheFirstEndsAndALeftoverSocketIsReplaced)
{
    QTemporaryDir runtime;
    FakeScheduler scheduler;
    {
        SingleInstance first(runtime.path());
        ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
        ASSERT_TRUE(first.listen(scheduler));
    }
    // A socket file left behind by a crashed instance.
    QFile leftover(SingleInstance(runtime.path()).socketPath());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SingleInstance next(runtime.path());
    ASSERT_EQ(next.acquire(), SingleInstance::Role::Primary);
    ASSERT_TRUE(next.listen(scheduler));
    QSignalSpy requests(&next, &SingleInstance::activationRequested);
    SingleInstance later(runtime.path());
    EXPECT_EQ(later.acquire(), SingleInstance::Role::Secondary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count() == 1; }, 10000));
}

TEST_F(ListeningInstance, OnlyTheExactRequestShowsTheWindow)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Refused an unknown request on the single-instance socket"));
    // A request after a bad line on the same connection is not read either.
    for (const QByteArray &junk : {QByteArray("show\n"), QByteArray("show-main-window"), QByteArray(4096, 'x'),
             QByteArray("junk\nshow-main-window\n"), QByteArray(100, 'x') + "\nshow-main-window\n"}) {
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(junk);
        ASSERT_TRUE(socket.waitForBytesWritten(1000));
        socket.disconnectFromServer();
    }
    // The exact request on a connection of its own, after them all: once it is answered, the
    // server has read what came before.
    QLocalSocket exact;
    exact.connectToServer(first.socketPath());
    ASSERT_TRUE(exact.waitForConnected(5000));
    exact.write("show-main-window\n");
    ASSERT_TRUE(exact.waitForBytesWritten(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count() >= 1; }, 10000));
    EXPECT_EQ(requests.count(), 1);
}

TEST(SingleInstance, EachDisplayHasItsOwnInstance)
{
    struct Case
    {
        const char *display;
        const char *key;
    };
    const Case cases[] = {
        {":0", "0"},
        {":0.1", "0"},
        {"unix:0", "0"},
        {":12", "12"},
        {"localhost:10.0", "localhost_10"},
        {"[::1]:3", "___1__3"},
        {"../x:1", "___x_1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SingleInstance::displayKey(QString::fromLatin1(c.display)), QLatin1String(c.key)) << c.display;

    QTemporaryDir runtime;
    FakeScheduler scheduler;
    SingleInstance first(runtime.path(), QStringLiteral(":1"));
    ASSERT_EQ(first.acquire(), SingleInstance::Role::Primary);
    ASSERT_TRUE(first.listen(scheduler));
    SingleInstance other(runtime.path(), QStringLiteral(":2"));
    EXPECT_EQ(other.acquire(), SingleInstance::Role::Primary);
    SingleInstance same(runtime.path(), QStringLiteral(":1.0"));
    EXPECT_EQ(same.acquire(), SingleInstance::Role::Secondary);
    EXPECT_TRUE(same.primaryAnswered());
}

TEST(SingleInstance, WithoutARuntimeFolderItRunsUnguarded)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("No runtime folder for the single-instance lock; running unguarded"));
    SingleInstance instance(QStringLiteral("/nonexistent/paneloom-runtime"));
    EXPECT_EQ(instance.acquire(), SingleInstance::Role::Unguarded);
    FakeScheduler scheduler;
    EXPECT_FALSE(instance.listen(scheduler));
}

namespace {

// A raw client of the socket, as a hostile local process would be.
int connectTo(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QStringList socketLines(const LogCursor &log)
{
    return log.messages(QStringLiteral("app")).filter(QStringLiteral("single-instance socket"));
}

} // namespace

TEST_F(ListeningInstance, AFloodOfGarbageCostsOneLogLinePerIntervalAndAnotherStartIsStillAnswered)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Refused an unknown request on the single-instance socket"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("more requests on the single-instance socket"));
    const LogCursor log;

    // Many connections, each with kilobytes of short garbage lines, for as long as the test runs.
    std::atomic<bool> stop = false;
    std::atomic<int> floods = 0;
    std::atomic<bool> flooderDone = false;
    const QString path = first.socketPath();
    std::thread flooder([&] {
        QByteArray garbage;
        while (garbage.size() < 64 * 1024)
            garbage += "no-such-request\n";
        while (!stop) {
            const int fd = connectTo(path);
            if (fd < 0)
                continue;
            (void)::send(fd, garbage.constData(), std::size_t(garbage.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            ++floods;
        }
        flooderDone = true;
    });
    // The flooder may wait in connect() on a full queue, which only this thread's accepting drains.
    const auto stopFlooder = [&] {
        stop = true;
        (void)QTest::qWaitFor([&] { return flooderDone.load(); }, 60000);
        if (flooder.joinable())
            flooder.join();
    };
    const auto joinFlooder = qScopeGuard(stopFlooder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return floods > 200; }, 5000));

    // A second start is another process: it asks from its own thread while this one keeps accepting.
    SingleInstance second(runtime.path());
    std::atomic<SingleInstance::Role> secondRole = SingleInstance::Role::Unguarded;
    std::thread starter([&] { secondRole = second.acquire(); });
    const auto joinStarter = qScopeGuard([&] { starter.join(); });
    // Under the sanitizers on a busy machine the answer may take a while; it has to come.
    const bool shown = QTest::qWaitFor([&] { return requests.count() == 1; }, 20000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return floods > 1000; }, 20000));
    stopFlooder();
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondRole != SingleInstance::Role::Unguarded; }, 60000));
    EXPECT_EQ(secondRole, SingleInstance::Role::Secondary);

    EXPECT_TRUE(shown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !socketLines(log).isEmpty(); }, 10000));
    EXPECT_EQ(socketLines(log).size(), 1) << socketLines(log).join(QLatin1Char('\n')).toStdString();
    // The refusals of the interval are summed up in one line when it ends.
    scheduler.advance(SingleInstance::refusalLogInterval);
    const QStringList lines = socketLines(log);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("more requests"))) << lines.at(1).toStdString();
    scheduler.advance(SingleInstance::refusalLogInterval * 3);
    EXPECT_EQ(socketLines(log).size(), 2);
}

TEST(SingleInstance, AFirstInstanceThatNoLongerAcceptsCannotHoldASecondStart)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Another Paneloom is running but did not answer"));
    QTemporaryDir runtime;
    SingleInstance second(runtime.path());
    // The first instance holds the lock, but its socket's queue is full and nobody accepts.
    QLockFile lock(second.lockFilePath());
    ASSERT_TRUE(lock.tryLock(0));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(second.socketPath());
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> queued;
    for (int i = 0; i < 2; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            queued.push_back(fd);
        else
            ::close(fd);
    }
    ASSERT_FALSE(queued.empty());
    const LogCursor log;

    std::atomic<bool> returned = false;
    std::atomic<SingleInstance::Role> role = SingleInstance::Role::Primary;
    std::thread starter([&] {
        role = second.acquire();
        returned = true;
    });
    const bool gaveUp = QTest::qWaitFor([&] { return returned.load(); }, 60000);
    // Closing the socket wakes a start that is still waiting, so the thread can always be joined.
    ::close(listener);
    starter.join();
    for (int fd : queued)
        ::close(fd);

    EXPECT_TRUE(gaveUp) << "the second start waited on the full queue until the socket closed";
    EXPECT_EQ(role, SingleInstance::Role::Secondary);
    EXPECT_TRUE(log.messages(QStringLiteral("app")).contains(QStringLiteral("Another Paneloom is running but did not answer")));
}

TEST_F(ListeningInstance, RunningOutOfDescriptorsPausesAcceptingAndLaterStartsAreAnsweredOnceSomeAreFree)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Cannot accept a request from another start"));
    const LogCursor log;

    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // Holds every descriptor but one, then takes that one with a connection the server cannot accept.
    std::vector<int> held;
    const auto restore = qScopeGuard([&] {
        for (int fd : held)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &original);
    });
    rlimit tight = original;
    tight.rlim_cur = std::min<rlim_t>(original.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    while (true) {
        const int fd = ::dup(STDERR_FILENO);
        if (fd < 0)
            break;
        held.push_back(fd);
    }
    ASSERT_GT(held.size(), 2u);
    ::close(held.back());
    held.pop_back();
    const int waiting = connectTo(first.socketPath());
    ASSERT_GE(waiting, 0);
    held.push_back(waiting);
    ASSERT_EQ(::send(waiting, "show-main-window\n", 17, MSG_NOSIGNAL), 17);

    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !log.messages(QStringLiteral("app")).filter(QStringLiteral("descriptors")).isEmpty(); }, 10000));
    EXPECT_EQ(requests.count(), 0);
    // The socket stays in place, so later starts queue up instead of finding nobody.
    EXPECT_TRUE(QFile::exists(first.socketPath()));

    // Descriptors come free; the next retry accepts the waiting request.
    for (int i = 0; i < 8; ++i) {
        ::close(held.front());
        held.erase(held.begin());
    }
    scheduler.advance(SingleInstance::descriptorRetry);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count() == 1; }, 10000));
    SingleInstance later(runtime.path());
    EXPECT_EQ(later.acquire(), SingleInstance::Role::Secondary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count() == 2; }, 10000));
    EXPECT_FALSE(log.messages(QStringLiteral("app")).filter(QStringLiteral("free again")).isEmpty());
}

namespace {

// Whether the other end closed the connection.
bool closedByPeer(int fd)
{
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

// Hundreds of connections that say nothing, under a descriptor limit they would exhaust: only a
// few are held at once, so files still open and a later start is still answered; the rest are
// closed once they were silent too long.
TEST_F(ListeningInstance, SilentConnectionsAreCappedAndClosedSoDescriptorsStayFree)
{
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("Refused a connection that stayed silent while others waited on the sin"));
    constexpr int silent = 300;
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    std::vector<int> clients;
    const auto restore = qScopeGuard([&] {
        for (int fd : clients)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &original);
    });
    // Room for the test's own ends and a few dozen more: not for the server's ends of them all.
    rlimit tight = original;
    tight.rlim_cur = rlim_t(openDescriptors() + silent + 64);
    ASSERT_LE(tight.rlim_cur, original.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    for (int i = 0; i < silent; ++i) {
        const int fd = connectTo(first.socketPath());
        ASSERT_GE(fd, 0) << i;
        clients.push_back(fd);
        if (i % 32 == 0)
            QCoreApplication::processEvents();
    }
    const auto closedCount = [&] { return int(std::count_if(clients.begin(), clients.end(), closedByPeer)); };
    // Each gets a moment to speak before a newer one takes its place.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            scheduler.advance(SingleInstance::evictAfter);
            return closedCount() >= silent - SingleInstance::maxConnections;
        },
        10000))
        << closedCount();
    EXPECT_GE(closedCount(), silent - SingleInstance::maxConnections);

    // A save still finds a descriptor, and a later start is still answered.
    QFile save(runtime.filePath(QStringLiteral("save.json")));
    EXPECT_TRUE(save.open(QIODevice::WriteOnly)) << save.errorString().toStdString();
    save.close();
    SingleInstance later(runtime.path());
    EXPECT_EQ(later.acquire(), SingleInstance::Role::Secondary);
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.count() == 1; }, 5000));

    // The ones still open are closed once they stayed silent too long.
    scheduler.advance(SingleInstance::idleTimeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closedCount() == silent; }, 5000)) << closedCount();
}
