#pragma once

#include "Logging/Log.h"

#include <QByteArray>
#include <QString>

#include <optional>

// File handling shared by the stores (library, scenes, user defaults): read once at start-up, set a file that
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

// What a store says when its file could not be read: the file's description ("Library file"),
// and how the store goes on, with the file kept aside or left in place.
struct UnreadableFile
{
    QString what;
    QString goingOnKeptAside;
    QString goingOnLeftInPlace;
};

// Moves a file that could not be read aside and logs why, at error level. Returns whether the
// store may write its file from now on: not when the file stayed in place, since it must never
// be overwritten.
bool setAside(const QString &path, const QString &error, const Log::Logger &log, const UnreadableFile &texts);

// Creates the folder when missing and replaces the file in one step (mode 0600). Returns the
// error's description, or nothing on success.
std::optional<QString> write(const QString &path, const QByteArray &bytes);

// Creates the file's folder and any missing parents; errors are left to the first write.
void prepareFolder(const QString &path);

} // namespace StoreFile
