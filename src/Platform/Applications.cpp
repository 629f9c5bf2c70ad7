#include "Platform/Applications.h"

#include "Platform/WindowSystem.h"

#include <QHash>

#include <utility>

namespace Applications {

Identity identity(const WindowInfo &window, const Resolver &appIds)
{
    if (appIds)
        return appIds(window);
    return {window.wmClassClass, window.wmClassClass};
}

namespace {

constexpr WindowInfo::Fields applicationFields = WindowInfo::Identity | WindowInfo::Type | WindowInfo::State;

// Counts toward an application being regular: an ordinary standard window.
bool isRegularWindow(const WindowInfo &info)
{
    return !info.isDesktopElement() && info.isStandard() && !info.skipTaskbar;
}

// Groups windows into applications by process, in the order of the windows given; names them
// with `appIds` unless there is none.
QList<RunningApplication> applicationsOf(const QList<WindowInfo> &infos, const Resolver *appIds)
{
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
        if (appIds && app.appId.isEmpty()) {
            const Identity id = identity(info, *appIds);
            app.appId = id.appId;
            app.name = id.name;
        }
        // The desktop and docks a process draws are part of the desktop, not windows of the
        // application: nothing ever places them.
        if (info.isDesktopElement())
            continue;
        app.windows.append(info.window);
        if (isRegularWindow(info))
            app.isRegular = true;
    }
    return result;
}

} // namespace

QList<RunningApplication> running(const WindowSystem &system, const Resolver &appIds)
{
    return applicationsOf(system.windowInfos(system.managedWindows(), applicationFields), &appIds);
}

QList<RunningApplication> processes(const WindowSystem &system)
{
    return applicationsOf(system.windowInfos(system.managedWindows(), applicationFields), nullptr);
}

std::optional<RunningApplication> application(const WindowSystem &system, const Resolver &appIds, std::int32_t pid)
{
    if (pid < 1)
        return std::nullopt;
    // Which process owns a window is kept between reads, so finding the process's windows asks
    // the server nothing per window; only those windows are then read in full.
    QList<WindowRef> own;
    for (const WindowInfo &info : system.windowInfos(system.managedWindows(), WindowInfo::Identity)) {
        if (info.pid == pid)
            own.append(info.window);
    }
    const QList<RunningApplication> apps = applicationsOf(system.windowInfos(own, applicationFields), &appIds);
    if (apps.isEmpty() || apps.first().pid != pid)
        return std::nullopt;
    return apps.first();
}

} // namespace Applications

ApplicationWatcher::ApplicationWatcher(WindowSystem &windows, Applications::Resolver appIds, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_appIds(std::move(appIds))
{
    refresh(false);
    connect(&m_windows, &WindowSystem::managedWindowsChanged, this, [this] { refresh(true); });
}

QList<std::int32_t> ApplicationWatcher::runningPIDs() const
{
    return m_windowCount.keys();
}

void ApplicationWatcher::forget(WindowRef window, Owner owner)
{
    m_owners.remove(window);
    if (owner.pid < 1)
        return;
    if (--m_windowCount[owner.pid] <= 0)
        m_windowCount.remove(owner.pid);
    if (owner.regular && --m_regularCount[owner.pid] <= 0)
        m_regularCount.remove(owner.pid);
}

void ApplicationWatcher::refresh(bool announce)
{
    // Only windows that are new, or whose owner changed, are read in full: a new window costs the
    // same however many windows are open.
    const WindowSystem &system = m_windows;
    const QList<WindowInfo> owners = system.windowInfos(system.managedWindows(), WindowInfo::Identity);
    const QSet<std::int32_t> knownBefore(m_windowCount.keyBegin(), m_windowCount.keyEnd());
    const QSet<std::int32_t> regularBefore(m_regularCount.keyBegin(), m_regularCount.keyEnd());
    QSet<WindowRef> present;
    QList<WindowRef> fresh;
    for (const WindowInfo &info : owners) {
        present.insert(info.window);
        const auto it = m_owners.constFind(info.window);
        if (it != m_owners.constEnd() && it->pid == info.pid)
            continue;
        if (it != m_owners.constEnd())
            forget(info.window, Owner(*it));
        fresh.append(info.window);
    }
    QList<WindowRef> gone;
    for (auto it = m_owners.constBegin(); it != m_owners.constEnd(); ++it) {
        if (!present.contains(it.key()))
            gone.append(it.key());
    }
    for (WindowRef window : std::as_const(gone))
        forget(window, m_owners.value(window));
    const QList<WindowInfo> infos = system.windowInfos(fresh, Applications::applicationFields);
    for (const WindowInfo &info : infos) {
        const Owner owner{info.pid, info.pid >= 1 && Applications::isRegularWindow(info)};
        m_owners.insert(info.window, owner);
        if (owner.pid < 1)
            continue;
        ++m_windowCount[owner.pid];
        if (owner.regular)
            ++m_regularCount[owner.pid];
    }
    if (!announce)
        return;
    for (std::int32_t pid : knownBefore) {
        if (!m_windowCount.contains(pid))
            Q_EMIT applicationTerminated(pid);
    }
    for (const RunningApplication &app : Applications::applicationsOf(infos, &m_appIds)) {
        if (!knownBefore.contains(app.pid)) {
            // Every window of a process not seen before is among the new ones.
            Q_EMIT applicationLaunched(app);
        } else if (m_regularCount.contains(app.pid) && !regularBefore.contains(app.pid)) {
            if (const auto whole = Applications::application(system, m_appIds, app.pid))
                Q_EMIT applicationBecameRegular(*whole);
        }
    }
}
