#include "Logging/LogStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

TEST(LogStore, TheFileStaysWithinItsSizeWhileTheProgramRunsAndKeepsTheNewestEntries)
{
    QTemporaryDir state;
    const QString path = state.filePath(QStringLiteral("log.jsonl"));
    constexpr qint64 maxBytes = 16 * 1024;
    LogStore store(path, 100, maxBytes);

    qint64 largest = 0;
    for (int i = 0; i < 2000; ++i) {
        store.append(QStringLiteral("app"), Log::Level::Error, QStringLiteral("entry %1").arg(i));
        largest = std::max(largest, QFileInfo(path).size());
    }
    // At most one entry past the limit before the file is cut back.
    EXPECT_LE(largest, maxBytes + 512);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GT(lines.size(), 2);
    // Cut at a line boundary: every line is a whole entry, the newest is there.
    EXPECT_TRUE(lines.first().startsWith("{\"")) << lines.first().toStdString();
    EXPECT_TRUE(lines.at(lines.size() - 2).contains("entry 1999"));
    EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// Something other than a regular file at the log's path must neither block the program in open()
// nor take the entries: they stay in memory and the odd file is left as it was.
TEST(LogStore, SomethingOtherThanAFileAtItsPathNeitherBlocksNorTakesEntries)
{
    struct Case
    {
        const char *name;
        std::function<bool(const QString &path)> make;
    };
    const QList<Case> cases{
        {"a named pipe nobody reads",
            [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"a link to /dev/zero", [](const QString &path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
        {"a folder", [](const QString &path) { return QDir().mkpath(path); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir state;
        const QString path = state.filePath(QStringLiteral("log.jsonl"));
        ASSERT_TRUE(c.make(path));
        const QFileInfo before(path);

        LogStore store(path, 10, 1024);
        for (int i = 0; i < 3; ++i)
            store.append(QStringLiteral("app"), Log::Level::Error, QStringLiteral("entry %1").arg(i));

        const QList<LogEntry> kept = store.entries(QDateTime::currentDateTimeUtc().addSecs(-60), 10);
        ASSERT_EQ(kept.size(), 3);
        EXPECT_EQ(kept.last().message, QStringLiteral("entry 2"));
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_FALSE(after.isFile() && !after.isSymLink());
    }
}
