#include "Platform/Applications.h"

#include "Platform/Platform.h"

#include <QHash>

namespace Applications {

Identity identity(const WindowInfo &window)
{
    if (const Resolver &resolver = Platform::current().appIds)
        return resolver(window);
    return {window.wmClassClass, window.wmClassClass};
}

QList<RunningApplication> running()
{
    WindowSystem &system = Platform::windows();
    const QList<WindowInfo> infos
        = system.windowInfos(system.managedWindows(), WindowInfo::Identity | WindowInfo::Type | WindowInfo::State);
    QList<RunningApplication> result;
    QHash<std::int32_t, qsizetype> index;
    for (const WindowInfo &info : infos) {
        if (info.pid < 1)
            continue;
        auto it = index.find(info.pid);
        if (it == index.end()) {
            it = index.insert(info.pid, result.size());
            RunningApplication app;
            app.pid = info.pid;
            result.append(app);
        }
        RunningApplication &app = result[*it];
        if (app.appId.isEmpty()) {
            const Identity id = identity(info);
            app.appId = id.appId;
            app.name = id.name;
        }
        // The desktop and docks a process draws are part of the desktop, not windows of the
        // application: nothing ever places them.
        if (info.isDesktopElement())
            continue;
        app.windows.append(info.window);
        if (info.isStandard() && !info.skipTaskbar)
            app.isRegular = true;
    }
    return result;
}

std::optional<RunningApplication> application(std::int32_t pid)
{
    for (const RunningApplication &app : running()) {
        if (app.pid == pid)
            return app;
    }
    return std::nullopt;
}

} // namespace Applications

ApplicationWatcher::ApplicationWatcher(QObject *parent)
    : QObject(parent)
{
    for (const RunningApplication &app : Applications::running()) {
        m_known.insert(app.pid);
        if (app.isRegular)
            m_regular.insert(app.pid);
    }
    connect(&Platform::windows(), &WindowSystem::managedWindowsChanged, this, &ApplicationWatcher::refresh);
}

void ApplicationWatcher::refresh()
{
    const QList<RunningApplication> apps = Applications::running();
    QSet<std::int32_t> now;
    for (const RunningApplication &app : apps)
        now.insert(app.pid);
    for (std::int32_t pid : std::as_const(m_known)) {
        if (!now.contains(pid))
            Q_EMIT applicationTerminated(pid);
    }
    const QSet<std::int32_t> before = m_known;
    const QSet<std::int32_t> regularBefore = m_regular;
    m_known = now;
    m_regular.clear();
    for (const RunningApplication &app : apps) {
        if (app.isRegular)
            m_regular.insert(app.pid);
    }
    for (const RunningApplication &app : apps) {
        if (!before.contains(app.pid))
            Q_EMIT applicationLaunched(app);
        else if (app.isRegular && !regularBefore.contains(app.pid))
            Q_EMIT applicationBecameRegular(app);
    }
}
