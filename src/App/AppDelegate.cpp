#include "App/AppDelegate.h"

#include "App/TerminationSignals.h"
#include "Logging/Log.h"
#include "Updates/UpdaterController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

// A profile's scene waits this long after the profile became active, so the display change
// that caused it has settled before windows move.
constexpr std::chrono::milliseconds sceneRestoreDelay = 400ms;
// Seconds: long enough for relaunched applications to show their windows.
constexpr double sceneLaunchAutoFillPause = 12.0;

} // namespace

AppDelegate::AppDelegate(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    // Construction order. Each store is made here, in this order:
    //   preferences            (given as m_parts.preferences)
    //   permission: trust read at once, then polled
    m_parts.permission.refresh();
    m_parts.permission.startPolling();
    //   layout store           (loads the library file)
    //   display manager        (reads the screens, observes screen changes)
    //   hot-key bindings       (loads the bindings from the user defaults)
    //   session store          (loads the scenes file)
    //   Space tracker          (reads the Spaces, observes Space changes)
    //   snap palette controller, without a panel
    //   main navigation, on the layouts section and the general settings section
}

AppDelegate::~AppDelegate()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void AppDelegate::later(std::chrono::milliseconds delay, std::function<void(AppDelegate &)> task)
{
    QPointer<AppDelegate> self(this);
    m_parts.scheduler.after(delay, [self, task = std::move(task)] {
        if (self)
            task(*self);
    });
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;

    Log::app().info(QStringLiteral("Paneloom %1 launching")
                        .arg(QStringLiteral("%1 (%2)").arg(m_parts.shortVersion, m_parts.build)));
    Log::app().info(QStringLiteral("Bundle path: %1").arg(m_parts.bundle.path));
    Log::app().info(QStringLiteral("Bundle id: %1").arg(m_parts.bundle.identifier.value_or(QStringLiteral("(nil)"))));

    m_parts.controllers.makeZoneOverlayController();
    m_zoneResizeController = m_parts.controllers.makeZoneResizeController();
    // Wiring point, overlays: the layout HUD controller (preferences) is made here.
    m_appRuleEngine = m_parts.controllers.makeAppRuleEngine();
    m_dragMonitor = m_parts.controllers.makeDragMonitor();
    m_previewMonitor = m_parts.controllers.makePreviewMonitor();
    // Wiring point, window actions: WindowActions (layout store, display manager, preferences)
    // is made by the controller factory before the hot-key manager, which hands it the window
    // actions; then its layoutHUD is set.
    {
        QPointer<AppDelegate> self(this);
        m_hotkeyManager = m_parts.controllers.makeHotkeyManager([self](const HotkeyAction &action) {
            if (self)
                self->performAppAction(action);
        });
    }
    {
        // Windows of the applications a scene launches are the scene's to place, not auto-fill's.
        QPointer<AppDelegate> self(this);
        m_parts.controllers.makeSessionManager([self] {
            if (self && self->m_appRuleEngine)
                self->m_appRuleEngine->suppressAutoFill(sceneLaunchAutoFillPause);
        });
    }
    if (m_parts.world)
        m_parts.world->clearHotkeysOfDeletedScenes();
    // Wiring point, overlays: the snap ghost controller and the process-wide snap feedback
    // handler that animates it; then the focus mode controller (preferences, display manager).

    // The layout store's onActiveProfileChanged arrives through activeProfileChanged().
    m_profileCallbackInstalled = true;
    if (m_parts.world) {
        m_parts.world->clearHotkeysOfDeletedLayouts();
        QPointer<AppDelegate> self(this);
        m_parts.world->setCurrentSpaceOrdinalForDisplay([self](const QString &uuid) -> std::optional<int> {
            if (!self)
                return std::nullopt;
            return self->currentSpaceOrdinalForDisplay(uuid);
        });
    }
    // The Space tracker's onActiveSpaceChanged arrives through activeSpaceChanged().
    m_spaceCallbackInstalled = true;

    if (m_parts.menus) {
        m_parts.menus->installApplicationMenu();
        m_parts.menus->installStatusItem();
    }

    applyAppearance();
    applyActivationPolicy();
    autoActivateProfile(false);

    // The display manager's screen-change notification arrives through screenParametersChanged().
    m_displayObserverInstalled = true;

    {
        QPointer<AppDelegate> self(this);
        m_parts.permission.onTrustedChange = [self](bool trusted) {
            if (self)
                self->later(0ms, [trusted](AppDelegate &d) { d.handlePermissionChange(trusted); });
        };
    }

    if (qApp)
        qApp->installEventFilter(this);
    m_windowCloseObserverInstalled = true;

    // Observation of liveResizeHandlesEnabled (refreshes the seam handles), then of
    // focusDimOpacity (recolours focus mode's dimming while it is on).

    if (m_parts.permission.isTrusted()) {
        startInputMachinery();
        m_parts.windows.showMainWindowOnLayouts();
        if (!m_parts.preferences.hasSeenFirstRunTour())
            m_parts.windows.showFirstRunTour();
    } else {
        // Only the window that says what is missing, tray or not: any other window would cover
        // it, and without a window manager it could not be raised again. Starting the program
        // again shows the main window.
        m_parts.windows.showOnboarding();
    }

    later(0ms, [](AppDelegate &d) {
        Log::app().info(QStringLiteral("initializing %1 updater").arg(QLatin1String(UpdaterController::frameworkName)));
        d.m_updater = std::make_unique<UpdaterController>();
    });
}

