#include "Persistence/StoreFile.h"

#include "Persistence/AtomicFile.h"
#include "Persistence/JsonDuplicateKeys.h"
#include "Persistence/JsonMerge.h"
#include "Persistence/UserFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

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

StoreFile::StoreFile(QString path, const Log::Logger &log, Texts texts)
    : m_path(std::move(path))
    , m_log(log)
    , m_texts(std::move(texts))
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    for (const QString &stale : AtomicFile::removeStaleTemporaries(m_path))
        m_log.notice(QStringLiteral("Removed %1, left behind by an interrupted save").arg(stale));
}

QString StoreFile::asideName() const
{
    return m_path + QStringLiteral(".unreadable-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

std::unique_ptr<FileLock> StoreFile::lock()
{
    const QString path = m_path + QStringLiteral(".lock");
    auto lock = std::make_unique<FileLock>(path, lockWait);
    if (lock->isHeld()) {
        if (m_lockFailing) {
            m_lockFailing = false;
            m_log.notice(QStringLiteral("%1: the lock %2 is taken again").arg(m_texts.what, path));
        }
        return lock;
    }
    // One line while it lasts: a folder that refuses the lock file refuses it at every save.
    if (!m_lockFailing) {
        m_lockFailing = true;
        m_log.error(QStringLiteral("%1: the lock %2 was not taken (%3); going on without it")
                        .arg(m_texts.what, path, lock->error()));
    }
    return nullptr;
}

std::optional<QJsonDocument> StoreFile::read()
{
    // What was read and the stamp it is remembered with must be the same file.
    const std::unique_ptr<FileLock> held = lock();
    const UserFile::ReadResult file = UserFile::read(m_path, maxBytes);
    if (file.status == UserFile::ReadResult::Status::Missing) {
        // The store starts from nothing: what another copy writes before this one first saves is
        // joined, not written over.
        remember(QJsonDocument(), QJsonDocument());
        return std::nullopt;
    }
    if (file.status == UserFile::ReadResult::Status::Unreadable) {
        reject(file.error);
        return std::nullopt;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        reject(QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
        return std::nullopt;
    }
    if (const std::optional<QString> duplicate = JsonDuplicateKeys::find(file.bytes))
        keepOriginal(QStringLiteral("it names %1 more than once and only the last one is used").arg(*duplicate));
    remember(document, document);
    return document;
}

std::optional<StoreFile::Stamp> StoreFile::stamp() const
{
    struct stat info
    { };
    if (::stat(QFile::encodeName(m_path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Stamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
        qint64(info.st_mtim.tv_nsec)};
}

void StoreFile::remember(const QJsonDocument &ours, const QJsonDocument &inFile)
{
    m_ours = ours;
    m_inFile = inFile;
    m_stamp = stamp();
}

std::optional<QJsonDocument> StoreFile::withOthersChanges(const QJsonDocument &ours)
{
    const std::optional<Stamp> now = stamp();
    const bool writtenElsewhere = now && now != m_stamp;
    if (writtenElsewhere) {
        const UserFile::ReadResult file = UserFile::read(m_path);
        QJsonParseError parseError{};
        const QJsonDocument theirs = file.status == UserFile::ReadResult::Status::Read
            ? QJsonDocument::fromJson(file.bytes, &parseError)
            : QJsonDocument();
        m_stamp = now;
        m_inFile.reset();
        if (file.status == UserFile::ReadResult::Status::Unreadable)
            reject(file.error);
        else if (file.status == UserFile::ReadResult::Status::Read && theirs.isNull())
            reject(QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
        else
            m_inFile = theirs;
    }
    if (!m_ours || !m_inFile || *m_inFile == *m_ours)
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

bool StoreFile::save(const std::optional<QByteArray> &bytes, const QString &encodeError)
{
    if (!bytes) {
        saveFailed(encodeError);
        return false;
    }
    const QJsonDocument ours = QJsonDocument::fromJson(*bytes);
    // From finding what the other copy wrote to remembering what this one wrote, the other
    // copy must not write: its change would be neither joined nor noticed later.
    const std::unique_ptr<FileLock> held = lock();
    const std::optional<QJsonDocument> joined = ours.isNull() ? std::nullopt : withOthersChanges(ours);
    if (!m_writable) {
        saveFailed(QStringLiteral("the file could not be read at start-up nor kept aside, so it is not overwritten"));
        return false;
    }
    // The stores write indented JSON.
    const QByteArray written = joined ? joined->toJson(QJsonDocument::Indented) : *bytes;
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
    if (!ours.isNull())
        remember(ours, joined.value_or(ours));
    if (m_failing) {
        m_failing = false;
        m_log.notice(QStringLiteral("%1: saved again after earlier failures").arg(m_texts.what));
    }
    return true;
}

void StoreFile::saveFailed(const QString &error)
{
    // A full disk fails every save; one line says it, the next success says it is over.
    if (m_failing)
        return;
    m_failing = true;
    m_log.error(QStringLiteral("%1: %2").arg(m_texts.saveFailed, error));
}
