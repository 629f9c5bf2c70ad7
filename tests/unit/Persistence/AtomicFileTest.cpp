/*
 * Checks that a write either replaces the whole file or leaves the old one alone, and that the
 * clean-up of leftover temporaries spares other files. The work of a write is split into steps
 * held in AtomicFile::Steps as replaceable functions, so the failure test can break one at a time
 * while the rest act on a real folder. The other tests use the default steps and look at contents,
 * modes and names on disk.
 */
#include "Persistence/AtomicFile.h"

#include "StoreTestSupport.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

// A failure at any step leaves the old file exactly as it was and no temporary behind; that
// the flush is checked at all is what keeps a full disk from emptying the file.
TEST(AtomicFile, AFailureAtAnyStepKeepsTheOriginalByteForByte)
{
    const QByteArray original = "{\"layouts\": [\"the user's work\"]}\n";
    const QByteArray replacement(100000, 'x');
    struct Case
    {
        const char *step;
        // Changes one step in a working set, so what comes before the broken step really happens
        // on disk and there is something to clean up.
        std::function<void(AtomicFile::Steps &)> breakIt;
        const char *message;
    };
    // Fails the way a system call does, with errno set and -1 returned.
    const auto failWith = [](int error) {
        errno = error;
        return -1;
    };
    const Case cases[] = {
        {"create", [&](AtomicFile::Steps &s) { s.create = [&](const char *, mode_t) { return failWith(ENOSPC); }; },
            "cannot create a temporary file"},
        {"first write",
            [&](AtomicFile::Steps &s) {
                s.write = [&](int, const char *, size_t) { return ssize_t(failWith(ENOSPC)); };
            },
            "cannot write"},
        {"a write after a partial one",
            [&](AtomicFile::Steps &s) {
                // The first call really writes half of what it is offered, so the writer has to
                // come back for the rest, and that second call fails. By then the temporary holds
                // real bytes. The counter lives inside the lambda, which is why it is mutable.
                s.write = [&, calls = 0](int fd, const char *data, size_t size) mutable -> ssize_t {
                    if (calls++ == 0)
                        return ::write(fd, data, size / 2);
                    return failWith(ENOSPC);
                };
            },
            "cannot write"},
        {"a write that writes nothing",
            [&](AtomicFile::Steps &s) { s.write = [](int, const char *, size_t) { return ssize_t(0); }; },
            "cannot write"},
        {"flush", [&](AtomicFile::Steps &s) { s.flush = [&](int) { return failWith(ENOSPC); }; }, "cannot flush"},
        {"close",
            [&](AtomicFile::Steps &s) {
                // The descriptor is really closed before the failure is reported; otherwise the
                // test would leak it.
                s.close = [&](int fd) {
                    ::close(fd);
                    return failWith(EIO);
                };
            },
            "cannot close"},
        {"rename",
            [&](AtomicFile::Steps &s) { s.rename = [&](const char *, const char *) { return failWith(EXDEV); }; },
            "cannot move into place"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.json"));
        TestFiles::write(path, original);
        // A new set for each case, so that exactly one step is broken at a time.
        AtomicFile::Steps steps = AtomicFile::Steps::system();
        c.breakIt(steps);

        const std::optional<QString> error = AtomicFile::write(path, replacement, 0600, steps);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QLatin1String(c.message))) << error->toStdString();
        EXPECT_EQ(TestFiles::read(path), original);
        // Hidden files are listed too, so a temporary whose name starts with a dot would also
        // show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("library.json")});
    }
}

TEST(AtomicFile, WritesWholeFilesWithTheGivenModeAndThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new/folder/library.json"));
    // The result is an optional error, so an empty one means success. The folders "new" and
    // "new/folder" don't exist yet, and the write has to make them.
    ASSERT_FALSE(AtomicFile::write(path, "first"));
    EXPECT_EQ(TestFiles::read(path), "first");
    EXPECT_EQ(fileMode(path), 0600);
    // The mode applies to a file that is already there as well: it goes from 0600 to 0644.
    ASSERT_FALSE(AtomicFile::write(path, "second", 0644));
    EXPECT_EQ(TestFiles::read(path), "second");
    EXPECT_EQ(fileMode(path), 0644);

    // A link the user made (dotfiles kept elsewhere) stays a link; its target gets the bytes.
    const QString link = dir.filePath(QStringLiteral("linked.json"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_FALSE(AtomicFile::write(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestFiles::read(path), "through the link");
}

// Only our own temporaries that stood untouched for a while go: one written a moment ago belongs
// to a save in progress (another copy of the program, or this one while a reader opens the store).
TEST(AtomicFile, OnlyOurOwnStaleTemporariesAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("library.json"));
    const QStringList stale = {QStringLiteral("library.json.tmp-Ab3dE9"), QStringLiteral("library.json.tmp-000000")};
    // A temporary's name ends in six characters after ".tmp-": "short" has five and "Ab3dE9x"
    // seven, so both stay. The sessions.json one has a fitting tail but belongs to another file.
    const QStringList kept = {QStringLiteral("library.json"), QStringLiteral("library.json.backup"),
        QStringLiteral("library.json.tmp-short"), QStringLiteral("library.json.tmp-Ab3dE9x"),
        QStringLiteral("library.json.unreadable-20250101-120000"), QStringLiteral("sessions.json.tmp-Ab3dE9")};
    const QStringList beingWritten = {QStringLiteral("library.json.tmp-Fr3shA"), QStringLiteral("library.json.tmp-Fr3shB")};
    const qint64 staleAge = AtomicFile::staleAfter.count() + 5;
    for (const QString &name : stale + kept + beingWritten)
        TestFiles::write(dir.filePath(name), "bytes");
    // The kept files are made just as old as the stale ones, so only their names can save them.
    for (const QString &name : stale + kept)
        ASSERT_NO_FATAL_FAILURE(TestFiles::age(dir.filePath(name), staleAge));
    // This one is 20 short of the limit and the other in the list is left as new, so here it is
    // age alone that protects a fitting name.
    ASSERT_NO_FATAL_FAILURE(TestFiles::age(dir.filePath(beingWritten.last()), AtomicFile::staleAfter.count() - 20));

    QStringList removed = AtomicFile::removeStaleTemporaries(path);
    // Both sides are sorted, so the order in which the folder is read doesn't matter.
    removed.sort();
    QStringList expected;
    for (const QString &name : stale)
        expected << dir.filePath(name);
    expected.sort();
    EXPECT_EQ(removed, expected);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList keptSorted = kept + beingWritten;
    keptSorted.sort();
    left.sort();
    EXPECT_EQ(left, keptSorted);
}
