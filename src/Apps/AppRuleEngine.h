#pragma once

#include "Display/Screen.h"
#include "Models/AutoPlaceTarget.h"
#include "Platform/Applications.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowRef.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRectF>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class DesktopSystem;
class DisplayManager;
class LayoutStore;
class Preferences;
class WindowSystem;

// Places the new windows of other applications without the user's help: into the zone that an
// app rule names (auto-place, 80 ms after the window appears, in the display's bound layout), or
// into the first free zone in reading order of the display's effective layout when that layout
// has auto-fill set (auto-fill, 120 ms after). One instance lives for the whole process; the
// application shell starts it when the window manager can be trusted and stops it otherwise.
//
// Watching: only applications that a rule or auto-fill concerns are watched (shouldWatch). On
// this desktop an application is launched with its first window and a window is created when it
// joins the managed windows; the engine follows both through the WindowSystem it is given, and a
// created window is handled when its application is watched once the launch is accounted for,
// so the first window of a launching application is placed too.
//
// Pending placements are neither recorded nor cancelled: a pending auto-place runs even after
// stop() or the engine's destruction (it carries everything it needs); a pending auto-fill runs
// while the engine exists.
class AppRuleEngine : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds autoPlaceDelay{80};
    static constexpr std::chrono::milliseconds autoFillDelay{120};

    // Follows LayoutStore::appRulesEdited and saved while the engine lives. `ownAppId` is this program's application id; this program and its
    // process are never watched.
    AppRuleEngine(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
        WindowSystem &windows, Applications::Resolver appIds, const DesktopSystem &desktops, Scheduler &scheduler,
        std::optional<QString> ownAppId = std::nullopt,
        QObject *parent = nullptr);
    ~AppRuleEngine() override;

    void start();
    void stop();
    bool isStarted() const { return m_started; }

    // Whether the window's application has a rule with the ignore flag (drag snapping leaves such
    // windows alone). Works whether or not the engine is started.
    bool shouldIgnore(WindowRef window) const;
    // Auto-fill does nothing for the next `seconds` (auto-place goes on).
    void suppressAutoFill(double seconds);

    // Whether a running application gets a watch.
    bool shouldWatch(const RunningApplication &application) const;
    // The pids being watched, ascending.
    QList<std::int32_t> watchedPIDs() const;
    bool autoFillActive() const { return m_autoFillActive; }

    // The screen that shows the largest part of the window; the main screen when the frame cannot
    // be read or no screen shows any of it.
    std::optional<Screen> screenContaining(WindowRef window) const;

private:
    struct Watch
    {
        std::int32_t pid = 0;
    };

    void installWatch(const RunningApplication &application);
    void removeWatch(std::int32_t pid);
    void refreshWatches();
    void layoutsMayHaveChanged();
    void windowsChanged();
    void handleWindowCreated(WindowRef window);
    void autoPlace(WindowRef window, const AutoPlaceTarget &target);
    void autoFill(WindowRef window);
    void fillNow(WindowRef window, double gap, double margin);

    LayoutStore &m_layoutStore;
    DisplayManager &m_displayManager;
    Preferences &m_preferences;
    WindowSystem &m_windows;
    const Applications::Resolver m_appIds;
    const DesktopSystem &m_desktops;
    Scheduler &m_scheduler;
    std::optional<QString> m_ownAppId;
    QHash<std::int32_t, Watch> m_watches;
    std::unique_ptr<ApplicationWatcher> m_applicationWatcher;
    QList<QMetaObject::Connection> m_connections;
    QList<WindowRef> m_created; // reported, waiting for the launch bookkeeping of their change
    bool m_started = false;
    bool m_autoFillActive = false;
    Scheduler::Duration m_autoFillSuppressedUntil = Scheduler::Duration::min();
};
