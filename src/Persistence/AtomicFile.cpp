/*
 * Replaces a file's contents so that readers find either the old bytes or the new ones under its
 * name. The bytes go to a randomly named temporary in the target's own folder, are flushed and
 * closed, and are then renamed over the target; a failed step removes the temporary and returns a
 * message, while success returns nothing. The system calls for this go through a Steps table that
 * callers can substitute. A separate clean-up deletes temporaries that an interrupted write left
 * behind.
 */
#include "Persistence/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

constexpr int suffixLength = 6;
// Distinct from any name a user would give a copy ("library.json.backup"), so the clean-up at
// start can tell our own temporaries apart.
const QLatin1String temporaryInfix(".tmp-");

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString randomSuffix()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    // The array's size counts the terminating zero: 63 - 1 = 62, so bounded() yields 0 to 61, each
    // a valid character.
    for (int i = 0; i < suffixLength; ++i)
        suffix += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return suffix;
}

// The file that is really replaced: the end of a chain of links, or `path` itself.
QString finalPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // Following the link means the file behind it is replaced and the link survives. The canonical
    // path is empty when the link leads nowhere; then the link's own path is used and the rename
    // replaces the link.
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? path : target;
}

} // namespace

const Steps &Steps::system()
{
    static const Steps steps{
        [](const char *path, mode_t mode) {
            // O_EXCL makes an existing name fail with EEXIST, which the retry loop in replace()
            // relies on to pick another suffix.
            return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        },
        [](int fd, const char *data, size_t size) { return ::write(fd, data, size); },
        [](int fd) { return ::fsync(fd); },
        [](int fd) { return ::close(fd); },
        [](const char *from, const char *to) { return ::rename(from, to); },
    };
    return steps;
}

namespace {

// Writes with exactly `mode`, or, without one, with the replaced file's mode or the umask's.
std::optional<QString> replace(
    const QString &path, const QByteArray &bytes, std::optional<mode_t> exactMode, const Steps &steps)
{
    const QString target = finalPath(path);
    std::optional<mode_t> mode = exactMode;
    struct stat existing
    { };
    // Only the permission bits are carried over: a regular file's 0100640 becomes 0640. If the
    // target does not exist, mode stays empty.
    if (!mode && ::stat(QFile::encodeName(target).constData(), &existing) == 0)
        mode = existing.st_mode & 0777;
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(target + temporaryInfix + randomSuffix());
        // Without a mode to keep, open() narrows 0666 by the umask as for any new file.
        fd = steps.create(temporary.constData(), mode.value_or(0666));
        // Only a name collision is worth another try; other errors would repeat with any suffix.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return QStringLiteral("cannot create a temporary file in %1: %2").arg(folder, errorText(errno));

    // Callers pass errno as an argument, so it is read before close() and unlink() can overwrite
    // it. The last argument is false once close() has been called, because the descriptor must not
    // be closed twice.
    const auto fail = [&](const QString &step, int error, bool open) -> std::optional<QString> {
        if (open)
            steps.close(fd);
        ::unlink(temporary.constData());
        return QStringLiteral("%1 %2: %3").arg(step, QFile::decodeName(temporary), errorText(error));
    };
    // The mode given to open() is narrowed by the umask; the file must have exactly `mode`.
    if (mode)
        ::fchmod(fd, *mode);
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    // One write may take only part of the data: of 10000 bytes it may accept 4096, leaving 5904
    // for the next round. A result of 0 is reported as EIO, so the loop cannot spin without
    // progress.
    while (left > 0) {
        const ssize_t n = steps.write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(QStringLiteral("cannot write"), n < 0 ? errno : EIO, true);
        data += n;
        left -= size_t(n);
    }
    // Flushing comes before the rename, so the name is not moved onto data that is still waiting
    // to reach the disk.
    if (steps.flush(fd) != 0)
        return fail(QStringLiteral("cannot flush"), errno, true);
    if (steps.close(fd) != 0)
        return fail(QStringLiteral("cannot close"), errno, false);
    if (steps.rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("cannot move into place"), errno, false);
    return std::nullopt;
}

} // namespace

std::optional<QString> write(const QString &path, const QByteArray &bytes, mode_t mode, const Steps &steps)
{
    return replace(path, bytes, mode, steps);
}

std::optional<QString> writeKeepingMode(const QString &path, const QByteArray &bytes, const Steps &steps)
{
    return replace(path, bytes, std::nullopt, steps);
}

QStringList removeStaleTemporaries(const QString &path, std::chrono::seconds untouchedFor)
{
    // With 3600 seconds, a temporary modified ten minutes ago is newer than this limit and stays,
    // as it may belong to a write still under way.
    const std::time_t before = std::time(nullptr) - std::time_t(untouchedFor.count());
    const QFileInfo info(finalPath(path));
    const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(info.fileName() + temporaryInfix)
            + QStringLiteral("[A-Za-z0-9]{%1}").arg(suffixLength)));
    QStringList removed;
    const QDir folder = info.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray encoded = QFile::encodeName(folder.filePath(name));
        struct stat entry
        { };
        // lstat() looks at the entry itself and not at a link's target. Entries that are not
        // regular files, belong to another user or are too recent are skipped.
        if (::lstat(encoded.constData(), &entry) != 0 || !S_ISREG(entry.st_mode) || entry.st_uid != ::getuid()
            || entry.st_mtim.tv_sec > before)
            continue;
        if (::unlink(encoded.constData()) == 0)
            removed.append(folder.filePath(name));
    }
    return removed;
}

} // namespace AtomicFile
