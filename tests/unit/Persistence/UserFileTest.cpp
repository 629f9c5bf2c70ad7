/*
 * Puts one kind of thing at a path, reads it through UserFile::read with a cap of 64 bytes, and
 * compares the status, part of the error text and, when nothing was read, the absence of bytes.
 * Each table row carries the function that makes its file, so the loop does the same for a pipe, a
 * link, a folder or plain content. A last read of 200000 bytes names no cap and must return them
 * whole.
 */
#include "Persistence/UserFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

// Each of these hung start-up or read without end before: a read must refuse them at once.
TEST(UserFile, OnlyRegularFilesUpToTheCapAreRead)
{
    using Status = UserFile::ReadResult::Status;
    struct Case
    {
        const char *what;
        std::function<void(const QString &path)> make;
        Status status;
        // Looked for inside the message, so the wording around it may vary.
        const char *error;
    };
    const auto text = [](const QByteArray &bytes) {
        // Holds the bytes by value: the temporary passed to text() is gone when the loop calls
        // this.
        return [bytes](const QString &path) {
            // Closed by its destructor when the lambda returns, so the content is written out
            // before the read.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
    };
    // Only a path with nothing at it is Missing; a link to nothing exists itself, so it is
    // Unreadable. The cap is inclusive: 64 bytes are read, 65 are not.
    const Case cases[] = {
        {"nothing there", [](const QString &) {}, Status::Missing, ""},
        {"a regular file", text("{}"), Status::Read, ""},
        {"an empty file", text(""), Status::Read, ""},
        {"exactly at the cap", text(QByteArray(64, 'a')), Status::Read, ""},
        {"over the cap", text(QByteArray(65, 'a')), Status::Unreadable, "larger than 64 bytes"},
        {"a named pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
            Status::Unreadable, "named pipe"},
        {"a link to /dev/zero",
            [](const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
            Status::Unreadable, "device"},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }, Status::Unreadable, "folder"},
        {"a link to nothing",
            [](const QString &path) { ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path)); },
            Status::Unreadable, "No such file"},
        {"a link to itself", [](const QString &path) { ASSERT_TRUE(QFile::link(path, path)); }, Status::Unreadable,
            "symbolic links"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so the same file name is free again.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.json"));
        c.make(path);
        const UserFile::ReadResult result = UserFile::read(path, 64);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(result.error.contains(QLatin1String(c.error))) << result.error.toStdString();
        if (c.status != Status::Read) {
            EXPECT_TRUE(result.bytes.isEmpty());
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big"));
    text(QByteArray(200000, 'b'))(path);
    EXPECT_EQ(UserFile::read(path).bytes, QByteArray(200000, 'b'));
}
