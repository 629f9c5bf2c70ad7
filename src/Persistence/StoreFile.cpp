#include "Persistence/StoreFile.h"

#include "Persistence/AtomicFile.h"
#include "Persistence/FileLock.h"
#include "Persistence/JsonDuplicateKeys.h"
#include "Persistence/JsonMerge.h"
#include "Persistence/UserFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Moves whatever is at `from` (a file, a folder, a pipe, a dangling or looping link: the name
// itself, never what it points to) to `to`, never replacing anything already there, so an
// earlier copy is never lost.
bool moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: check first, which is enough for a folder only we write.
    struct stat existing
    { };
    return ::lstat(target.constData(), &existing) != 0 && errno == ENOENT
        && ::rename(source.constData(), target.constData()) == 0;
}

} // namespace

StoreFile::StoreFile(QString path, const Log::Logger &log, Texts texts, Scheduler *scheduler)
    : m_path(std::move(path))
    , m_log(log)
    , m_texts(std::move(texts))
    , m_ownScheduler(scheduler ? nullptr : std::make_unique<QtScheduler>())
    , m_scheduler(scheduler ? *scheduler : *m_ownScheduler)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    for (const QString &stale : AtomicFile::removeStaleTemporaries(m_path))
        m_log.notice(QStringLiteral("Removed %1, left behind by an interrupted save").arg(stale));
}

StoreFile::~StoreFile()
{
    // The store that would be told is going too.
    onSaveFailed = nullptr;
    flush();
}

StoreFile::Loading::Loading(StoreFile &file)
    : m_file(file)
{
    ++m_file.m_loading;
}

StoreFile::Loading::~Loading()
{
    if (--m_file.m_loading > 0 || !m_file.m_savedWhileLoading)
        return;
    const auto [document, encodeError] = *std::exchange(m_file.m_savedWhileLoading, std::nullopt);
    m_file.save(document, encodeError);
}

QByteArray StoreFile::encoded(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact);
}

