#pragma once

#include "App/ShellInterfaces.h"

// Stand-ins for the objects the delegate drives, used by the program until each real one
// exists: default preferences, no trust (no window manager is assumed), no windows and no
// controllers. Each is replaced by its real object as it lands.

class InterimPreferences final : public ShellPreferences
{
public:
    std::optional<Appearance::Scheme> appearance() const override { return std::nullopt; }
    bool showInDock() const override { return false; }
    bool hasSeenFirstRunTour() const override { return true; }
    bool autoActivateDisplayProfile() const override { return true; }
    bool autoApplySpaceBinding() const override { return true; }
    bool showSpaceLayoutHUD() const override { return true; }
};

class InterimTrust final : public TrustSource
{
public:
    bool isTrusted() const override { return false; }
    void refresh() override {}
    void startPolling() override {}
};

class InterimWindows final : public OwnedWindows
{
public:
    void showMainWindowOnLayouts() override {}
    void showMainWindowOnSettings() override {}
    void reopenMainWindow() override {}
    void showOnboarding() override {}
    void showFirstRunTour() override {}
    bool isOnboardingVisible() const override { return false; }
    void dropOnboarding() override {}
    bool hasVisibleOwnedWindow() const override { return false; }
    bool isOwnedWindow(const QObject *) const override { return false; }
};

class InterimControllers final : public ControllerFactory
{
public:
    std::unique_ptr<SeamHandleService> makeZoneResizeController() override { return nullptr; }
    std::unique_ptr<InputService> makeAppRuleEngine() override { return nullptr; }
    std::unique_ptr<InputService> makeDragMonitor() override { return nullptr; }
    std::unique_ptr<InputService> makePreviewMonitor() override { return nullptr; }
    std::unique_ptr<InputService> makeHotkeyManager(std::function<void(const HotkeyAction &)>) override { return nullptr; }
};

class InterimOverlays final : public OverlayControls
{
public:
    bool isFocusModeOn() const override { return false; }
    void toggleFocusMode() override {}
    void showSnapPalette() override {}
    void closeSnapPalette() override {}
};
