#pragma once

#include "App/Appearance.h"
#include "Hotkeys/HotkeyAction.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The narrow views that the application delegate has of the objects it drives. Each stands for
// a store, controller or window host of its own; adapters over those objects (or the objects
// themselves) implement them, and tests drive the delegate with recording fakes.

// Whether the program presents itself as an ordinary application or only through its tray item.
// Menus and windows read the state; it changes nothing else, since a taskbar lists windows, not
// applications.
enum class ActivationPolicy { Regular, Accessory };

// The application object: appearance of everything the program shows, and its policy.
class ApplicationHost
{
public:
    virtual ~ApplicationHost() = default;
    // Applies `chosen` to the application and every window and panel; none follows the desktop.
    virtual void applyAppearance(std::optional<Appearance::Scheme> chosen) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;
    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
};

// The preferences the delegate reads. The two signals fire after the new value is stored.
class ShellPreferences : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // None: follow the desktop.
    virtual std::optional<Appearance::Scheme> appearance() const = 0;
    virtual bool showInDock() const = 0;
    virtual bool hasSeenFirstRunTour() const = 0;
    virtual bool autoActivateDisplayProfile() const = 0;
    virtual bool autoApplySpaceBinding() const = 0;
    virtual bool showSpaceLayoutHUD() const = 0;

Q_SIGNALS:
    void appearanceChanged();
    void showInDockChanged();
    void liveResizeHandlesEnabledChanged();
    void focusDimOpacityChanged();
};

// The window-management trust (an EWMH window manager to talk to).
class TrustSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isTrusted() const = 0;
    // Reads the trust now; emits trustedChanged when it differs from the last known value.
    virtual void refresh() = 0;
    virtual void startPolling() = 0;

Q_SIGNALS:
    void trustedChanged(bool trusted);
};

// One piece of the input machinery: drag monitor, hold-to-preview monitor, global hot keys,
// app-rule engine or seam handles. stop() undoes start() completely (for the hot keys: every
// grab released and the event handler removed).
class InputService
{
public:
    virtual ~InputService() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The app-rule engine also holds back auto-fill while a scene launches applications.
class AppRuleService : public InputService
{
public:
    virtual void suppressAutoFill(double seconds) = 0;
};

// No app-rule engine: nothing is placed, so there is nothing to hold back.
class NoAppRules final : public AppRuleService
{
public:
    void start() override { }
    void stop() override { }
    void suppressAutoFill(double) override { }
};

// The seam handles also refresh on display changes.
class SeamHandleService : public InputService
{
public:
    virtual void refresh() = 0;
};

// No seam handles: nothing to show or refresh.
class NoSeamHandles final : public SeamHandleService
{
public:
    void start() override { }
    void stop() override { }
    void refresh() override { }
};

// The input machinery launching made.
struct InputMachinery
{
    // Every piece, in the order the delegate starts them; it stops them in the same order.
    std::vector<std::unique_ptr<InputService>> services;
    // Two of the pieces, which the delegate also drives; none (null) when the factory made none.
    AppRuleService *appRules = nullptr;
    SeamHandleService *seamHandles = nullptr;
};

class AppDelegate;

// Builds the controllers that launching creates.
class ControllerFactory
{
public:
    virtual ~ControllerFactory() = default;
    // Makes every controller in launch order, each wired to those made before it; the input
    // machinery among them goes to the caller, which starts it once the window manager is trusted.
    // The controllers report to `delegate` what it carries out itself: the three hot-key actions
    // of the program (AppDelegate::performAppAction; every other action goes to the window
    // actions) and a scene's launch of missing applications (AppDelegate::sceneLaunchesApps).
    // Those connections go with the delegate.
    virtual InputMachinery makeControllers(AppDelegate &delegate) = 0;
    // Hands the appearance to the panels the controllers draw (none follows the application's),
    // also to those they make later. Before launch there are none.
    virtual void applyPanelAppearance(std::optional<Appearance::Scheme> chosen) = 0;
};

// Focus mode and the snap palette, as the delegate's hot-key actions and trust reactions and the
// tray menu need them.
class OverlayControls
{
public:
    virtual ~OverlayControls() = default;
    virtual bool isFocusModeOn() const = 0;
    // Whether focus mode can dim now: only a compositor blends the dimming with the desktop.
    virtual bool canFocusModeDim() const = 0;
    // Flips focus mode; its change callback hears the new state.
    virtual void toggleFocusMode() = 0;
    // Opens the snap palette at the pointer, or closes it when it is open.
    virtual void showSnapPalette() = 0;
    virtual void closeSnapPalette() = 0;
    // Recolours focus mode's dimming with the focusDimOpacity preference of now.
    virtual void applyFocusDimOpacity() = 0;
};

// No focus mode and no snap palette: their hot keys and the trust reaction find nothing to do.
class NoOverlays final : public OverlayControls
{
public:
    bool isFocusModeOn() const override { return false; }
    bool canFocusModeDim() const override { return false; }
    void toggleFocusMode() override { }
    void showSnapPalette() override { }
    void closeSnapPalette() override { }
    void applyFocusDimOpacity() override { }
};

// The program's own windows: main, onboarding and tour.
class OwnedWindows
{
public:
    virtual ~OwnedWindows() = default;
    virtual void showMainWindowOnLayouts() = 0;
    virtual void showMainWindowOnSettings() = 0;
    // Brings the main window back on whatever section it shows (a second start asks for this).
    virtual void reopenMainWindow() = 0;
    virtual void showOnboarding() = 0;
    virtual void showFirstRunTour() = 0;
    virtual bool isOnboardingVisible() const = 0;
    // Closes the onboarding window and forgets it, so the next one is built afresh.
    virtual void dropOnboarding() = 0;
    virtual bool hasVisibleOwnedWindow() const = 0;
    virtual bool isOwnedWindow(const QObject *window) const = 0;
};

// The main menu and the tray item.
class ShellMenus
{
public:
    virtual ~ShellMenus() = default;
    virtual void installApplicationMenu() = 0;
    virtual void installStatusItem() = 0;
    // The tray item sits in a tray now (none runs on a bare window manager).
    virtual bool isStatusItemShown() const = 0;
};

// No main menu and no tray item (the reactions alone, as tests drive them).
class NoMenus final : public ShellMenus
{
public:
    void installApplicationMenu() override { }
    void installStatusItem() override { }
    bool isStatusItemShown() const override { return false; }
};

struct ProfileSummary
{
    QUuid id;
    QString name;
    std::optional<QUuid> autoRestoreSessionID;
};

struct LayoutSummary
{
    QUuid id;
    QString name;
};

// What the profile, display and Space reactions read and change in the stores, the display
// manager, the Space tracker, the scene manager and the layout HUD.
class ShellWorld
{
public:
    virtual ~ShellWorld() = default;
    // One entry per screen in the display manager's order; none for a screen without identity.
    virtual QList<std::optional<QString>> screenIdentities() const = 0;

