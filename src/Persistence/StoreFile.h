#pragma once

#include "Logging/Log.h"
#include "Persistence/UserFile.h"
#include "Platform/Scheduler.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <chrono>
#include <functional>
#include <utility>

#include <memory>
#include <optional>

class FileLock;

// The JSON file behind a store (library, scenes, user defaults): read once at start-up, rewritten
// whole and atomically on every save, compactly (indented files are read all the same). Whatever
// the user made is never overwritten: a file that cannot be read or decoded is set aside
// ("<file>.unreadable-<yyyyMMdd-HHmmss>") before the store writes its own, a file the store used
// only in part is copied there first, and if neither is possible the store stops saving. Saves a
// store makes while it loads wait for the load to end (Loading), so no save of the load replaces
// the file before the load has decided what to keep of it. A failing save is logged once until a
// save succeeds again, and each one is reported to `onSaveFailed`.
//
// Another copy of the program (on another display, with the same home folder) may write the file
// too. A save that finds the file changed since this store last read or wrote it joins both
// sets of changes (JsonMerge) instead of writing over the other's. Finding, joining and writing
// happen under a lock on a file beside the store ("<file>.lock", FileLock), so the other copy
// cannot write in between. The lock is only ever tried, never waited for: a save that finds it
// held keeps the document and tries again on the scheduler's timer until it is free, or, after
// `lockWait` (the other copy hangs, a backup tool holds it), writes without it, logged; a lock
// that cannot be had at all (the folder refuses the lock file) is logged and the save goes on
// without it at once. Each save replaces the document still waiting, and the store going away
// (the program quitting) writes what waits. Reading takes no lock: files are only ever replaced
// whole, and the file read is stamped from its own descriptor.
class StoreFile
{
public:
    // Long enough for the other copy to write a large file, short enough that a copy that hangs
    // holding the lock delays a save only briefly.
    static constexpr std::chrono::milliseconds lockWait{3000};
    // How often a waiting save tries the lock again: a copy that saves holds it for milliseconds.
    static constexpr std::chrono::milliseconds lockRetry{25};

    // The most a store file may hold. One bound for reading and for writing, so a file the
    // program writes is always one it reads back at the next start; whatever adds to a store in
    // bulk (an import) checks its result against it too.
    static constexpr qint64 maxBytes = UserFile::defaultMaxBytes;
    static constexpr bool fits(qint64 size) { return size <= maxBytes; }
    // The bytes a store file holds for `document`: compact, so that a store holds what fits in
    // maxBytes without the indentation (which takes more room than the data in a large file).
    static QByteArray encoded(const QJsonDocument &document);

    struct Texts
    {
        QString what; // "Library file"
        QString goingOnKeptAside; // how the store goes on once the file is set aside
        QString goingOnLeftInPlace; // ... and when it could not be moved
        QString saveFailed; // "LayoutStore save failed"
    };

    // The file as read and parsed, made by reading() on any thread and taken in by adopt() on
    // the store's.
    struct Reading
    {
        UserFile::ReadResult file;
        QJsonDocument document;
        QString parseError; // not JSON (with the file read)
        std::optional<QString> duplicateKey;
    };

    // While one lives, the file's saves wait, and the last of them is made when it goes: a
    // store's load first decides all it keeps of the file it read (reject(), keepOriginal()),
    // and only then may a save of that load (a migration, the seeded defaults) replace it.
    class Loading
    {
    public:
        explicit Loading(StoreFile &file);
        ~Loading();
        Loading(const Loading &) = delete;
        Loading &operator=(const Loading &) = delete;

    private:
        StoreFile &m_file;
    };

    // Called with the reason each time a save does not reach the file (also while the log stays
    // quiet about a failure that goes on), so the user can be told at once; on the store's thread.
    std::function<void(const QString &why)> onSaveFailed;

