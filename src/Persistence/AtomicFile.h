#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include <sys/types.h>

// Replacing a user file in one step: the bytes go to a new temporary file beside it
// ("<name>.tmp-XXXXXX"), which replaces the file only after every write, the flush to disk and the
// close succeeded. On any failure the temporary is removed and the old file stays byte for byte
// (a full disk must never turn a good file into an empty one).
namespace AtomicFile {

// The system calls a write goes through, so tests can make any one of them fail.
struct Steps
{
    std::function<int(const char *path, mode_t mode)> create; // a new file only; returns the descriptor
    std::function<ssize_t(int fd, const char *data, size_t size)> write;
    std::function<int(int fd)> flush;
    std::function<int(int fd)> close;
    std::function<int(const char *from, const char *to)> rename;

    static const Steps &system();
};

// Creates the folder when missing and replaces `path` with `bytes`. When `path` is a symbolic
// link, its target is replaced, so a link the user made stays a link. Returns the error's
// description, or nothing on success.
std::optional<QString> write(
    const QString &path, const QByteArray &bytes, mode_t mode = 0600, const Steps &steps = Steps::system());

// As write(), for a file whose place the user chose (an export): it keeps the mode of the file
// it replaces, and a new file gets the mode the user's umask gives new files, so a private
// folder's file stays private.
std::optional<QString> writeKeepingMode(
    const QString &path, const QByteArray &bytes, const Steps &steps = Steps::system());

// How long a temporary stands untouched before it counts as left behind. A write in progress
// (another copy of the program saving without the lock, a reader opening the store meanwhile)
// touches its temporary within moments of making it and renames it soon after.
inline constexpr std::chrono::seconds staleAfter{60};

// Removes the temporaries of `path` that an interrupted write left behind (killed between
// writing and renaming). Only regular files of the current user named "<name>.tmp-XXXXXX", last
// changed `untouchedFor` or longer ago, are touched. Returns their paths.
QStringList removeStaleTemporaries(const QString &path, std::chrono::seconds untouchedFor = staleAfter);

} // namespace AtomicFile
