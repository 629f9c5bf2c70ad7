#pragma once

#include "App/MainBundle.h"
#include "App/ShellInterfaces.h"
#include "Platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TerminationSignals;
class UpdaterController;

// The root object of the running program. It builds everything in a fixed order (the stores
// while it is constructed, the controllers when launching has finished), wires their callbacks,
// starts the input machinery once the window manager can be trusted, reacts to profile, Space,
// display, trust and window changes, and stops the machinery when the program ends.
//
// Every callback it hands out holds it weakly, and every reaction to an outside change runs in
// a task of its own, after the reporting operation has returned.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        ApplicationHost &application;
        ShellPreferences &preferences;
        TrustSource &permission;
        OwnedWindows &windows;
        ControllerFactory &controllers;
        Scheduler &scheduler;
        // None until the stores, display manager and Space tracker exist: the reactions to
        // profile, display and Space changes then do nothing.
        ShellWorld *world = nullptr;
        // None until focus mode and the snap palette exist: their hot keys then do nothing.
        OverlayControls *overlays = nullptr;
        // None: no main menu and no tray item (tests of the reactions alone).
        ShellMenus *menus = nullptr;
        BundleInfo bundle;
        QString shortVersion;
        QString build;
    };

    explicit AppDelegate(Parts parts, QObject *parent = nullptr);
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

    // Sets the tray item's tool tip; empty while there is no tray item.
    std::function<void(const QString &)> setStatusToolTip;

    UpdaterController *updater() const { return m_updater.get(); }
    bool isInputRunning() const { return m_inputRunning; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs `task` on a later turn of the main loop, unless this delegate is gone by then.
    void later(std::chrono::milliseconds delay, std::function<void(AppDelegate &)> task);
    void startInputMachinery();
    void stopInputMachinery();
    void observePreference(bool &pending, void (AppDelegate::*reaction)());
    void refreshSeamHandles();

    Parts m_parts;

    // Made at launch, in this order (between them sit the overlay, HUD and window controllers).
    std::unique_ptr<SeamHandleService> m_zoneResizeController;
    std::unique_ptr<AppRuleService> m_appRuleEngine;
    std::unique_ptr<InputService> m_dragMonitor;
    std::unique_ptr<InputService> m_previewMonitor;
    std::unique_ptr<InputService> m_hotkeyManager;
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
