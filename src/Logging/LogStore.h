#pragma once

#include "Logging/Log.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

#include <deque>
#include <optional>

struct LogEntry
{
    QDateTime date; // UTC
    QString subsystem;
    QString category;
    Log::Level level = Log::Level::Info;
    QString message;
    qint64 pid = 0;
};

// The store of this program's log entries. Entries of this process are kept in memory (the
// newest `memoryCapacity`) and appended to a file under $XDG_STATE_HOME/Paneloom/ as JSON lines,
// so the diagnostics export can read the last day of entries. The file is kept within
// `maxFileBytes` while the program runs: past it, it is cut back to its newest half. Safe to use
// from any thread.
class LogStore
{
public:
    static LogStore &shared();

    static constexpr qint64 defaultMaxFileBytes = 8 * 1024 * 1024;

    // A store writing to `filePath` (empty: memory only).
    explicit LogStore(QString filePath, std::size_t memoryCapacity = 20000, qint64 maxFileBytes = defaultMaxFileBytes);

    static QString defaultFilePath();

    void append(const QString &category, Log::Level level, const QString &message);

    // This process's entries at or after `since`, oldest first; at most the newest `limit`.
    QList<LogEntry> entries(const QDateTime &since, int limit) const;

    // Replaces the file the store appends to (tests point it at a temporary folder).
    void setFilePath(const QString &filePath);
    QString filePath() const;

private:
    void appendToFile(const LogEntry &entry);

    mutable QMutex m_mutex;
    QString m_filePath;
    std::size_t m_capacity;
    qint64 m_maxFileBytes;
    // The file's size as far as this store knows it (its own appends since it last looked).
    qint64 m_fileBytes = 0;
    std::deque<LogEntry> m_entries;
    bool m_fileFailed = false;
};
