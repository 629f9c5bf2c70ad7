/*
 * Gathers what the interface needs around diagnostics: picking a destination, starting an export,
 * finding the log folder and handing files or links to the desktop. The folder lookups return an
 * empty string when there is nothing to use, so callers have to check for it. Opening goes through
 * one path, from item to folder to URL, which ends in a log entry on failure.
 */
#include "Settings/DiagnosticsActions.h"

#include "Settings/UserDefaults.h"

#include "Logging/Log.h"
#include "Logging/LogStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

DiagnosticsActions::DiagnosticsActions(QObject *parent)
    : QObject(parent)
{ }

DiagnosticsActions &DiagnosticsActions::shared()
{
    // Parented to the application object, the instance is deleted with it; the QPointer then turns
    // null, so no dangling pointer stays behind.
    static QPointer<DiagnosticsActions> instance;
    if (!instance)
        instance = new DiagnosticsActions(QCoreApplication::instance());
    return *instance;
}

void DiagnosticsActions::exportInBackground(QObject *context, const QString &destination, const QString &libraryFile,
    const QString &sessionsFile, bool permissionTrusted, const UserDefaults &defaults, Done done)
{
    // The settings are read here, on the calling thread, before the export is started.
    Diagnostics::exportDiagnosticsInBackground(
        context, destination, libraryFile, sessionsFile, permissionTrusted, defaults.all(), std::move(done));
}

QString DiagnosticsActions::chooseExportFolder(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Choose where to save the diagnostics folder."));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        dialog.setDirectory(desktop);
    // `exec` runs a nested event loop, so this blocks until the dialog closes; cancelling gives an
    // empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString DiagnosticsActions::bugReportFolder()
{
    return Diagnostics::defaultExportFolder();
}

QString DiagnosticsActions::logFolder()
{
    const QString file = LogStore::shared().filePath();
    if (file.isEmpty())
        return {};
    // Only the folder has to exist, not the log file itself.
    const QString folder = QFileInfo(file).absolutePath();
    return QFileInfo(folder).isDir() ? folder : QString();
}

void DiagnosticsActions::openURL(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        Log::app().error(QStringLiteral("Could not open %1").arg(url.toString()));
}

void DiagnosticsActions::showInFolder(const QString &path)
{
    // The freedesktop file-manager interface selects the item; without one, the folder holding
    // it is opened instead.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // `ShowItems` takes a list of URIs, not plain paths, followed by a startup id.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Blocks the caller for at most 3000 ms; a timeout comes back as an error message and so also
    // leads to the fallback.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return;
    openFolder(QFileInfo(path).absolutePath());
}

void DiagnosticsActions::openFolder(const QString &path)
{
    openURL(QUrl::fromLocalFile(path));
}
