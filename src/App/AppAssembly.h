#pragma once

#include "App/AppDelegate.h"
#include "App/InterimParts.h"
#include "App/MainMenu.h"
#include "App/ShellAdapters.h"
#include "App/ShellCommands.h"
#include "App/StatusItem.h"
#include "App/WindowHost.h"
#include "Display/DisplayManager.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyManager.h"
#include "Hotkeys/WindowActions.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Settings/Preferences.h"
#include "Settings/UserDefaults.h"

#include <QObject>

#include <memory>

class GlobalHotkeyBackend;

// The running program: every store and controller, built in a fixed order and wired to the
// application delegate. Members are declared in construction order.
class AppAssembly : public QObject, public ShellMenus, public ControllerFactory
{
    Q_OBJECT
public:
    struct Environment
    {
        ApplicationHost &application;
        Scheduler &scheduler;
        GlobalHotkeyBackend &hotkeys;
        BundleInfo bundle;
        QString shortVersion;
        QString build;
        // The user-defaults file and the two data files.
        QString defaultsFile;
        QString libraryFile;
        QString sessionsFile;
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
    HotkeyManager *hotkeyManager() const { return m_hotkeyManager; }
    WindowActions *windowActions() const { return m_windowActions.get(); }
    StoreWorld &world() { return m_world; }
    HotkeyBindings &hotkeyBindings() { return m_hotkeyBindings; }
    Preferences &preferences() { return m_preferences; }

    // The tray menu's entries as they are now.
    QList<MenuEntry> statusMenuModel() const;

    // ShellMenus
    void installApplicationMenu() override;
    void installStatusItem() override;
    bool isStatusItemShown() const override { return m_statusItem.isShown(); }

    // ControllerFactory
    std::unique_ptr<SeamHandleService> makeZoneResizeController() override;
    std::unique_ptr<InputService> makeAppRuleEngine() override;
    std::unique_ptr<InputService> makeDragMonitor() override;
    std::unique_ptr<InputService> makePreviewMonitor() override;
    std::unique_ptr<InputService> makeHotkeyManager(std::function<void(const HotkeyAction &)> appActionHandler) override;

private:
    void about();
    void openURL(const QUrl &url);

    Environment m_env;
    UserDefaults m_defaults;
    Preferences m_preferences;
    PreferencesAdapter m_shellPreferences;
    // Wiring point, AccessibilityPermission: the trust source until it lands.
    WindowManagerTrust m_permission;
    bool m_trustRead;
    LayoutStore m_layoutStore;
    DisplayManager m_displayManager;
    HotkeyBindings m_hotkeyBindings;
    SessionStore m_sessionStore;
    // Wiring point, SpaceTracker: made here (after the session store); its activeOrdinal feeds
    // m_world.spaceOrdinal and its onActiveSpaceChanged reaches AppDelegate::activeSpaceChanged().
    StoreWorld m_world;
    // Wiring point, overlays: focus mode and the snap palette until they land.
    InterimOverlays m_overlays;
    WindowHost m_windows;
    ShellCommands m_commands;
    StatusItem m_statusItem;
    HotkeyManager *m_hotkeyManager = nullptr;
    std::unique_ptr<WindowActions> m_windowActions;
    std::unique_ptr<AppDelegate> m_delegate;
};
