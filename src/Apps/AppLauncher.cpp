/*
 * Turns an application id into a detached process in two stages: commandLine() looks the id up in
 * the shared index, splits the entry's Exec and puts the absolute path found by resolveProgram()
 * in place of its first element, then launch() starts the result. Each stage that fails returns
 * early with its own message. launch() relies on the `installed` flag to tell an unknown id from
 * an entry that exists but cannot be started.
 */
#include "Apps/AppLauncher.h"

#include "Apps/DesktopEntries.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace AppLauncher {

namespace {

// An absolute path, or a bare name looked up in the absolute folders of PATH: a relative path
// ("./prog", "bin/prog") or a relative PATH entry would run whatever lies in the folder this
// process happened to start in.
std::optional<QString> resolveProgram(const QString &program)
{
    // Folders can carry the execute permission too, so the path must also be a file.
    const auto runnable = [](const QString &path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    if (QDir::isAbsolutePath(program))
        return runnable(program) ? std::optional<QString>(program) : std::nullopt;
    if (program.contains(u'/'))
        return std::nullopt;
    // Empty parts, as in "/usr/bin::/bin", are dropped; the first folder with a match wins.
    const QStringList folders = QString::fromLocal8Bit(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString candidate = QDir(folder).filePath(program);
        if (runnable(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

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
    // From here on a failure means an unusable entry, which launch() reports as Failed rather than
    // NotInstalled.
    if (installed)
        *installed = true;
    QString parseError;
    auto argv = DesktopEntries::parseExec(entry->exec, &parseError);
    if (!argv) {
        if (error)
            *error = QStringLiteral("%1: Exec cannot be used: %2").arg(entry->filePath, parseError);
        return std::nullopt;
    }
    // first() has an element here: parseExec() refuses an Exec that yields no program.
    const std::optional<QString> program = resolveProgram(argv->first());
    if (!program) {
        if (error)
            *error = QStringLiteral("%1: Exec names %2, which is neither an absolute path nor a program on PATH")
                         .arg(entry->filePath, argv->first());
        return std::nullopt;
    }
    (*argv)[0] = *program;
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
    // Element 0 is the program, the rest its arguments; the empty working directory makes the
    // child inherit this process's own.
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
