#include "Logging/LogStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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
