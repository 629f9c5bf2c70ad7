#include "Persistence/FileLock.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Settings/UserDefaults.h"
#include "unit/Persistence/StoreTestSupport.h"
#include "support/TestMessages.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

// Two copies of the program on two displays share one home folder. Each saves its store as
// fast as it can while the other does the same (tests/clients/StoreWriter.cpp): every change of
// both must be in the file afterwards, for every store, whether the home was used before or the
// file is first written by the two of them.
TEST(TwoCopies, SavingAtTheSameMomentLosesNoChangeOfEither)
{
    constexpr int changesEach = 50;
    struct Case
    {
        const char *name;
        const char *kind;
        const char *file;
        // Leaves the file as an earlier start did; nothing for a first start.
        std::function<void(const QString &path)> usedBefore;
        // The names of the changes the file holds, read as the next start reads it.
        std::function<QStringList(const QString &path)> names;
    };
    const auto sceneNames = [](const QString &path) {
        const SessionStore store(path);
        QStringList names;
        for (const WindowSession &scene : store.sessions())
            names.append(scene.name);
        return names;
    };
    const auto settingKeys = [](const QString &path) { return UserDefaults(path).all().keys(); };
    const Case cases[] = {
        {"library", "library", "library.json", [](const QString &path) { LayoutStore seeded(path); },
            [](const QString &path) {
                const LayoutStore store(path);
                QStringList names;
                for (const DisplayBinding &binding : store.bindings())
                    names.append(binding.displayUUID);
                return names;
            }},
        {"scenes", "scenes", "sessions.json", [](const QString &path) { SessionStore(path).save(); }, sceneNames},
        {"settings", "settings", "com.orvaneapp.paneloom.json",
            [](const QString &path) { UserDefaults(path).set(QStringLiteral("usedBefore"), true); }, settingKeys},
        {"scenes, first written by the two", "scenes", "sessions.json", nullptr, sceneNames},
        {"settings, first written by the two", "settings", "com.orvaneapp.paneloom.json", nullptr, settingKeys},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        const QString path = folder.file(QString::fromLatin1(c.file));
        if (c.usedBefore)
            c.usedBefore(path);
        const QString go = folder.file(QStringLiteral("go"));
        const QStringList tags{QStringLiteral("A"), QStringLiteral("B")};
        std::vector<std::unique_ptr<QProcess>> writers;
        for (const QString &tag : tags) {
            auto writer = std::make_unique<QProcess>();
            writer->setProcessChannelMode(QProcess::SeparateChannels);
            writer->start(QStringLiteral(PANELOOM_STORE_WRITER),
                {QString::fromLatin1(c.kind), path, tag, QString::number(changesEach), go});
            ASSERT_TRUE(writer->waitForStarted(60000)) << writer->errorString().toStdString();
            writers.push_back(std::move(writer));
        }
        // Both stores have read the file before either changes it.
        for (auto &writer : writers) {
            while (!writer->canReadLine() && writer->state() == QProcess::Running)
                writer->waitForReadyRead(1000);
            ASSERT_EQ(writer->readLine().trimmed(), "ready") << writer->readAllStandardError().toStdString();
        }
        TestFiles::write(go, "go");
        QString logs;
        for (auto &writer : writers) {
            ASSERT_TRUE(writer->waitForFinished(120000)) << "a writer never finished";
            EXPECT_EQ(writer->exitCode(), 0);
            logs += QString::fromLocal8Bit(writer->readAllStandardError());
        }
        const QStringList names = c.names(path);
        QStringList lost;
        for (const QString &tag : tags) {
            for (int i = 0; i < changesEach; ++i) {
                const QString name = tag + QLatin1Char('-') + QString::number(i);
                if (!names.contains(name))
                    lost.append(name);
            }
        }
        EXPECT_TRUE(lost.isEmpty()) << lost.size() << " changes lost: " << lost.join(QLatin1Char(' ')).toStdString()
                                    << "\n" << logs.toStdString();
        EXPECT_TRUE(folder.setAside(QString::fromLatin1(c.file)).isEmpty());
    }
}

