#include "Persistence/StoreFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace StoreFile {

ReadResult read(const QString &path)
{
    ReadResult result;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = ReadResult::Status::Unreadable;
        result.error = file.errorString();
        return result;
    }
    result.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.status = ReadResult::Status::Unreadable;
        result.error = file.errorString();
        result.bytes.clear();
        return result;
    }
    result.status = ReadResult::Status::Read;
    return result;
}

QString moveAside(const QString &path)
{
    const QString aside = path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // rename() refuses to replace an existing file, so an earlier copy is never lost.
    return QFile::rename(path, aside) ? aside : QString();
}

void prepareFolder(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

std::optional<QString> write(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

bool setAside(const QString &path, const QString &error, const Log::Logger &log, const UnreadableFile &texts)
{
    const QString aside = moveAside(path);
    if (aside.isEmpty()) {
        log.error(QStringLiteral("%1 %2 could not be read (%3) nor moved aside; %4")
                      .arg(texts.what, path, error, texts.goingOnLeftInPlace));
        return false;
    }
    log.error(QStringLiteral("%1 %2 could not be read (%3); kept as %4, %5")
                  .arg(texts.what, path, error, aside, texts.goingOnKeptAside));
    return true;
}

} // namespace StoreFile
