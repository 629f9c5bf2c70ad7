#pragma once

#include "Logging/LogStore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// Support for bug reports: the diagnostics folder a user attaches to a report, the links that
// open a pre-filled new-issue form, and the program's version strings.
namespace Diagnostics {

struct ExportResult
{
    QUrl url; // the folder that was written (a local file URL)
    QString summary; // e.g. "5 files, 48 KB — 312 log lines"
};

// A result, or the description of the step that failed (files written before it stay).
struct ExportOutcome
{
    std::optional<ExportResult> result;
    QString error;
};

// What an export reads besides the data files.
struct ExportSources
{
    // The application's user defaults as stored; no value when there are none.
    std::optional<QJsonObject> preferences;
    // This process's log entries at or after the given time, oldest first; no value when the
    // log cannot be read. Unset: LogStore::shared().
    std::function<std::optional<QList<LogEntry>>(const QDateTime &since)> readLog;
    QDateTime now; // invalid: the current time
};

// Writes a new folder "Paneloom-Diagnostics-<local time stamp>" in `destination` (created with
// its parents when missing) holding Info.txt, copies of the two data files where they exist,
// preferences.json (the user defaults as the program stores them) and log.txt (the last 24 hours
// of this process's log as plain text, at most 10000 lines). The folder is always new and private to the user: on a name clash "-2", "-3", … is
// appended, and no file is written through a symbolic link. Safe to run off the main thread.
ExportOutcome exportDiagnostics(const QString &destination, const QString &libraryFile, const QString &sessionsFile,
    bool permissionTrusted, const ExportSources &sources = {});

// Runs exportDiagnostics on a worker thread with `preferences` (a snapshot of the user defaults),
// and hands the outcome to `done` on the main thread, unless `context` has been destroyed by then.
void exportDiagnosticsInBackground(QObject *context, const QString &destination, const QString &libraryFile,
    const QString &sessionsFile, bool permissionTrusted, const QJsonObject &preferences,
    std::function<void(const ExportOutcome &)> done);

// Where a bug-report export goes: the user's Desktop folder, else their home folder (never a
// folder other users can write to).
QString defaultExportFolder();

// The URL of a new-issue form: issuesURL + "/new" with the query items "template", "title" and
// "body", each fully percent-encoded (a '+' stays a plus).
QUrl newIssueURL(const QString &templateName, const QString &titlePrefix);

QString shortVersion(); // "0.0.0" when unknown
QString build(); // "0" when unknown
QUrl documentationURL();
QUrl issuesURL();

// The running system, e.g. "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64".
QString operatingSystemVersion();
// The machine's model from the firmware tables, else "unknown".
QString hardwareModel();

// A byte count the way file sizes are shown: "Zero KB", "512 bytes", "48 KB", "1.5 MB", "1.23 GB".
QString formatByteCount(qint64 bytes);

} // namespace Diagnostics