void AppDelegate::startInputMachinery()
{
    if (m_dragMonitor)
        m_dragMonitor->start();
    if (m_previewMonitor)
        m_previewMonitor->start();
    if (m_hotkeyManager)
        m_hotkeyManager->start();
    if (m_appRuleEngine)
        m_appRuleEngine->start();
    if (m_zoneResizeController)
        m_zoneResizeController->start();
    m_inputRunning = true;
}

void AppDelegate::stopInputMachinery()
{
    if (m_dragMonitor)
        m_dragMonitor->stop();
    if (m_previewMonitor)
        m_previewMonitor->stop();
    if (m_hotkeyManager)
        m_hotkeyManager->stop();
    if (m_appRuleEngine)
        m_appRuleEngine->stop();
    if (m_zoneResizeController)
        m_zoneResizeController->stop();
    m_inputRunning = false;
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // Quitting before launching finished stops whatever exists.
    stopInputMachinery();
    m_displayObserverInstalled = false;
    m_windowCloseObserverInstalled = false;
    if (qApp)
        qApp->removeEventFilter(this);
}

void AppDelegate::endWith(TerminationSignals &signals)
{
    connect(&signals, &TerminationSignals::received, this, [](int signalNumber) {
        Log::app().info(QStringLiteral("Received signal %1; quitting").arg(signalNumber));
        QCoreApplication::quit();
    });
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

void AppDelegate::checkForUpdatesAction(QObject *sender)
{
    if (m_updater) {
        m_updater->checkForUpdates(sender);
        return;
    }
    Log::app().notice(QStringLiteral("Check for Updates clicked before %1 finished initializing")
                          .arg(QLatin1String(UpdaterController::frameworkName)));
}

void AppDelegate::performAppAction(const HotkeyAction &action)
{
    switch (action.kind()) {
    case HotkeyAction::Kind::runScene: {
        std::function<void()> restore;
        if (m_parts.world)
            restore = m_parts.world->sceneRestore(action.uuid());
        if (!restore) {
            Log::session().info(QStringLiteral("Run Scene hotkey fired for a deleted scene"));
            return;
        }
        restore();
        return;
    }
    case HotkeyAction::Kind::showSnapPalette:
        if (m_parts.overlays)
            m_parts.overlays->showSnapPalette();
        return;
    case HotkeyAction::Kind::toggleFocusMode:
        if (m_parts.overlays)
            m_parts.overlays->toggleFocusMode();
        return;
    default:
        return;
    }
}

void AppDelegate::observePreference(bool &pending, void (AppDelegate::*reaction)())
{
    // One reaction per change, on a later turn, so it reads the stored value; changes that
    // arrive before it ran are covered by it.
    if (pending)
        return;
    pending = true;
    later(0ms, [&pending, reaction](AppDelegate &d) {
        pending = false;
        if (!d.m_terminated)
            (d.*reaction)();
    });
}

void AppDelegate::applyAppearance()
{
    if (!m_appearanceObserved) {
        m_appearanceObserved = true;
        connect(&m_parts.preferences, &ShellPreferences::appearanceChanged, this,
            [this] { observePreference(m_appearancePending, &AppDelegate::applyAppearance); });
    }
    // The application's palette reaches every window and panel, also those made later.
    m_parts.application.applyAppearance(m_parts.preferences.appearance());
    // Then the zone overlay and the layout HUD keep the appearance for the panels they draw.
}

void AppDelegate::applyActivationPolicy()
{
    if (!m_policyObserved) {
        m_policyObserved = true;
        connect(&m_parts.preferences, &ShellPreferences::showInDockChanged, this,
            [this] { observePreference(m_policyPending, &AppDelegate::applyActivationPolicy); });
    }
    const ActivationPolicy wanted = m_parts.preferences.showInDock() || m_parts.windows.hasVisibleOwnedWindow()
        ? ActivationPolicy::Regular
        : ActivationPolicy::Accessory;
    if (m_parts.application.activationPolicy() != wanted)
        m_parts.application.setActivationPolicy(wanted);
}

QString AppDelegate::toolTipText(const QString &profileName)
{
    return QStringLiteral("Paneloom — ") + profileName;
}

void AppDelegate::autoActivateProfile(bool announce)
{
    if (!m_parts.world || !m_parts.preferences.autoActivateDisplayProfile())
        return;
    ShellWorld &world = *m_parts.world;
    QSet<QString> connected;
    for (const std::optional<QString> &identity : world.screenIdentities()) {
        if (identity)
            connected.insert(*identity);
    }
    const std::optional<ProfileSummary> best = world.bestMatchingProfile(connected);
    if (!best)
        return;
    if (world.activeProfileID() == best->id)
        return;
    Log::profile().info(QStringLiteral("Auto-activating profile '%1' for %2 display(s)")
                            .arg(best->name, QString::number(connected.size())));
    world.setActiveProfile(best->id);
    if (announce && setStatusToolTip)
        setStatusToolTip(toolTipText(best->name));
}

void AppDelegate::handleActiveProfileChanged(const ProfileSummary &profile)
{
    if (setStatusToolTip)
        setStatusToolTip(toolTipText(profile.name));
    if (!profile.autoRestoreSessionID || !m_parts.world)
        return;
    // The scene is copied now; a change to it within the delay does not reach this restore.
    std::function<void()> restore = m_parts.world->sceneRestore(*profile.autoRestoreSessionID);
    if (!restore)
        return;
    later(sceneRestoreDelay, [restore = std::move(restore)](AppDelegate &) { restore(); });
}

void AppDelegate::handleDisplayChange()
{
    autoActivateProfile(true);
    if (m_parts.world)
        m_parts.world->clearAllLiveOverrides();
    if (m_zoneResizeController)
        m_zoneResizeController->refresh();
}

void AppDelegate::handleActiveSpaceChanged()
{
    if (!m_parts.preferences.autoApplySpaceBinding() || !m_parts.preferences.showSpaceLayoutHUD())
        return;
    if (!m_parts.world)
        return;
    ShellWorld &world = *m_parts.world;
    const QList<std::optional<QString>> screens = world.screenIdentities();
    for (int i = 0; i < screens.size(); ++i) {
        if (!screens[i])
            continue;
        const QString &uuid = *screens[i];
        const std::optional<int> ordinal = world.activeSpaceOrdinal(uuid);
        if (!ordinal)
            continue;
        const std::optional<LayoutSummary> layout = world.spaceBindingLayout(uuid, *ordinal);
        if (!layout)
            continue;
        Log::profile().info(QStringLiteral("Space %1 on display %2 — applying layout '%3'")
                                .arg(QString::number(*ordinal), uuid, layout->name));
        world.showLayoutHUD(i, layout->id, uuid);
    }
}

void AppDelegate::handlePermissionChange(bool trusted)
{
    Log::app().info(QStringLiteral("Accessibility trust changed: trusted=%1").arg(Log::boolean(trusted)));
    if (trusted) {
        startInputMachinery();
        if (m_parts.windows.isOnboardingVisible()) {
            m_parts.windows.showMainWindowOnLayouts();
            m_parts.windows.dropOnboarding();
        }
        if (!m_parts.preferences.hasSeenFirstRunTour())
            m_parts.windows.showFirstRunTour();
        return;
    }
    Log::app().error(QStringLiteral("The window manager went away mid-session — disabling input and re-prompting"));
    if (m_parts.overlays) {
        if (m_parts.overlays->isFocusModeOn())
            m_parts.overlays->toggleFocusMode();
        m_parts.overlays->closeSnapPalette();
    }
    stopInputMachinery();
    m_parts.windows.showOnboarding();
}

void AppDelegate::handleOwnedWindowWillClose(QObject *window)
{
    if (!window || !m_parts.windows.isOwnedWindow(window))
        return;
    // The closing window still counts as visible until this turn is over.
    later(0ms, [](AppDelegate &d) { d.applyActivationPolicy(); });
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && m_windowCloseObserverInstalled) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow()) {
            QPointer<QObject> window(watched);
            later(0ms, [window](AppDelegate &d) { d.handleOwnedWindowWillClose(window.data()); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::activeProfileChanged(const ProfileSummary &profile)
{
    if (!m_profileCallbackInstalled)
        return;
    later(0ms, [profile](AppDelegate &d) { d.handleActiveProfileChanged(profile); });
}

void AppDelegate::activeSpaceChanged()
{
    if (!m_spaceCallbackInstalled)
        return;
    later(0ms, [](AppDelegate &d) { d.handleActiveSpaceChanged(); });
}

void AppDelegate::screenParametersChanged()
{
    if (!m_displayObserverInstalled)
        return;
    later(0ms, [](AppDelegate &d) { d.handleDisplayChange(); });
}

void AppDelegate::reopenRequested()
{
    m_parts.windows.reopenMainWindow();
}

std::optional<int> AppDelegate::currentSpaceOrdinalForDisplay(const QString &displayUUID) const
{
    if (!m_parts.world || !m_parts.preferences.autoApplySpaceBinding())
        return std::nullopt;
    return m_parts.world->activeSpaceOrdinal(displayUUID);
}
