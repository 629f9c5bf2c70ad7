#pragma once

#include "App/ShellInterfaces.h"
#include "Models/Layout.h"
#include "Models/WindowSession.h"
#include "Display/Screen.h"
#include "Platform/Scheduler.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class AccessibilityPermission;
class AppRuleEngine;
class DisplayManager;
class HotkeyBindings;
class LayoutStore;
class Preferences;
class SessionStore;
class SpaceTracker;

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

    bool isTrusted() const override;
    void refresh() override;
    void startPolling() override { }

private:
    AccessibilityPermission &m_permission;
};

// A controller with start() and stop() as one piece of the input machinery; owns the controller.
// `Service` is the view the delegate has of the piece.
template<typename Controller, typename Service = InputService>
class ControllerService : public Service
{
public:
    explicit ControllerService(std::unique_ptr<Controller> controller)
        : m_controller(std::move(controller))
    { }
    void start() override { m_controller->start(); }
    void stop() override { m_controller->stop(); }
    Controller &controller() { return *m_controller; }

private:
    std::unique_ptr<Controller> m_controller;
};

// The app-rule engine also holds back auto-fill for a scene's launch.
class AppRuleEngineService final : public ControllerService<AppRuleEngine, AppRuleService>
{
public:
    using ControllerService::ControllerService;
    ~AppRuleEngineService() override;
    void suppressAutoFill(double seconds) override;
};

// What the reactions read and change, over the stores, the display manager, the Space tracker
// and the hot-key bindings. A scene restore and the layout HUD are asked for by signals: the scene
// manager and the HUD are made at launch, and a request before that finds nobody to act on it.
class StoreWorld final : public QObject, public ShellWorld
{
    Q_OBJECT
public:
    StoreWorld(LayoutStore &layouts, SessionStore &sessions, DisplayManager &displays, HotkeyBindings &bindings,
        const SpaceTracker &spaces, QObject *parent = nullptr);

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

Q_SIGNALS:
    // The scene manager restores `scene` (WindowSessionManager::restore).
    void sceneRestoreRequested(const WindowSession &scene);
    // The layout HUD shows `layout` on `screen` (LayoutHUDController::show).
    void layoutHUDRequested(const Layout &layout, const Screen &screen, const QString &displayUUID);

private:
    LayoutStore &m_layouts;
    SessionStore &m_sessions;
    DisplayManager &m_displays;
    HotkeyBindings &m_bindings;
    const SpaceTracker &m_spaces;
    QMetaObject::Connection m_sceneDeletions;
    QMetaObject::Connection m_layoutDeletions;
};
