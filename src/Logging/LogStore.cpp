/*
 * Keeps log entries in a bounded memory queue and mirrors them as JSON lines in a file. Each
 * append holds the mutex while it queues the entry, drops the oldest ones past capacity and writes
 * the line, opening and closing the file each time. A running byte count decides when the file is
 * cut back. A failed open stops file output until a new path is set, while memory logging
 * continues; queries read the memory queue alone.
 */
#include "Logging/LogStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString stateHome()
{
    const QByteArray env = qgetenv("XDG_STATE_HOME");
    // A relative path is ignored, as the XDG base directory rules require, so the log's location
    // never depends on the working directory.
    if (!env.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(env)))
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

bool isRegularOrMissing(const QString &path)
{
    struct stat info
    { };
    // stat() follows symbolic links, so a link to a regular file passes. Errors other than a
    // missing file count as unsuitable.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode);
}

// Opens the log for appending like the stores open their files: only a regular file (created when
// missing), never blocking, so a pipe or a device at its path cannot stop the program in open().
// Returns the descriptor, or -1 with the reason in `error`.
int openForAppend(const QString &path, QString *error)
{
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat info
    { };
    // Checking the open descriptor rather than the path guarantees that the file examined is the
    // one written to. The fchmod() below also narrows a file that already existed, since the mode
    // given to open() applies only on creation.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("not a regular file");
        return -1;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    return fd;
}

// Continues after short writes: if 60 of 100 bytes go out, the next call sends 40 from offset 60.
// After a false result, part of the data may already be in the file.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Cuts the file back to its newest half once it passes `maxFileBytes`; answers its size after.
qint64 trimFile(const QString &path, qint64 maxFileBytes)
{
    if (!isRegularOrMissing(path))
        return 0;
    QFile file(path);
    if (file.size() <= maxFileBytes || !file.open(QIODevice::ReadOnly))
        return file.size();
    // With a limit of 1000 and a file of 1100 bytes, reading starts at offset 600. The rest of the
    // line found there is discarded, so at most 500 bytes remain and they begin at a line start.
    file.seek(file.size() - maxFileBytes / 2);
    file.readLine(); // drop the partial line
    const QByteArray rest = file.readAll();
    file.close();
    // QSaveFile writes a temporary file and renames it over the log on commit, so a failure
    // part-way leaves the old log intact.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(rest) == rest.size() && out.flush() && out.commit())
        return rest.size();
    return QFileInfo(path).size();
}
} // namespace

LogStore &LogStore::shared()
{
    static LogStore store(defaultFilePath());
    return store;
}

QString LogStore::defaultFilePath()
{
    return stateHome() + QStringLiteral("/Paneloom/log.jsonl");
}

LogStore::LogStore(QString filePath, std::size_t memoryCapacity, qint64 maxFileBytes)
    : m_capacity(memoryCapacity)
    , m_maxFileBytes(maxFileBytes)
{
    // Runs after the initialisers because trimming an existing file needs the size limit.
    setFilePath(std::move(filePath));
}

void LogStore::setFilePath(const QString &filePath)
{
    QMutexLocker lock(&m_mutex);
    m_filePath = filePath;
    m_fileFailed = false;
    // Takes the size of a file left by an earlier run, so the limit covers old and new lines
    // together.
    m_fileBytes = m_filePath.isEmpty() ? 0 : trimFile(m_filePath, m_maxFileBytes);
}

QString LogStore::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

void LogStore::append(const QString &category, Log::Level level, const QString &message)
{
    LogEntry entry{QDateTime::currentDateTimeUtc(), QString::fromLatin1(Log::subsystem), category, level, message,
        QCoreApplication::applicationPid()};
    QMutexLocker lock(&m_mutex);
    m_entries.push_back(entry);
    // The queue holds a copy, so the local entry stays valid for the file even when a capacity of
    // zero empties the queue at once.
    while (m_entries.size() > m_capacity)
        m_entries.pop_front();
    // Called with the mutex held, which appendToFile() relies on for the path, failure flag and
    // byte count; it must not lock again, as the mutex is not recursive.
    appendToFile(entry);
}

void LogStore::appendToFile(const LogEntry &entry)
{
    if (m_filePath.isEmpty() || m_fileFailed)
        return;
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QString error;
    const int fd = openForAppend(m_filePath, &error);
    if (fd < 0) {
        // Logging this through Log would recurse; say it once on stderr and keep logging in memory.
        m_fileFailed = true;
        std::fprintf(
            stderr, "paneloom: cannot write the log store %s: %s\n", qPrintable(m_filePath), qPrintable(error));
        return;
    }
    const QJsonObject object{
        {QStringLiteral("date"), entry.date.toString(Qt::ISODateWithMs)},
        {QStringLiteral("subsystem"), entry.subsystem},
        {QStringLiteral("category"), entry.category},
        {QStringLiteral("level"), Log::levelName(entry.level)},
        {QStringLiteral("message"), entry.message},
        {QStringLiteral("pid"), entry.pid},
    };
    // Compact JSON escapes line breaks inside messages, so one entry is exactly one line, which
    // trimFile() depends on when it drops a partial line.
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    if (writeAll(fd, line))
        m_fileBytes += line.size();
    ::close(fd);
    if (m_fileBytes > m_maxFileBytes)
        m_fileBytes = trimFile(m_filePath, m_maxFileBytes);
}

QList<LogEntry> LogStore::entries(const QDateTime &since, int limit) const
{
    QMutexLocker lock(&m_mutex);
    QList<LogEntry> result;
    // Walks from the newest entry back and prepends, restoring oldest-first order: with A, B, C, D
    // and a limit of 2 it yields C, D. A limit of zero or less gives an empty list.
    for (auto it = m_entries.rbegin(); it != m_entries.rend() && result.size() < limit; ++it) {
        if (it->date < since)
            break;
        result.prepend(*it);
    }
    return result;
}