QString StoreFile::asideName() const
{
    return m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString StoreFile::lockPath() const
{
    return m_path + QStringLiteral(".lock");
}

void StoreFile::lockMissing(const QString &why)
{
    // One line while it lasts: a folder that refuses the lock file refuses it at every save.
    if (m_lockFailing)
        return;
    m_lockFailing = true;
    m_log.error(QStringLiteral("%1: the lock %2 was not taken (%3); going on without it")
                    .arg(m_texts.what, lockPath(), why));
}

void StoreFile::lockTaken()
{
    if (!m_lockFailing)
        return;
    m_lockFailing = false;
    m_log.notice(QStringLiteral("%1: the lock %2 is taken again").arg(m_texts.what, lockPath()));
}

QString StoreFile::heldTooLong()
{
    return QStringLiteral("another copy of the program held it for over %1 ms").arg(lockWait.count());
}

StoreFile::Reading StoreFile::reading(const QString &path)
{
    Reading result;
    result.file = UserFile::read(path, maxBytes);
    if (result.file.status != UserFile::ReadResult::Status::Read)
        return result;
    QJsonParseError parseError{};
    result.document = QJsonDocument::fromJson(result.file.bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        result.parseError
            = QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
    else
        result.duplicateKey = JsonDuplicateKeys::find(result.file.bytes);
    // The document holds all that is needed from here on.
    result.file.bytes = QByteArray();
    return result;
}

std::optional<QJsonDocument> StoreFile::adopt(const Reading &reading)
{
    const UserFile::ReadResult &file = reading.file;
    if (file.status == UserFile::ReadResult::Status::Missing) {
        // The store starts from nothing: what another copy writes before this one first saves is
        // joined, not written over.
        remember(QJsonDocument(), QJsonDocument(), std::nullopt);
        return std::nullopt;
    }
    if (file.status == UserFile::ReadResult::Status::Unreadable) {
        reject(file.error);
        return std::nullopt;
    }
    if (!reading.parseError.isEmpty()) {
        reject(reading.parseError);
        return std::nullopt;
    }
    if (reading.duplicateKey)
        keepOriginal(
            QStringLiteral("it names %1 more than once and only the last one is used").arg(*reading.duplicateKey));
    // Stamped from the descriptor the bytes came from: a file another copy put in its place
    // since is seen as changed at the next save, and joined.
    remember(reading.document, reading.document, file.stamp);
    return reading.document;
}

void StoreFile::remember(const QJsonDocument &ours, const QJsonDocument &inFile, std::optional<UserFile::Stamp> stamp)
{
    // The documents remembered so far are let go on a worker: taking apart the tree of a large
    // file (25 MB of layouts) takes tens of milliseconds, which the window would wait. (After the
    // application, with its pool, has gone, here.)
    auto previous = std::make_shared<std::pair<std::optional<QJsonDocument>, std::optional<QJsonDocument>>>(
        std::exchange(m_ours, std::nullopt), std::exchange(m_inFile, std::nullopt));
    if (QThreadPool *pool = QThreadPool::globalInstance())
        pool->start([previous = std::move(previous)]() mutable { previous.reset(); });
    m_ours = ours;
    m_inFile = inFile;
    m_inFileIsOurs = true;
    m_stamp = stamp;
}

std::optional<QJsonDocument> StoreFile::withOthersChanges(const QJsonDocument &ours)
{
    const std::optional<UserFile::Stamp> now = UserFile::stamp(m_path);
    const bool writtenElsewhere = now && now != m_stamp;
    if (writtenElsewhere) {
        const UserFile::ReadResult file = UserFile::read(m_path);
        QJsonParseError parseError{};
        const QJsonDocument theirs = file.status == UserFile::ReadResult::Status::Read
            ? QJsonDocument::fromJson(file.bytes, &parseError)
            : QJsonDocument();
        m_stamp = file.stamp ? file.stamp : now;
        m_inFile.reset();
        m_inFileIsOurs = false;
        if (file.status == UserFile::ReadResult::Status::Unreadable)
            reject(file.error);
        else if (file.status == UserFile::ReadResult::Status::Read && theirs.isNull())
            reject(QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
        else
            m_inFile = theirs;
    }
    // Nobody else wrote since this store did: nothing to join, and nothing to read or compare.
    if (!m_ours || !m_inFile || m_inFileIsOurs || *m_inFile == *m_ours)
        return std::nullopt;
    const auto value = [](const QJsonDocument &document) {
        if (document.isNull())
            return QJsonValue(QJsonValue::Undefined);
        return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    };
    const QJsonValue merged = JsonMerge::threeWay(value(*m_ours), value(ours), value(*m_inFile));
    const QJsonDocument document
        = merged.isArray() ? QJsonDocument(merged.toArray()) : QJsonDocument(merged.toObject());
    if (writtenElsewhere && document != ours)
        m_log.notice(QStringLiteral("%1 %2 was changed by another copy of the program; its changes are kept")
                         .arg(m_texts.what, m_path));
    return document;
}

void StoreFile::reject(const QString &error)
{
    const QString aside = asideName();
    if (!moveWithoutReplacing(m_path, aside)) {
        m_writable = false;
        m_log.error(QStringLiteral("%1 %2 could not be read (%3) nor moved aside; %4")
                        .arg(m_texts.what, m_path, error, m_texts.goingOnLeftInPlace));
        return;
    }
    m_originalKept = true;
    m_log.error(QStringLiteral("%1 %2 could not be read (%3); kept as %4, %5")
                    .arg(m_texts.what, m_path, error, aside, m_texts.goingOnKeptAside));
}

void StoreFile::keepOriginal(const QString &why)
{
    if (m_originalKept || !m_writable)
        return;
    const QString aside = asideName();
    // A hard link costs no space, which matters on a disk that is nearly full.
    const bool kept = ::link(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) == 0
        || QFile::copy(m_path, aside);
    if (!kept) {
        m_writable = false;
        m_log.error(
            QStringLiteral("%1 %2 is used only in part (%3) and no copy of it could be kept; not saving over it")
                .arg(m_texts.what, m_path, why));
        return;
    }
    m_originalKept = true;
    m_log.error(QStringLiteral("%1 %2 is used only in part (%3); the original is kept as %4")
                    .arg(m_texts.what, m_path, why, aside));
}

bool StoreFile::save(const std::optional<QJsonDocument> &document, const QString &encodeError)
{
    if (m_loading > 0) {
        // Each save of the load holds the whole document, so the last one is all that is written.
        m_savedWhileLoading.emplace(document, encodeError);
        return true;
    }
    if (!document) {
        saveFailed(encodeError);
        return false;
    }
    return save(*document, QByteArray());
}

bool StoreFile::save(const QJsonDocument &document, QByteArray bytes)
{
    if (m_loading > 0)
        return save(std::optional<QJsonDocument>(document));
    const bool wasWaiting = m_waiting.has_value();
    m_waiting = document;
    m_waitingBytes = std::move(bytes);
    // From finding what the other copy wrote to remembering what this one wrote, the other
    // copy must not write: its change would be neither joined nor noticed later. The lock is
    // only tried: a program that waited for it would not answer meanwhile.
    auto lock = std::make_unique<FileLock>(lockPath(), std::chrono::milliseconds(0));
    if (lock->isHeld()) {
        lockTaken();
        return write(lock);
    }
    if (!lock->isBusy()) {
        lockMissing(lock->error());
        return write(nullptr);
    }
    if (!wasWaiting)
        m_busySince = m_scheduler.monotonicNow();
    else if (gaveUpWaiting()) {
        lockMissing(heldTooLong());
        return write(nullptr);
    }
    if (!m_retry)
        m_retry = m_scheduler.after(lockRetry, [this] {
            m_retry.reset();
            retry();
        });
    return true;
}

bool StoreFile::gaveUpWaiting() const
{
    return m_scheduler.monotonicNow() - m_busySince >= lockWait;
}

void StoreFile::retry()
{
    if (!m_waiting)
        return;
    auto lock = std::make_unique<FileLock>(lockPath(), std::chrono::milliseconds(0));
    if (lock->isHeld()) {
        lockTaken();
        write(lock);
    } else if (!lock->isBusy()) {
        lockMissing(lock->error());
        write(nullptr);
    } else if (gaveUpWaiting()) {
        lockMissing(heldTooLong());
        write(nullptr);
    } else {
        m_retry = m_scheduler.after(lockRetry, [this] {
            m_retry.reset();
            retry();
        });
    }
}

void StoreFile::flush()
{
    if (m_retry) {
        m_scheduler.cancel(*m_retry);
        m_retry.reset();
    }
    if (!m_waiting)
        return;
    // Quitting: nothing is left to answer, so what is left of the wait is spent here.
    const auto left = std::max(Scheduler::Duration(0), lockWait - (m_scheduler.monotonicNow() - m_busySince));
    auto lock = std::make_unique<FileLock>(lockPath(), std::min(left, Scheduler::Duration(lockWait)));
    if (lock->isHeld()) {
        lockTaken();
        write(lock);
        return;
    }
    lockMissing(lock->isBusy() ? heldTooLong() : lock->error());
    write(nullptr);
}

bool StoreFile::write(const std::unique_ptr<FileLock> &lock)
{
    Q_UNUSED(lock); // held until the file and what is remembered of it agree
    if (m_retry) {
        m_scheduler.cancel(*m_retry);
        m_retry.reset();
    }
    const QJsonDocument ours = *std::exchange(m_waiting, std::nullopt);
    QByteArray ourBytes = std::exchange(m_waitingBytes, QByteArray());
    const std::optional<QJsonDocument> joined = withOthersChanges(ours);
    if (!m_writable) {
        saveFailed(QStringLiteral("the file could not be read at start-up nor kept aside, so it is not overwritten"));
        return false;
    }
    const QByteArray written = joined ? encoded(*joined) : ourBytes.isEmpty() ? encoded(ours) : std::move(ourBytes);
    if (!fits(written.size())) {
        saveFailed(QStringLiteral("%1 bytes are more than the %2 the file may hold, so it keeps its last content")
                       .arg(written.size())
                       .arg(maxBytes));
        return false;
    }
    if (const std::optional<QString> error = AtomicFile::write(m_path, written)) {
        saveFailed(*error);
        return false;
    }
    remember(ours, joined.value_or(ours), UserFile::stamp(m_path));
    m_inFileIsOurs = !joined;
    if (m_failing) {
        m_failing = false;
        m_log.notice(QStringLiteral("%1: saved again after earlier failures").arg(m_texts.what));
    }
    return true;
}

void StoreFile::saveFailed(const QString &error)
{
    // A full disk fails every save; one line says it, the next success says it is over. The
    // user is told of each one: each is a change that is not on the disk.
    if (!m_failing) {
        m_failing = true;
        m_log.error(QStringLiteral("%1: %2").arg(m_texts.saveFailed, error));
    }
    if (onSaveFailed)
        onSaveFailed(error);
}