    // Creates the file's folder when missing (errors are left to the first save) and removes the
    // temporaries an interrupted save left behind. A waiting save tries the lock again on
    // `scheduler`'s timers; without one, on Qt timers of the calling thread.
    StoreFile(QString path, const Log::Logger &log, Texts texts, Scheduler *scheduler = nullptr);
    // Writes the save still waiting for the lock, after what is left of `lockWait`.
    ~StoreFile();
    StoreFile(const StoreFile &) = delete;
    StoreFile &operator=(const StoreFile &) = delete;

    const QString &path() const { return m_path; }
    // False once an unusable file could not be kept aside: the store then saves nothing.
    bool writable() const { return m_writable; }

    // Reads and parses the file at `path`; touches nothing else, so it may run on a worker.
    static Reading reading(const QString &path);
    // The file's JSON document (an object or an array). Nothing when there is no file, or when it
    // could not be read or parsed: then it has been set aside and logged.
    std::optional<QJsonDocument> adopt(const Reading &reading);
    std::optional<QJsonDocument> read() { return adopt(reading(m_path)); }
    // The document does not decode into the store's records: sets the file aside and logs `error`.
    void reject(const QString &error);
    // The store is about to replace a file it could use only in part (`why`): keeps a copy of the
    // original first, once.
    void keepOriginal(const QString &why);

    // Writes `document` (joined with what another writer saved meanwhile), now or once the lock
    // is free, or once the load ends; or reports `encodeError` when encoding failed (no document).
    // A file that would not fit is not written: the file keeps its last content, which still
    // reads. Returns false when the document will not reach the file.
    bool save(const std::optional<QJsonDocument> &document, const QString &encodeError = {});
    // As above, with `bytes` the document's encoded() bytes, made elsewhere (a worker); they are
    // written as they are unless another writer's changes must be joined.
    bool save(const QJsonDocument &document, QByteArray bytes);
    // A save waits for the lock.
    bool isWaiting() const { return m_waiting.has_value(); }
    // Writes the waiting save now, waiting for the lock what is left of `lockWait` (the program
    // quits).
    void flush();

private:
    // `ours` joined with the changes another writer made to the file since this store last saw
    // it; nothing when there are none. A file the other writer left unreadable is set aside.
    std::optional<QJsonDocument> withOthersChanges(const QJsonDocument &ours);
    void remember(const QJsonDocument &ours, const QJsonDocument &inFile, std::optional<UserFile::Stamp> stamp);
    // Writes the waiting document; `lock` is held, or the save goes on without it.
    bool write(const std::unique_ptr<FileLock> &lock);
    // Tries the lock once more for the waiting document: writes it, or tries again later.
    void retry();
    bool gaveUpWaiting() const;
    QString lockPath() const;
    static QString heldTooLong();
    void lockMissing(const QString &why);
    void lockTaken();

    QString asideName() const;
    void saveFailed(const QString &error);

    QString m_path;
    const Log::Logger &m_log;
    Texts m_texts;
    std::unique_ptr<Scheduler> m_ownScheduler;
    Scheduler &m_scheduler;
    bool m_writable = true;
    bool m_originalKept = false;
    bool m_failing = false;
    bool m_lockFailing = false;
    // Loading guards alive, and the last save made under them.
    int m_loading = 0;
    std::optional<std::pair<std::optional<QJsonDocument>, QString>> m_savedWhileLoading;
    // What this store's own data was at the last read or save, and the file as it was then (null
    // documents: there was no file).
    std::optional<QJsonDocument> m_ours;
    std::optional<QJsonDocument> m_inFile;
    // The file held m_ours exactly then: the common case, which needs no comparison.
    bool m_inFileIsOurs = false;
    std::optional<UserFile::Stamp> m_stamp;
    // The document a save could not write yet, since when the lock has been held, and the timer
    // that tries it again.
    std::optional<QJsonDocument> m_waiting;
    QByteArray m_waitingBytes; // its bytes, when they came with it
    Scheduler::Duration m_busySince{0};
    std::optional<Scheduler::TimerId> m_retry;
};