    virtual std::optional<ProfileSummary> bestMatchingProfile(const QSet<QString> &connectedUUIDs) const = 0;
    virtual std::optional<QUuid> activeProfileID() const = 0;
    // Stores and saves the active profile and reports it through the store's callback.
    virtual void setActiveProfile(const QUuid &id) = 0;
    virtual void clearAllLiveOverrides() = 0;

    // Copies the scene now and answers a task that restores that copy; empty when no scene has
    // the id.
    virtual std::function<void()> sceneRestore(const QUuid &sceneID) = 0;

    virtual std::optional<int> activeSpaceOrdinal(const QString &displayUUID) const = 0;
    // The layout of the display's Space binding for the ordinal; none without binding or layout.
    virtual std::optional<LayoutSummary> spaceBindingLayout(const QString &displayUUID, int ordinal) const = 0;
    virtual void showLayoutHUD(int screenIndex, const QUuid &layoutID, const QString &displayUUID) = 0;

    // Installs the function through which every layout lookup learns a display's current Space
    // ordinal (the layout store's currentSpaceOrdinalForDisplay).
    virtual void setCurrentSpaceOrdinalForDisplay(std::function<std::optional<int>(const QString &)> function) = 0;

    // Deleting a scene clears the hot keys that run it; deleting a layout those that switch to
    // it. Installed at launch, each at its place in the launch order.
    virtual void clearHotkeysOfDeletedScenes() = 0;
    virtual void clearHotkeysOfDeletedLayouts() = 0;
};

// No stores, displays or Spaces: no screen, no profile, no scene and no Space to react to.
class NoWorld final : public ShellWorld
{
public:
    QList<std::optional<QString>> screenIdentities() const override { return {}; }
    std::optional<ProfileSummary> bestMatchingProfile(const QSet<QString> &) const override { return std::nullopt; }
    std::optional<QUuid> activeProfileID() const override { return std::nullopt; }
    void setActiveProfile(const QUuid &) override { }
    void clearAllLiveOverrides() override { }
    std::function<void()> sceneRestore(const QUuid &) override { return {}; }
    std::optional<int> activeSpaceOrdinal(const QString &) const override { return std::nullopt; }
    std::optional<LayoutSummary> spaceBindingLayout(const QString &, int) const override { return std::nullopt; }
    void showLayoutHUD(int, const QUuid &, const QString &) override { }
    void setCurrentSpaceOrdinalForDisplay(std::function<std::optional<int>(const QString &)>) override { }
    void clearHotkeysOfDeletedScenes() override { }
    void clearHotkeysOfDeletedLayouts() override { }
};
