#pragma once

#include "Logging/LogStore.h"

#include <QStringList>

#include <climits>

// The log entries written after the cursor was made.
class LogCursor
{
public:
    LogCursor()
        : m_start(all().size())
    { }

    QList<LogEntry> entries(const QString &category) const
    {
        QList<LogEntry> found;
        for (const LogEntry &entry : all().mid(m_start)) {
            if (entry.category == category)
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

private:
    static QList<LogEntry> all()
    {
        return LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0, Qt::UTC), INT_MAX);
    }
    qsizetype m_start;
};
