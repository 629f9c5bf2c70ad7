#include "Apps/AppLauncher.h"

#include "Apps/DesktopEntries.h"

#include <QProcess>

namespace AppLauncher {

std::optional<QStringList> commandLine(const QString &appId, QString *error, bool *installed)
{
    if (installed)
        *installed = false;
    if (!DesktopEntries::isValidId(appId)) {
        if (error)
            *error = QStringLiteral("not a valid application id");
        return std::nullopt;
    }
    const auto entry = DesktopEntryIndex::shared().entry(appId);
    if (!entry) {
        if (error)
            *error = QStringLiteral("no desktop entry has this id");
        return std::nullopt;
    }
    if (installed)
        *installed = true;
    QString parseError;
    auto argv = DesktopEntries::parseExec(entry->exec, &parseError);
    if (!argv) {
        if (error)
            *error = QStringLiteral("%1: Exec cannot be used: %2").arg(entry->filePath, parseError);
        return std::nullopt;
    }
    return argv;
}

Result launch(const QString &appId)
{
    Result result;
    bool installed = false;
    const auto argv = commandLine(appId, &result.error, &installed);
    if (!argv) {
        result.outcome = installed ? Outcome::Failed : Outcome::NotInstalled;
        return result;
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(argv->first(), argv->mid(1), QString(), &pid)) {
        result.outcome = Outcome::Failed;
        result.error = QStringLiteral("%1 could not be started").arg(argv->first());
        return result;
    }
    result.outcome = Outcome::Launched;
    result.pid = pid;
    return result;
}

} // namespace AppLauncher
