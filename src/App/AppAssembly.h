#pragma once

#include "App/AppDelegate.h"
#include "App/DesktopMotion.h"
#include "App/MainMenu.h"
#include "App/ModalCommandDialogs.h"
#include "App/SaveFailureAlert.h"
#include "App/ShellAdapters.h"
#include "App/ShellCommands.h"
#include "App/ShellOverlays.h"
#include "App/StatusItem.h"
#include "App/WindowHost.h"
#include "Apps/AppRuleEngine.h"
#include "Display/DisplayManager.h"
#include "Display/SpaceTracker.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/WindowActions.h"
#include "Platform/Platform.h"
#include "Persistence/LayoutStore.h"
#include "Permissions/AccessibilityPermission.h"
#include "Persistence/SessionStore.h"
#include "Settings/MainNavigation.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"
#include "Window/SnapFeedback.h"

#include <QObject>
#include <QPointer>

#include <memory>

class DesktopColorScheme;
class LayoutHUDController;
class SnapGhostController;
class TrayColors;
class ZoneOverlayController;
class WindowSessionManager;

// The running program: every store and controller, built in a fixed order and wired to the
// application delegate. The desktop (scheduler, hot keys, windows, ...) is the platform backend
// given in the environment, which must outlive the assembly. Members are declared in construction order.
class AppAssembly : public QObject, public ShellMenus, public ControllerFactory
{
    Q_OBJECT
public:
    struct Environment
    {
        ApplicationHost &application;
        BundleInfo bundle;
        QString shortVersion;
        QString build;
        // The user-defaults file and the two data files.
        QString defaultsFile;
        QString libraryFile;
        QString sessionsFile;
        // Every member set.
        Platform::Backend desktop;
        // What the tray icon follows: the tray's colours and the desktop's colour scheme. None
        // for either: the icon does without it, as it does once either is gone.
        const TrayColors *trayColors = nullptr;
        const DesktopColorScheme *desktopScheme = nullptr;
    };

    explicit AppAssembly(Environment environment, QObject *parent = nullptr);
    ~AppAssembly() override;

    AppDelegate &delegate() { return *m_delegate; }
    LayoutStore &layoutStore() { return m_layoutStore; }
    SessionStore &sessionStore() { return m_sessionStore; }
    DisplayManager &displayManager() { return m_displayManager; }
    WindowHost &windows() { return m_windows; }
    ShellCommands &commands() { return m_commands; }
    StatusItem &statusItem() { return m_statusItem; }
    // Made at launch and owned by the delegate; none before, and none once it is gone.
    HotkeyManager *hotkeyManager() const { return m_hotkeyManager; }
    // Made at launch; none before.
    LayoutHUDController *layoutHUD() const { return m_layoutHUD.get(); }
    SnapGhostController *snapGhost() const { return m_snapGhost.get(); }
    WindowActions *windowActions() const { return m_windowActions.get(); }
    AccessibilityPermission &permission() { return m_permissionObject; }
    SpaceTracker &spaceTracker() { return m_spaceTracker; }
    MainNavigation &navigation() { return m_navigation; }
    // Made at launch and owned by the delegate; none before, and none once it is gone.
    AppRuleEngine *appRuleEngine() const { return m_appRuleEngine; }
    WindowSessionManager *sessionManager() const { return m_sessionManager.get(); }
    StoreWorld &world() { return m_world; }
    HotkeyBindings &hotkeyBindings() { return m_hotkeyBindings; }
    Preferences &preferences() { return m_preferences; }
    ShellOverlays &overlays() { return m_overlays; }

    // The tray menu's entries as they are now.
    QList<MenuEntry> statusMenuModel() const;
    // ShellMenus
    void installApplicationMenu() override;
    void installStatusItem() override;
    bool isStatusItemShown() const override { return m_statusItem.isShown(); }

    // Made at launch; none before.
    ZoneOverlayController *zoneOverlay() const { return m_zoneOverlay.get(); }

    // ControllerFactory
    InputMachinery makeControllers(AppDelegate &delegate) override;
    void applyPanelAppearance(std::optional<Appearance::Scheme> chosen) override;

protected:
    // Reads the scenes once a window of the program has been painted.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the main, onboarding and tips windows hold.
    WindowHost::Contents windowContents();
    void makeZoneOverlay();
    std::unique_ptr<InputService> makeHotkeys(AppDelegate &delegate);
    void makeSnapGhost();
    void about();
    QString ownAppId() const;
    void openURL(const QUrl &url);

    Scheduler &scheduler() const { return *m_env.desktop.scheduler; }
    FloatingPanels &panels() const { return *m_env.desktop.panels; }

    Environment m_env;
    UserDefaults m_defaults;
    Preferences m_preferences;
    PreferencesAdapter m_shellPreferences;
    // Reads the trust and starts polling as it is made, before the stores load.
    AccessibilityPermission m_permissionObject;
    PermissionTrust m_permission;
    LayoutStore m_layoutStore;
    DisplayManager m_displayManager;
    HotkeyBindings m_hotkeyBindings;
    SessionStore m_sessionStore;
    SpaceTracker m_spaceTracker;
    // Which page the main window shows; shared by the window, the menus and the tray.
    MainNavigation m_navigation;
    StoreWorld m_world;
    // Whether the desktop asks for less motion: the overlays, the zone overlay and the snap
    // ghost read it at each use.
    DesktopMotion m_desktopMotion;
    // Focus mode and the snap palette.
    ShellOverlays m_overlays;
    WindowHost m_windows;
    ModalCommandDialogs m_dialogs;
    ShellCommands m_commands;
    StatusItem m_statusItem;
    // Says so at once when a store's save fails.
    SaveFailureAlert m_saveFailureAlert;
    // Where the window actions and the drag monitor report their snaps; the ghost plays them.
    SnapFeedback m_snapFeedback;
    // Made at launch; the window actions show the HUD, so it outlives them.
    std::unique_ptr<LayoutHUDController> m_layoutHUD;
    std::unique_ptr<SnapGhostController> m_snapGhost;
    std::unique_ptr<WindowActions> m_windowActions;
    std::unique_ptr<WindowSessionManager> m_sessionManager;
    std::unique_ptr<ZoneOverlayController> m_zoneOverlay;
    std::unique_ptr<AppDelegate> m_delegate;
    // Owned by the delegate, among its input machinery.
    QPointer<HotkeyManager> m_hotkeyManager;
    QPointer<AppRuleEngine> m_appRuleEngine;
};
