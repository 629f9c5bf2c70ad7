#pragma once

#include "App/ShellInterfaces.h"
#include "Platform/Scheduler.h"
#include "Settings/MainBundle.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TerminationSignals;
class UpdaterController;

// The root object of the running program. When launching has finished it has the controllers
// made and keeps the input machinery among them, starts that machinery once the window manager
// can be trusted, reacts to profile, Space, display, trust and window changes, and stops the
// machinery when the program ends.
//
// Every callback it hands out holds it weakly, and every reaction to an outside change runs in
// a task of its own, after the reporting operation has returned.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // What the delegate drives. A collaborator left out (null) is its Null object: the reactions
    // that need it then find nothing to do.
    struct Collaborators
    {
        ApplicationHost &application;
        ShellPreferences &preferences;
        TrustSource &permission;
        OwnedWindows &windows;
        ControllerFactory &controllers;
        Scheduler &scheduler;
        // The stores, display manager and Space tracker, for the profile, display and Space
        // reactions.
        ShellWorld *world = nullptr;
        // Focus mode and the snap palette, for their hot keys and the trust reaction.
        OverlayControls *overlays = nullptr;
        // The main menu and the tray item.
        ShellMenus *menus = nullptr;
        BundleInfo bundle;
        QString shortVersion;
        QString build;
    };

    explicit AppDelegate(Collaborators collaborators, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Launching has finished (the first turn of the event loop).
    void applicationDidFinishLaunching();
    // The program is about to end (quit, SIGTERM or SIGINT). Runs once.
    void applicationWillTerminate();

    // SIGTERM and SIGINT quit the application, and quitting runs the shut-down.
    void endWith(TerminationSignals &signals);

    void checkForUpdatesAction(QObject *sender);

    // The hot-key actions the program carries out itself: run scene, snap palette, focus mode.
    void performAppAction(const HotkeyAction &action);
    // A scene's restore is about to launch missing applications: their new windows are the
    // scene's to place, so auto-fill holds back for a while, starting now.
    void sceneLaunchesApps();

    void applyAppearance();
    void applyActivationPolicy();
    // Recolours focus mode's dimming while it is on.
    void applyFocusDimOpacity();

    void autoActivateProfile(bool announce);
    void handleActiveProfileChanged(const ProfileSummary &profile);
    void handleActiveSpaceChanged();
    void handlePermissionChange(bool trusted);
    void handleOwnedWindowWillClose(QObject *window);
    // The display reaction: profile matching, live overrides dropped, seam handles refreshed.
    void handleDisplayChange();

    // Where the outside reports arrive; each starts its reaction on a later turn, and only while
    // the matching observer is installed (from launch until shut-down).
    void activeProfileChanged(const ProfileSummary &profile);
    void activeSpaceChanged();
    void screenParametersChanged();
    // A second start of the program asked for the main window.
    void reopenRequested();

    // The Space ordinal that layout lookups use: none while Space bindings are not applied.
    std::optional<int> currentSpaceOrdinalForDisplay(const QString &displayUUID) const;

    // "Paneloom — <profile name>", the tray item's tool tip for an active profile.
    static QString toolTipText(const QString &profileName);

    UpdaterController *updater() const { return m_updater.get(); }
    bool isInputRunning() const { return m_inputRunning; }

Q_SIGNALS:
    // The tray item's tool tip changes to `text` (the active profile changed).
    void statusToolTipChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs `task` on a later turn of the main loop, unless this delegate is gone by then.
    void later(std::chrono::milliseconds delay, std::function<void(AppDelegate &)> task);
    void setInputRunning(bool running);
    void observePreference(bool &pending, void (AppDelegate::*reaction)());
    void refreshSeamHandles();

    // The Null objects that stand in for collaborators left out, and for the pieces of the input
    // machinery the delegate drives until launching made them.
    NoWorld m_noWorld;
    NoOverlays m_noOverlays;
    NoMenus m_noMenus;
    NoAppRules m_noAppRules;
    NoSeamHandles m_noSeamHandles;

    Collaborators m_collaborators;
    // The three collaborators that may be left out, or their Null objects.
    ShellWorld &m_world;
    OverlayControls &m_overlays;
    ShellMenus &m_menus;

    // Made at launch, in the order it starts and stops.
    std::vector<std::unique_ptr<InputService>> m_inputServices;
    AppRuleService *m_appRules = &m_noAppRules;
    SeamHandleService *m_seamHandles = &m_noSeamHandles;
    // Made one turn after launch.
    std::unique_ptr<UpdaterController> m_updater;

    bool m_launched = false;
    bool m_terminated = false;
    bool m_inputRunning = false;
    bool m_profileCallbackInstalled = false;
    bool m_spaceCallbackInstalled = false;
    bool m_displayObserverInstalled = false;
    bool m_windowCloseObserverInstalled = false;
    bool m_appearanceObserved = false;
    bool m_policyObserved = false;
    bool m_appearancePending = false;
    bool m_policyPending = false;
    bool m_resizeHandlesPending = false;
    bool m_focusDimPending = false;
};