// A lock that cannot be had (another copy hangs holding it, or the folder refuses the lock
// file) never stops saving: the save goes on without it after the wait (at once when the lock
// cannot be had at all), said once, and the next save that takes the lock says so.
TEST(TwoCopies, ASaveWithoutTheLockStillWritesAndSaysSoOnce)
{
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file: the lock"));
    struct Case
    {
        const char *name;
        // Keeps the lock from being taken until the returned holder goes.
        std::function<std::shared_ptr<void>(const QString &lockPath)> block;
    };
    const Case cases[] = {
        {"another copy holds it",
            [](const QString &lockPath) {
                auto held = std::make_shared<FileLock>(lockPath, std::chrono::milliseconds(0));
                EXPECT_TRUE(held->isHeld()) << held->error().toStdString();
                return std::shared_ptr<void>(held);
            }},
        {"a folder stands in its place",
            [](const QString &lockPath) {
                EXPECT_TRUE(QFile::remove(lockPath));
                EXPECT_TRUE(QDir().mkpath(lockPath));
                return std::shared_ptr<void>(nullptr, [lockPath](void *) { QDir(lockPath).removeRecursively(); });
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        FakeScheduler clock;
        const QString path = folder.file(QStringLiteral("library.json"));
        LayoutStore store(path, clock);
        std::shared_ptr<void> blocked = c.block(path + QStringLiteral(".lock"));
        const LogCursor log;
        store.bind(QStringLiteral("DISP-A"), store.layouts()[1].id);
        store.bind(QStringLiteral("DISP-B"), store.layouts()[2].id);
        clock.advance(StoreFile::lockWait);
        EXPECT_TRUE(folder.read(QStringLiteral("library.json")).contains("DISP-B")) << "saved without the lock";
        const QStringList errors = log.messages(QStringLiteral("store"), Log::Level::Error);
        ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(errors.first().contains(QStringLiteral("was not taken"))) << errors.first().toStdString();

        blocked.reset();
        store.bind(QStringLiteral("DISP-C"), store.layouts()[3].id);
        EXPECT_TRUE(folder.read(QStringLiteral("library.json")).contains("DISP-C"));
        EXPECT_TRUE(log.contains(QStringLiteral("store"), Log::Level::Notice, QStringLiteral("is taken again")));
    }
}

// Someone holding the lock (another copy that hangs, a backup tool) never holds the program up:
// every change of every store stays in memory and reaches the file the moment the lock frees,
// once the wait is over (without it), or when the store goes as the program quits, in whatever
// order these come; a lock that frees within the wait is not worth a line in the log.
TEST(TwoCopies, AHeldLockDelaysTheWriteButNeverTheProgramAndLosesNothing)
{
    // Each store, its lock held past the wait, goes on without it and says so once.
    TestMessages::expect(QStringLiteral("store"), QStringLiteral("Library file: the lock"));
    TestMessages::expect(QStringLiteral("session"), QStringLiteral("Scenes file: the lock"));
    TestMessages::expect(QStringLiteral("app"), QStringLiteral("User defaults file: the lock"));
    struct Case
    {
        const char *name;
        const char *file;
        const char *logCategory;
        // Opens the store as the program does and gives what makes the change `name` (while the
        // store lives).
        std::function<std::pair<std::shared_ptr<QObject>, std::function<void(const QString &)>>(
            const QString &path, Scheduler &clock)>
            open;
        std::function<QStringList(const QString &path)> names;
    };
    const Case cases[] = {
        {"library", "library.json", "store",
            [](const QString &path, Scheduler &clock) {
                auto store = std::make_shared<LayoutStore>(path, clock);
                return std::make_pair(std::shared_ptr<QObject>(store), std::function<void(const QString &)>([store = store.get()](const QString &name) {
                    store->bind(name, store->layouts().first().id);
                }));
            },
            [](const QString &path) {
                QStringList names;
                for (const DisplayBinding &binding : LayoutStore(path).bindings())
                    names.append(binding.displayUUID);
                return names;
            }},
        {"scenes", "sessions.json", "session",
            [](const QString &path, Scheduler &clock) {
                auto store = std::make_shared<SessionStore>(path, clock);
                return std::make_pair(std::shared_ptr<QObject>(store), std::function<void(const QString &)>([store = store.get()](const QString &name) {
                    store->upsert(WindowSession{QUuid::createUuid(), name, QDateTime::currentDateTimeUtc(), {}, false});
                }));
            },
            [](const QString &path) {
                const SessionStore stored(path);
                QStringList names;
                for (const WindowSession &scene : stored.sessions())
                    names.append(scene.name);
                return names;
            }},
        {"settings", "com.orvaneapp.paneloom.json", "app",
            [](const QString &path, Scheduler &clock) {
                auto store = std::make_shared<UserDefaults>(path, clock);
                return std::make_pair(std::shared_ptr<QObject>(store),
                    std::function<void(const QString &)>([store = store.get()](const QString &name) { store->set(name, true); }));
            },
            [](const QString &path) { return UserDefaults(path).all().keys(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        FakeScheduler clock;
        const QString path = folder.file(QString::fromLatin1(c.file));
        const QString lockPath = path + QStringLiteral(".lock");
        const QString category = QString::fromLatin1(c.logCategory);
        auto [store, change] = c.open(path, clock);
        change(QStringLiteral("before"));
        const LogCursor log;
        const auto has = [&](const QStringList &wanted) {
            const QStringList names = c.names(path);
            return std::all_of(wanted.begin(), wanted.end(), [&](const QString &name) { return names.contains(name); });
        };

        // Freed within the wait: written then, and nothing said.
        auto holder = std::make_unique<FileLock>(lockPath, std::chrono::milliseconds(0));
        ASSERT_TRUE(holder->isHeld());
        change(QStringLiteral("A"));
        change(QStringLiteral("B"));
        clock.advance(StoreFile::lockRetry * 4);
        EXPECT_FALSE(has({QStringLiteral("A")})) << "written while someone held the lock";
        holder.reset();
        clock.advance(StoreFile::lockRetry);
        EXPECT_TRUE(has({QStringLiteral("A"), QStringLiteral("B")})) << c.names(path).join(u' ').toStdString();
        EXPECT_TRUE(log.messages(category, Log::Level::Error).isEmpty())
            << log.messages(category, Log::Level::Error).join(u'\n').toStdString();

        // Held past the wait: written without it, said once.
        holder = std::make_unique<FileLock>(lockPath, std::chrono::milliseconds(0));
        change(QStringLiteral("C"));
        clock.advance(StoreFile::lockWait);
        EXPECT_TRUE(has({QStringLiteral("C")}));
        EXPECT_EQ(log.messages(category, Log::Level::Error).size(), 1);

        // Still held as the program quits, before the wait is over: written as the store goes.
        change(QStringLiteral("D"));
        clock.advance(StoreFile::lockWait - StoreFile::lockRetry * 2);
        store.reset();
        EXPECT_TRUE(has({QStringLiteral("before"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
            QStringLiteral("D")}))
            << c.names(path).join(u' ').toStdString();
        EXPECT_TRUE(folder.setAside(QString::fromLatin1(c.file)).isEmpty());
    }
}
