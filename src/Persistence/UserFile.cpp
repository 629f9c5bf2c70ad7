#include "Persistence/UserFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UserFile {

namespace {

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ReadResult unreadable(QString error)
{
    ReadResult result;
    result.status = ReadResult::Status::Unreadable;
    result.error = std::move(error);
    return result;
}

Stamp stampOf(const struct stat &info)
{
    return Stamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
        qint64(info.st_mtim.tv_nsec)};
}

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("larger than %1 bytes").arg(maxBytes);
}

} // namespace

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

std::optional<Stamp> stamp(const QString &path)
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return stampOf(info);
}

ReadResult read(const QString &path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    { };
    if (::stat(name.constData(), &info) != 0) {
        const int error = errno;
        struct stat link
        { };
        if (error == ENOENT && ::lstat(name.constData(), &link) != 0)
            return {};
        return unreadable(errorText(error));
    }
    // Checked before opening: opening a FIFO blocks and opening a device may do something.
    if (!S_ISREG(info.st_mode))
        return unreadable(kindOf(info.st_mode));
    if (info.st_size > maxBytes)
        return unreadable(tooLarge(maxBytes));

    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return unreadable(errorText(errno));
    // The name may have been replaced between stat() and open().
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const QString error = S_ISREG(info.st_mode) ? errorText(errno) : kindOf(info.st_mode);
        ::close(fd);
        return unreadable(error);
    }

    ReadResult result;
    result.status = ReadResult::Status::Read;
    result.stamp = stampOf(info);
    QByteArray &bytes = result.bytes;
    bytes.resize(qsizetype(qMin<qint64>(qMax<qint64>(info.st_size, 0), maxBytes)) + 1);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                break;
            bytes.resize(qsizetype(qMin<qint64>(qint64(used) * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return unreadable(errorText(error));
        }
        if (n == 0)
            break;
        used += n;
    }
    ::close(fd);
    // A file that grew while it was read.
    if (used > maxBytes)
        return unreadable(tooLarge(maxBytes));
    bytes.truncate(used);
    return result;
}

} // namespace UserFile
