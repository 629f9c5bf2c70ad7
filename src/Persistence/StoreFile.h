#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// File handling shared by the library and scenes stores: read once at start-up, set a file that
// cannot be used aside instead of overwriting it, and write the whole file atomically, readable
// by the owner only.
namespace StoreFile {

struct ReadResult
{
    enum class Status { Missing, Read, Unreadable };
    Status status = Status::Missing;
    QByteArray bytes;
    QString error; // why an existing file could not be read
};

ReadResult read(const QString &path);

// Renames `path` to "<path>.unreadable-<yyyyMMdd-HHmmss>" (local time). Returns the new path,
// or an empty string when the file could not be moved.
QString moveAside(const QString &path);

// Creates the folder when missing and replaces the file in one step (mode 0600). Returns the
// error's description, or nothing on success.
std::optional<QString> write(const QString &path, const QByteArray &bytes);

// Creates the file's folder and any missing parents; errors are left to the first write.
void prepareFolder(const QString &path);

} // namespace StoreFile
