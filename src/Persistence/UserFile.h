#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// Reading a file the user (or anyone who can write to their folders) may have replaced with
// something odd: only a regular file is read, never a FIFO, a device, a socket or a folder, and
// never more than a cap, so no start-up blocks in open() or reads /dev/zero forever. Symbolic
// links are followed, but their target must be a regular file too.
namespace UserFile {

// Far more than any library, scenes, settings or layout file holds; the stores' bound
// (StoreFile::maxBytes).
inline constexpr qint64 defaultMaxBytes = qint64(64) * 1024 * 1024;

// Which file is at a path and whether it was written since: a file replaced whole (renamed into
// place) is another inode, one rewritten in place has another size or time.
struct Stamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};

// The regular file at `path` (links followed) as it is now; nothing when there is none.
std::optional<Stamp> stamp(const QString &path);

struct ReadResult
{
    enum class Status { Missing, Read, Unreadable };
    Status status = Status::Missing;
    QByteArray bytes;
    QString error; // why an existing file could not be read
    // The very file the bytes came from (taken from the open descriptor), when they were read.
    std::optional<Stamp> stamp;
};

// What a file of `mode` that is no regular file is: "a folder", "a named pipe", "a device", "a
// socket", else "not a regular file".
QString kindOf(mode_t mode);

// Missing only when nothing at all is at `path` (a dangling link is Unreadable).
ReadResult read(const QString &path, qint64 maxBytes = defaultMaxBytes);

} // namespace UserFile
