#pragma once

#include "Logging/LogStore.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <optional>

// The log entries written after the cursor was made, read from the program's shared log store.
//
//     const LogCursor log;
//     store.save();
//     EXPECT_EQ(log.messages(QStringLiteral("store")), QStringList{...});
class LogCursor
{
public:
    LogCursor()
    {
        const QList<LogEntry> now = all();
        m_seen = now.size();
        if (!now.isEmpty())
            m_last = now.last();
    }

    // Every entry since, of any category.
    QList<LogEntry> entries() const
    {
        const QList<LogEntry> now = all();
        return now.mid(start(now));
    }
    QList<LogEntry> entries(const QString &category) const
    {
        QList<LogEntry> found;
        for (const LogEntry &entry : entries()) {
            if (entry.category == category)
                found.append(entry);
        }
        return found;
    }
    QList<LogEntry> entries(const QString &category, Log::Level level) const
    {
        QList<LogEntry> found;
        for (const LogEntry &entry : entries(category)) {
            if (entry.level == level)
                found.append(entry);
        }
        return found;
    }
    QStringList messages(const QString &category) const
    {
        QStringList found;
        for (const LogEntry &entry : entries(category))
            found.append(entry.message);
        return found;
    }
    QStringList messages(const QString &category, Log::Level level) const
    {
        QStringList found;
        for (const LogEntry &entry : entries(category, level))
            found.append(entry.message);
        return found;
    }
    // Every entry since, one a line with its time, category and level, for a failure's message.
    QString text() const
    {
        QString lines;
        for (const LogEntry &entry : entries()) {
            lines += QStringLiteral("%1 %2 %3: %4\n")
                         .arg(entry.date.toLocalTime().toString(QStringLiteral("HH:mm:ss.zzz")), entry.category,
                             Log::levelName(entry.level), entry.message);
        }
        return lines;
    }
    // Whether an entry of `category` at `level` with `text` in its message was written since.
    bool contains(const QString &category, Log::Level level, const QString &text) const
    {
        for (const QString &message : messages(category, level)) {
            if (message.contains(text))
                return true;
        }
        return false;
    }

private:
    static QList<LogEntry> all()
    {
        return LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0, Qt::UTC), INT_MAX);
    }
    static bool same(const LogEntry &a, const LogEntry &b)
    {
        return a.date == b.date && a.category == b.category && a.level == b.level && a.message == b.message;
    }

    // Where the entries since begin in `now`. The store drops its oldest entries once it is full,
    // so the cursor's last entry is looked for where it has moved to; when it is gone, every entry
    // left is newer.
    qsizetype start(const QList<LogEntry> &now) const
    {
        qsizetype at = std::min(m_seen, now.size());
        if (!m_last)
            return at;
        while (at > 0 && !same(now[at - 1], *m_last))
            --at;
        return at;
    }

    qsizetype m_seen = 0;
    std::optional<LogEntry> m_last;
};
