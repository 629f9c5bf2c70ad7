#pragma once

#include "Platform/WindowInfo.h"
#include "Platform/WindowRef.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class WindowSystem;

// Running applications. On this desktop an application is the set of managed windows of one
// process (a window's pid, 0 when it has none or runs on another host); it is launched when its
// first window appears and terminates when its last window goes.
struct RunningApplication
{
    std::int32_t pid = 0;
    QString appId; // the application id ("bundle identifier"); empty when it has none
    QString name; // the application's name; empty when it has none
    // An ordinary application: it owns a standard window that does not skip the task bar.
    bool isRegular = false;
    QList<WindowRef> windows; // in the order the window manager mapped them; no desktop or docks

    friend bool operator==(const RunningApplication &, const RunningApplication &) = default;
};

namespace Applications {

struct Identity
{
    QString appId;
    QString name;
};
// Turns a window's identity fields (WM_CLASS, _GTK_APPLICATION_ID, ...) into an application id
// and name. The owner hands it to whoever names applications, like any other service; an empty
// one lets the WM_CLASS class serve as both.
using Resolver = std::function<Identity(const WindowInfo &)>;
Identity identity(const WindowInfo &window, const Resolver &appIds);

// What starting an application came to.
enum class LaunchOutcome { Launched, NotInstalled, Failed };
struct LaunchResult
{
    LaunchOutcome outcome = LaunchOutcome::Failed;
    QString error; // why it failed, for the log
    std::int64_t pid = 0;
};
using Launcher = std::function<LaunchResult(const QString &appId)>;

// The running applications with a pid of at least 1, in the order their first windows were
// mapped, named by `appIds`. Reads every managed window of `system` once.
QList<RunningApplication> running(const WindowSystem &system, const Resolver &appIds);
std::optional<RunningApplication> application(const WindowSystem &system, const Resolver &appIds, std::int32_t pid);
// The same applications left unnamed (empty id and name), for a caller that only groups windows
// by their process.
QList<RunningApplication> processes(const WindowSystem &system);

} // namespace Applications

// Reports launches and terminations by watching the managed windows of the WindowSystem it is
// given, which must outlive it; the applications it reports are named by `appIds`.
class ApplicationWatcher : public QObject
{
    Q_OBJECT

public:
    ApplicationWatcher(WindowSystem &windows, Applications::Resolver appIds, QObject *parent = nullptr);

    QList<std::int32_t> runningPIDs() const;

Q_SIGNALS:
    void applicationLaunched(const RunningApplication &application);
    void applicationTerminated(std::int32_t pid);
    // A running application that was not regular is now: its first standard window appeared
    // after a splash screen or a dialog.
    void applicationBecameRegular(const RunningApplication &application);

private:
    struct Owner
    {
        std::int32_t pid = 0;
        bool regular = false; // an ordinary standard window
    };
    void refresh(bool announce);
    void forget(WindowRef window, Owner owner); // by value: the entry it names goes

    WindowSystem &m_windows;
    const Applications::Resolver m_appIds;
    QHash<WindowRef, Owner> m_owners; // every managed window, as it was when first read
    QHash<std::int32_t, int> m_windowCount; // windows per running process
    QHash<std::int32_t, int> m_regularCount; // ordinary standard windows per running process
};
