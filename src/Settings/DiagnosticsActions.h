#pragma once

#include "Logging/Diagnostics.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;
class UserDefaults;

// What the Diagnostics page asks of the outside world: running an export off the main thread,
// asking for a folder, and opening links and folders. One instance lives as long as the program,
// so a bug report's follow-up (showing the folder, then the issue form) still happens when the
// page that started it has gone. Tests replace it to record what would be opened.
class DiagnosticsActions : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const Diagnostics::ExportOutcome &)>;

    explicit DiagnosticsActions(QObject *parent = nullptr);

    // The program's instance (owned by the application object).
    static DiagnosticsActions &shared();

    // Exports on a worker thread with a snapshot of `defaults` taken now; `done` runs on the main
    // thread unless `context` is gone by then.
    virtual void exportInBackground(QObject *context, const QString &destination, const QString &libraryFile,
        const QString &sessionsFile, bool permissionTrusted, const UserDefaults &defaults, Done done);
    // A folder the user picks for an export; empty when cancelled.
    virtual QString chooseExportFolder(QWidget *parent);
    // Where a bug report's export goes without asking.
    virtual QString bugReportFolder();
    // The folder the log is written to; empty when there is none.
    virtual QString logFolder();

    // Opens a link in the user's browser (or whatever handles it).
    virtual void openURL(const QUrl &url);
    // Shows `path` selected in the file manager, else opens the folder that holds it.
    virtual void showInFolder(const QString &path);
    // Opens a folder in the file manager.
    virtual void openFolder(const QString &path);
};
