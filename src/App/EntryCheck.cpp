/*
 * Decides at startup whether the process may go on, from the bundle it was started in. The run
 * function logs the entry first, then answers none to continue or 1 to end. An unbundled start is
 * let through with a warning when a debugger is attached, and refused otherwise. The debugger
 * probe reads the tracer's process number from the kernel's status text for this process.
 */
#include "App/EntryCheck.h"

#include "Logging/Log.h"

#include <QFile>

namespace EntryCheck {

bool bundleCheckPasses(const BundleInfo &bundle)
{
    // The path comparison is exact: "/x/Paneloom.APP" and "/x/Paneloom.app/" both fail.
    return bundle.identifier.has_value() && bundle.path.endsWith(QStringLiteral(".app"), Qt::CaseSensitive);
}

QByteArray errorText()
{
    return QStringLiteral("Paneloom must be launched from Paneloom.app, not the bare CMake binary.\n"
                          "\n"
                          "Run:  cmake --build build && ./build/Paneloom.app/Paneloom\n"
                          "\n"
                          "Running the unbundled binary would register a phantom \"exec\" entry in\n"
                          "the desktop's application and autostart entries that the real app\n"
                          "cannot use, and it would run without the icons that identify it.\n")
        .toUtf8();
}

QByteArray debuggerWarningText()
{
    return QStringLiteral("\u26A0\uFE0F  Paneloom is running unbundled (no .app wrapper) under a debugger.\n"
                          "    Launch at login will point the autostart entry at this binary,\n"
                          "    and its windows go without the program's icon. To try it as users\n"
                          "    do, build the bundle: cmake --build build && ./build/Paneloom.app/Paneloom\n")
        .toUtf8();
}

std::optional<int> run(const BundleInfo &bundle, qint64 pid, const std::function<bool()> &debuggerAttached,
    const std::function<void(const QByteArray &)> &writeStandardError)
{
    Log::app().info(
        QStringLiteral("Paneloom binary entry, pid=%1, bundlePath=%2").arg(QString::number(pid), bundle.path));
    if (bundleCheckPasses(bundle))
        return std::nullopt;
    // Asked only after the bundle check has failed, so a bundled start never runs the probe.
    if (debuggerAttached()) {
        writeStandardError(debuggerWarningText());
        return std::nullopt;
    }
    writeStandardError(errorText());
    Log::app().fault(QStringLiteral("exiting: unbundled binary, bundleIdentifier=%1, bundlePath=%2")
                         .arg(bundle.identifier.value_or(QStringLiteral("(nil)")), bundle.path));
    return 1;
}

bool tracedIn(const QByteArray &procStatus)
{
    for (const QByteArray &line : procStatus.split('\n')) {
        if (!line.startsWith("TracerPid:"))
            continue;
        bool ok = false;
        // The sizeof counts the closing null, so 11 - 1 skips the 10 characters of the label.
        // "TracerPid:\t1234" leaves "\t1234", which trims to 1234.
        const qlonglong tracer = line.mid(int(sizeof("TracerPid:") - 1)).trimmed().toLongLong(&ok);
        // The first matching line decides; a number that does not parse counts as not traced.
        return ok && tracer != 0;
    }
    return false;
}

bool isDebuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // /proc files report no size; read until the end.
    return tracedIn(status.readAll());
}

} // namespace EntryCheck
