#pragma once

#include "App/ShellInterfaces.h"
#include "Drag/DragOverlay.h"
#include "Models/Layout.h"
#include "Models/WindowSession.h"
#include "Platform/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>

class AccessibilityPermission;
class AppRuleEngine;
class DisplayManager;
class DragMonitor;
class HotkeyBindings;
class HotkeyManager;
class LayoutStore;
class Preferences;
class SessionStore;
class ZoneOverlayController;

// The real objects behind the delegate's narrow views.

// The preferences the delegate reads, over the user's Preferences.
class PreferencesAdapter final : public ShellPreferences
{
    Q_OBJECT
public:
    explicit PreferencesAdapter(Preferences &preferences, QObject *parent = nullptr);

    std::optional<Appearance::Scheme> appearance() const override;
    bool showInDock() const override;
    bool hasSeenFirstRunTour() const override;
    bool autoActivateDisplayProfile() const override;
    bool autoApplySpaceBinding() const override;
    bool showSpaceLayoutHUD() const override;

private:
    Preferences &m_preferences;
};

// The delegate's view of the Accessibility permission. The permission reads the trust and starts
// polling when it is made, so startPolling() has nothing left to do.
class PermissionTrust final : public TrustSource
{
public:
    explicit PermissionTrust(AccessibilityPermission &permission);
    ~PermissionTrust() override;

    bool isTrusted() const override;
    void refresh() override;
    void startPolling() override { }

private:
    AccessibilityPermission &m_permission;
};

// The app-rule engine as one piece of the input machinery; owns the engine.
class AppRuleEngineService final : public AppRuleService
{
public:
    explicit AppRuleEngineService(std::unique_ptr<AppRuleEngine> engine);
    ~AppRuleEngineService() override;
    void start() override;
    void stop() override;
    void suppressAutoFill(double seconds) override;
    AppRuleEngine &engine() { return *m_engine; }

private:
    std::unique_ptr<AppRuleEngine> m_engine;
};

// The global hot keys as one piece of the input machinery; owns the manager.
class HotkeyService final : public InputService
{
public:
    explicit HotkeyService(std::unique_ptr<HotkeyManager> manager);
    ~HotkeyService() override;
    void start() override;
    void stop() override;
    HotkeyManager &manager() { return *m_manager; }

private:
    std::unique_ptr<HotkeyManager> m_manager;
};

// The zone overlay controller as the drag monitor drives it.
class ZoneOverlayDragAdapter final : public DragOverlay
{
public:
    explicit ZoneOverlayDragAdapter(ZoneOverlayController &overlay);
    void show(const QPointF &at) override;
    bool updateHover(const QPointF &at) override;
    std::optional<std::pair<Zone, Screen>> zoneAtCursor(const QPointF &at) override;
    std::optional<QUuid> zoneIDAtCursor(const QPointF &at) override;
    std::optional<std::pair<QRectF, Screen>> unionRectForSelection(const QPointF &at) override;
    void showFractionHint(const QRectF &rect, const Screen &on) override;
    void hide() override;
    void refreshActivePanel() override;
    QSet<QUuid> &selectedZoneIDs() override;

private:
    ZoneOverlayController &m_overlay;
};

// The drag monitor as one piece of the input machinery; owns the monitor.
class DragMonitorService final : public InputService
{
public:
    explicit DragMonitorService(std::unique_ptr<DragMonitor> monitor);
    ~DragMonitorService() override;
    void start() override;
    void stop() override;
    DragMonitor &monitor() { return *m_monitor; }

private:
    std::unique_ptr<DragMonitor> m_monitor;
};

// What the reactions read and change, over the stores, the display manager and the hot-key
// bindings. The Space tracker, the scene manager and the layout HUD are reached through the
// hooks below, each set where its object is made.
class StoreWorld final : public ShellWorld
{
public:
    StoreWorld(LayoutStore &layouts, SessionStore &sessions, DisplayManager &displays, HotkeyBindings &bindings);

    QList<std::optional<QString>> screenIdentities() const override;
    std::optional<ProfileSummary> bestMatchingProfile(const QSet<QString> &connectedUUIDs) const override;
    std::optional<QUuid> activeProfileID() const override;
    void setActiveProfile(const QUuid &id) override;
    void clearAllLiveOverrides() override;
    std::function<void()> sceneRestore(const QUuid &sceneID) override;
    std::optional<int> activeSpaceOrdinal(const QString &displayUUID) const override;
    std::optional<LayoutSummary> spaceBindingLayout(const QString &displayUUID, int ordinal) const override;
    void showLayoutHUD(int screenIndex, const QUuid &layoutID, const QString &displayUUID) override;
    void setCurrentSpaceOrdinalForDisplay(std::function<std::optional<int>(const QString &)> function) override;
    void clearHotkeysOfDeletedScenes() override;
    void clearHotkeysOfDeletedLayouts() override;

    // Wiring point, SpaceTracker::activeOrdinal(forDisplayUUID:): the display's active Space
    // ordinal, else the one stored under "Main". Unset: no Space is known.
    std::function<std::optional<int>(const QString &displayUUID)> spaceOrdinal;
    // Wiring point, WindowSessionManager::restore. Unset: a scene restore is logged and skipped.
    std::function<void(const WindowSession &)> restoreScene;
    // Wiring point, LayoutHUDController::show(layout:on:displayUUID:). Unset: nothing is shown.
    std::function<void(const Layout &layout, int screenIndex, const QString &displayUUID)> showHUD;

private:
    LayoutStore &m_layouts;
    SessionStore &m_sessions;
    DisplayManager &m_displays;
    HotkeyBindings &m_bindings;
};
