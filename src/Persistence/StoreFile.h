#pragma once

#include "Logging/Log.h"
#include "Persistence/FileLock.h"
#include "Persistence/UserFile.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <chrono>

#include <memory>
#include <optional>

// The JSON file behind a store (library, scenes, user defaults): read once at start-up, rewritten
// whole and atomically on every save. Whatever the user made is never overwritten: a file that
// cannot be read or decoded is set aside ("<file>.unreadable-<yyyyMMdd-HHmmss>") before the store
// writes its own, a file the store used only in part is copied there first, and if neither is
// possible the store stops saving. A failing save is logged once until a save succeeds again.
//
// Another copy of the program (on another display, with the same home folder) may write the file
// too. A save that finds the file changed since this store last read or wrote it joins both
// sets of changes (JsonMerge) instead of writing over the other's. Finding, joining and writing
// happen under a lock on a file beside the store ("<file>.lock", FileLock), so the other copy
// cannot write in between; a lock not taken within `lockWait` (the other copy hangs, or the
// folder refuses the lock file) is logged and the save goes on without it, as it would with no
// other copy.
class StoreFile
{
public:
    // Long enough for the other copy to write a large file, short enough that a copy that hangs
    // holding the lock stalls a save only briefly.
    static constexpr std::chrono::milliseconds lockWait{3000};

    // The most a store file may hold. One bound for reading and for writing, so a file the
    // program writes is always one it reads back at the next start; whatever adds to a store in
    // bulk (an import) checks its result against it too.
    static constexpr qint64 maxBytes = UserFile::defaultMaxBytes;
    static constexpr bool fits(qint64 size) { return size <= maxBytes; }

    struct Texts
    {
        QString what; // "Library file"
        QString goingOnKeptAside; // how the store goes on once the file is set aside
        QString goingOnLeftInPlace; // ... and when it could not be moved
        QString saveFailed; // "LayoutStore save failed"
    };

    // Creates the file's folder when missing (errors are left to the first save) and removes the
    // temporaries an interrupted save left behind.
    StoreFile(QString path, const Log::Logger &log, Texts texts);

    const QString &path() const { return m_path; }
    // False once an unusable file could not be kept aside: the store then saves nothing.
    bool writable() const { return m_writable; }

    // The file's JSON document (an object or an array). Nothing when there is no file, or when it
    // could not be read or parsed: then it has been set aside and logged.
    std::optional<QJsonDocument> read();
    // The document does not decode into the store's records: sets the file aside and logs `error`.
    void reject(const QString &error);
    // The store is about to replace a file it could use only in part (`why`): keeps a copy of the
    // original first, once.
    void keepOriginal(const QString &why);

    // Writes `bytes` (a JSON document, joined with what another writer saved meanwhile), or
    // reports `encodeError` when encoding failed (no bytes). Bytes that do not fit are not written:
    // the file keeps its last content, which still reads. Returns whether the file now holds them.
    bool save(const std::optional<QByteArray> &bytes, const QString &encodeError = {});

private:
    // Which file is at the path, and whether it was written since.
    struct Stamp
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modifiedSeconds = 0;
        qint64 modifiedNanoseconds = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    std::optional<Stamp> stamp() const;
    // `ours` joined with the changes another writer made to the file since this store last saw
    // it; nothing when there are none. A file the other writer left unreadable is set aside.
    std::optional<QJsonDocument> withOthersChanges(const QJsonDocument &ours);
    void remember(const QJsonDocument &ours, const QJsonDocument &inFile);

    QString asideName() const;
    void saveFailed(const QString &error);
    // Takes the lock beside the file; without it (logged) the caller goes on unlocked.
    std::unique_ptr<FileLock> lock();

    QString m_path;
    const Log::Logger &m_log;
    Texts m_texts;
    bool m_writable = true;
    bool m_originalKept = false;
    bool m_failing = false;
    bool m_lockFailing = false;
    // What this store's own data was at the last read or save, and the file as it was then (null
    // documents: there was no file).
    std::optional<QJsonDocument> m_ours;
    std::optional<QJsonDocument> m_inFile;
    std::optional<Stamp> m_stamp;
};
