#pragma once

#include "Models/WindowSession.h"
#include "Persistence/DataFolder.h"
#include "Persistence/StoreFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <thread>

// The user's scenes, newest capture first, and the only writer of sessions.json. The file is
// read once, when the scenes are first asked for or changed, or when load() says so: a file of
// many thousands of scenes then costs nothing before the program shows its window (the shell
// has it read once the window is painted), and load() reads and decodes it on a worker thread,
// so the window keeps answering meanwhile. The list itself changes on the store's thread only;
// whatever asks for the scenes, changes them or saves before the worker is done waits for it,
// so no change is lost and nothing is written before the file has been read. Every change
// rewrites it whole (dates in UTC, whole seconds). Operations that change the list notify sessionsChanged every time; assigning a whole
// list notifies only when it differs. sessionDeleted follows the save of a deletion; its slots
// may call back into the store.
class SessionStore : public QObject
{
    Q_OBJECT
public:
    // Creates the file's folder when missing; the file is read later (above). A missing file
    // gives an empty list. A file that exists but cannot be read or decoded is renamed to
    // "<file>.unreadable-<yyyyMMdd-HHmmss>" and logged, and the list starts empty; if it cannot
    // be renamed, the store refuses to save over it.
    explicit SessionStore(QString filePath = DataFolder::sessionsFile(), QObject *parent = nullptr);
    // As above; a save that finds the file's lock held tries it again on `scheduler`'s timers
    // (StoreFile), which must outlive the store.
    SessionStore(QString filePath, Scheduler &scheduler, QObject *parent = nullptr);
    ~SessionStore() override;

    const QString &fileURL() const { return m_file.path(); }

    // Starts reading the file on a worker, if it was not read nor started yet, and returns at
    // once. The scenes are taken in on a later turn of the event loop (or by the first use that
    // waits for them); sessionsChanged follows when the file brought scenes.
    void load();
    // The file has been read and its scenes taken in.
    bool isLoaded() const { return m_read && !m_reader.joinable(); }

    const QList<WindowSession> &sessions() const
    {
        readOnce();
        return m_sessions;
    }
    // Replaces the list as given: no sorting, no saving.
    void setSessions(QList<WindowSession> sessions);

    // Replaces the first scene with the same id in place, or appends; then sorts newest first
    // (stable) and saves. Returns whether the save reaches the file (save()).
    bool upsert(WindowSession session);
    // Removes every scene with the id, saves and emits sessionDeleted, also when none had it.
    void deleteSession(QUuid id);
    // Nothing happens (no save) when no scene has the id.
    void rename(QUuid id, QString to);
    void setLaunchMissingApps(QUuid id, bool launchMissingApps);

    // Writes the whole list; a failure is logged and reported by saveFailed(), and the list in
    // memory stays, to be written by the next save. Returns false when the list will not reach
    // the file.
    bool save();

Q_SIGNALS:
    void sessionsChanged();
    // After deleteSession() saved, also when no scene had the id.
    void sessionDeleted(const QUuid &sessionID);
    // A save did not reach the file (`why`); also for a save that waited for the file's lock.
    void saveFailed(const QString &why);

private:
    // The file read and decoded, by a worker or not.
    struct Decoded
    {
        StoreFile::Reading reading;
        std::optional<QList<WindowSession>> sessions; // sorted newest first
        QString error; // why the document does not decode
    };
    static Decoded decode(const QString &path);

    SessionStore(QString filePath, Scheduler *scheduler, QObject *parent);
    // Reads the file the first time only, or waits for the worker reading it; whoever asks gets
    // the scenes, so nobody has seen the list before and nobody needs to be told.
    void readOnce() const;
    // Takes in what was read; returns whether it brought scenes.
    bool adopt(const Decoded &decoded) const;
    // The worker is done: its scenes are taken in, unless a use took them in already.
    void workerDone();
    void sortByCapturedAt();

    // Filled by the first read, which may come from a reader of the list.
    mutable QList<WindowSession> m_sessions;
    mutable StoreFile m_file;
    // The read has been done or started.
    mutable bool m_read = false;
    // The worker reading the file and what it leaves (touched by this thread only once joined).
    mutable std::thread m_reader;
    mutable std::shared_ptr<Decoded> m_decoded;
};
