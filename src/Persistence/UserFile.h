#pragma once

#include <QByteArray>
#include <QString>

// Reading a file the user (or anyone who can write to their folders) may have replaced with
// something odd: only a regular file is read, never a FIFO, a device, a socket or a folder, and
// never more than a cap, so no start-up blocks in open() or reads /dev/zero forever. Symbolic
// links are followed, but their target must be a regular file too.
namespace UserFile {

// Far more than any library, scenes, settings or layout file holds; the stores' bound
// (StoreFile::maxBytes).
inline constexpr qint64 defaultMaxBytes = qint64(64) * 1024 * 1024;

struct ReadResult
{
    enum class Status { Missing, Read, Unreadable };
    Status status = Status::Missing;
    QByteArray bytes;
    QString error; // why an existing file could not be read
};

// Missing only when nothing at all is at `path` (a dangling link is Unreadable).
ReadResult read(const QString &path, qint64 maxBytes = defaultMaxBytes);

} // namespace UserFile
