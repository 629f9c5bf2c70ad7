/*
 * Launches the application's parts and then turns outside reports into reactions on them. Reports
 * about profiles, Spaces and displays enter through small gate methods, which check an installed
 * flag and queue the matching handler with later(). Preference changes go through
 * observePreference() instead, which merges bursts into one reaction.
 * applicationDidFinishLaunching() has to run before the gates let anything through, and
 * applicationWillTerminate() stops input and closes the display and window gates again.
 */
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

// m_world, m_overlays and m_menus bind either to the given object or to a member Null object, so
// the other methods call them without null checks. This depends on the declaration order in the
// header: the Null objects come first, then m_collaborators, whose pointers the references read
// after the move.
AppDelegate::AppDelegate(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_collaborators(std::move(collaborators))
    , m_world(m_collaborators.world ? *m_collaborators.world : m_noWorld)
    , m_overlays(m_collaborators.overlays ? *m_collaborators.overlays : m_noOverlays)
    , m_menus(m_collaborators.menus ? *m_collaborators.menus : m_noMenus)
{
    // The trust is read at once, then polled; nothing reacts to it before launching finished.
    m_collaborators.permission.refresh();
    m_collaborators.permission.startPolling();
}

AppDelegate::~AppDelegate()
{
    // qApp is null once the application object is destroyed, which may happen before this object
    // goes. After a normal shut-down the filter is already removed, and removing it again does
    // nothing.
    if (qApp)
        qApp->removeEventFilter(this);
}

void AppDelegate::later(std::chrono::milliseconds delay, std::function<void(AppDelegate &)> task)
{
    // The QPointer turns null when the delegate is destroyed, so a task the scheduler still holds
    // is skipped. That is also what lets tasks keep references to the delegate's own members.
    QPointer<AppDelegate> self(this);
    m_collaborators.scheduler.after(delay, [self, task = std::move(task)] {
        if (self)
            task(*self);
    });
}

void AppDelegate::applicationDidFinishLaunching()
{
    // A repeated call would make a second set of controllers and connect the signals again, so
    // only the first one goes through.
    if (m_launched)
        return;
    m_launched = true;

    Log::app().info(QStringLiteral("Paneloom %1 launching")
                        .arg(QStringLiteral("%1 (%2)").arg(m_collaborators.shortVersion, m_collaborators.build)));
    Log::app().info(QStringLiteral("Bundle path: %1").arg(m_collaborators.bundle.path));
    Log::app().info(
        QStringLiteral("Bundle id: %1").arg(m_collaborators.bundle.identifier.value_or(QStringLiteral("(nil)"))));

    InputMachinery made = m_collaborators.controllers.makeControllers(*this);
    // Only the services are owned here; appRules and seamHandles are plain pointers that this
    // class does not delete. A null one leaves the Null object in place, so m_appRules and
    // m_seamHandles can be called at any time.
    m_inputServices = std::move(made.services);
    if (made.appRules)
        m_appRules = made.appRules;
    if (made.seamHandles)
        m_seamHandles = made.seamHandles;
    m_world.clearHotkeysOfDeletedScenes();

    // The layout store's activeProfileSwitched arrives through activeProfileChanged().
    m_profileCallbackInstalled = true;
    m_world.clearHotkeysOfDeletedLayouts();
    const QPointer<AppDelegate> self(this);
    // The world may keep this function longer than the delegate lives; it then answers none, as it
    // does when Space bindings are switched off.
    m_world.setCurrentSpaceOrdinalForDisplay([self](const QString &uuid) -> std::optional<int> {
        if (!self)
            return std::nullopt;
        return self->currentSpaceOrdinalForDisplay(uuid);
    });
    // The Space tracker's activeSpaceChanged arrives through activeSpaceChanged().
    m_spaceCallbackInstalled = true;

    m_menus.installApplicationMenu();
    m_menus.installStatusItem();

    applyAppearance();
    applyActivationPolicy();
    // The profile gate is already open, so a report caused by this activation still gets its
    // reaction on a later turn. The tool tip is left to that reaction, hence no announcement here.
    autoActivateProfile(false);

    // The display manager's screen-change notification arrives through screenParametersChanged().
    m_displayObserverInstalled = true;

    connect(&m_collaborators.permission, &TrustSource::trustedChanged, this,
        [this](bool trusted) { later(0ms, [trusted](AppDelegate &d) { d.handlePermissionChange(trusted); }); });

    if (qApp)
        qApp->installEventFilter(this);
    m_windowCloseObserverInstalled = true;

    // Observation of liveResizeHandlesEnabled (the refresh itself applies it), then of
    // focusDimOpacity (recolours focus mode's dimming while it is on).
    connect(&m_collaborators.preferences, &ShellPreferences::liveResizeHandlesEnabledChanged, this,
        [this] { observePreference(m_resizeHandlesPending, &AppDelegate::refreshSeamHandles); });
    connect(&m_collaborators.preferences, &ShellPreferences::focusDimOpacityChanged, this,
        [this] { observePreference(m_focusDimPending, &AppDelegate::applyFocusDimOpacity); });

    // Without trust the services stay stopped and the tour is held back;
    // handlePermissionChange(true) catches up on both.
    if (m_collaborators.permission.isTrusted()) {
        setInputRunning(true);
        m_collaborators.windows.showMainWindowOnLayouts();
        if (!m_collaborators.preferences.hasSeenFirstRunTour())
            m_collaborators.windows.showFirstRunTour();
    } else {
        // Only the window that says what is missing, tray or not: any other window would cover
        // it, and without a window manager it could not be raised again. Starting the program
        // again shows the main window.
        m_collaborators.windows.showOnboarding();
    }

    // Queued so that launching returns first. Until the task has run m_updater is null, and
    // checkForUpdatesAction() only logs the click.
    later(0ms, [](AppDelegate &d) {
        Log::app().info(QStringLiteral("initializing %1 updater").arg(QLatin1String(UpdaterController::frameworkName)));
        d.m_updater = std::make_unique<UpdaterController>();
    });
}

void AppDelegate::setInputRunning(bool running)
{
    // Services start and stop in the same order, the one makeControllers() returned. The current
    // state is not checked, so a service has to accept stop() without an earlier start(), as
    // happens when the program ends before it was ever trusted.
    for (const std::unique_ptr<InputService> &service : m_inputServices) {
        if (running)
            service->start();
        else
            service->stop();
    }
    m_inputRunning = running;
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    // Set before the work, so a second call returns at once and preference reactions still waiting
    // in observePreference() do nothing.
    m_terminated = true;
    // Quitting before launching finished stops whatever exists.
    setInputRunning(false);
    m_displayObserverInstalled = false;
    m_windowCloseObserverInstalled = false;
    if (qApp)
        qApp->removeEventFilter(this);
}

void AppDelegate::endWith(TerminationSignals &signals)
{
    // A signal only asks the event loop to quit. The shut-down itself hangs on aboutToQuit, so it
    // also runs when the program quits for another reason.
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
        // An empty function means the scene no longer exists. It has to be tested, because calling
        // an empty std::function throws.
        const std::function<void()> restore = m_world.sceneRestore(action.uuid());
        if (!restore) {
            Log::session().info(QStringLiteral("Run Scene hotkey fired for a deleted scene"));
            return;
        }
        restore();
        return;
    }
    case HotkeyAction::Kind::showSnapPalette:
        m_overlays.showSnapPalette();
        return;
    case HotkeyAction::Kind::toggleFocusMode:
        m_overlays.toggleFocusMode();
        return;
    default:
        return;
    }
}

void AppDelegate::sceneLaunchesApps()
{
    m_appRules->suppressAutoFill(sceneLaunchAutoFillPause);
}

void AppDelegate::observePreference(bool &pending, void (AppDelegate::*reaction)())
{
    // One reaction per change, on a later turn, so it reads the stored value; changes that
    // arrive before it ran are covered by it.
    if (pending)
        return;
    pending = true;
    // The flag is captured by reference, so it must be a member of this delegate and not a local
    // variable: later() drops the task once the delegate is gone, and the reference is not used
    // after that.
    later(0ms, [&pending, reaction](AppDelegate &d) {
        // Cleared before the reaction runs, so a change that the reaction itself causes is queued
        // anew instead of being lost.
        pending = false;
        if (!d.m_terminated)
            (d.*reaction)();
    });
}

void AppDelegate::applyAppearance()
{
    // Each change of the setting calls this method again, so without the flag every change would
    // add another connection to the same signal.
    if (!m_appearanceObserved) {
        m_appearanceObserved = true;
        connect(&m_collaborators.preferences, &ShellPreferences::appearanceChanged, this,
            [this] { observePreference(m_appearancePending, &AppDelegate::applyAppearance); });
    }
    // The application's palette reaches every window and panel, also those made later.
    m_collaborators.application.applyAppearance(m_collaborators.preferences.appearance());
    // Then the zone overlay and the layout HUD keep the appearance for the panels they draw.
    m_collaborators.controllers.applyPanelAppearance(m_collaborators.preferences.appearance());
}

void AppDelegate::applyActivationPolicy()
{
    if (!m_policyObserved) {
        m_policyObserved = true;
        connect(&m_collaborators.preferences, &ShellPreferences::showInDockChanged, this,
            [this] { observePreference(m_policyPending, &AppDelegate::applyActivationPolicy); });
    }
    // Either reason is enough for Regular. With showInDock off, one visible owned window still
    // gives Regular, and the first call after the last such window has gone gives Accessory.
    const ActivationPolicy wanted
        = m_collaborators.preferences.showInDock() || m_collaborators.windows.hasVisibleOwnedWindow()
        ? ActivationPolicy::Regular
        : ActivationPolicy::Accessory;
    if (m_collaborators.application.activationPolicy() != wanted)
        m_collaborators.application.setActivationPolicy(wanted);
}

void AppDelegate::applyFocusDimOpacity()
{
    if (m_overlays.isFocusModeOn())
        m_overlays.applyFocusDimOpacity();
}

QString AppDelegate::toolTipText(const QString &profileName)
{
    return QStringLiteral("Paneloom — ") + profileName;
}

void AppDelegate::autoActivateProfile(bool announce)
{
    if (!m_collaborators.preferences.autoActivateDisplayProfile())
        return;
    QSet<QString> connected;
    // Screens without an identity are left out and equal identities count once. With the
    // identities A, A and none, the set holds only A, and the log below reports 1 display.
    for (const std::optional<QString> &identity : m_world.screenIdentities()) {
        if (identity)
            connected.insert(*identity);
    }
    const std::optional<ProfileSummary> best = m_world.bestMatchingProfile(connected);
    if (!best)
        return;
    // Display reports can repeat without changing the match; stopping here avoids setting and
    // announcing the same profile again.
    if (m_world.activeProfileID() == best->id)
        return;
    Log::profile().info(QStringLiteral("Auto-activating profile '%1' for %2 display(s)")
                            .arg(best->name, QString::number(connected.size())));
    m_world.setActiveProfile(best->id);
    if (announce)
        Q_EMIT statusToolTipChanged(toolTipText(best->name));
}

void AppDelegate::handleActiveProfileChanged(const ProfileSummary &profile)
{
    Q_EMIT statusToolTipChanged(toolTipText(profile.name));
    if (!profile.autoRestoreSessionID)
        return;
    // The scene is copied now; a change to it within the delay does not reach this restore.
    std::function<void()> restore = m_world.sceneRestore(*profile.autoRestoreSessionID);
    // The scene the profile names may have been deleted. The profile stays active then, and no
    // restore is queued.
    if (!restore)
        return;
    later(sceneRestoreDelay, [restore = std::move(restore)](AppDelegate &) { restore(); });
}

void AppDelegate::handleDisplayChange()
{
    // The profile is matched and the overrides are dropped first, so the handles are refreshed
    // against the resulting state.
    autoActivateProfile(true);
    m_world.clearAllLiveOverrides();
    m_seamHandles->refresh();
    Log::app().debug(QStringLiteral("Displays changed; zone sizes from seam drags dropped"));
}

void AppDelegate::refreshSeamHandles()
{
    m_seamHandles->refresh();
}

void AppDelegate::handleActiveSpaceChanged()
{
    // Both settings must be on because the only effect here is the HUD. Layout lookups get their
    // Space from currentSpaceOrdinalForDisplay(), which depends on autoApplySpaceBinding alone.
    if (!m_collaborators.preferences.autoApplySpaceBinding() || !m_collaborators.preferences.showSpaceLayoutHUD())
        return;
    const QList<std::optional<QString>> screens = m_world.screenIdentities();
    // The HUD is given the screen's place in the full list, so skipped screens still count. With
    // the identities A, none and C, the HUD for C gets index 2, not 1.
    for (int i = 0; i < screens.size(); ++i) {
        if (!screens[i])
            continue;
        const QString &uuid = *screens[i];
        const std::optional<int> ordinal = m_world.activeSpaceOrdinal(uuid);
        if (!ordinal)
            continue;
        const std::optional<LayoutSummary> layout = m_world.spaceBindingLayout(uuid, *ordinal);
        if (!layout)
            continue;
        Log::profile().info(QStringLiteral("Space %1 on display %2 — applying layout '%3'")
                                .arg(QString::number(*ordinal), uuid, layout->name));
        m_world.showLayoutHUD(i, layout->id, uuid);
    }
}

void AppDelegate::handlePermissionChange(bool trusted)
{
    Log::app().info(QStringLiteral("Accessibility trust changed: trusted=%1").arg(Log::boolean(trusted)));
    if (trusted) {
        setInputRunning(true);
        // The main window opens only in place of a visible onboarding window. If the user has
        // closed that one, regained trust starts input without opening the main window.
        if (m_collaborators.windows.isOnboardingVisible()) {
            m_collaborators.windows.showMainWindowOnLayouts();
            m_collaborators.windows.dropOnboarding();
        }
        if (!m_collaborators.preferences.hasSeenFirstRunTour())
            m_collaborators.windows.showFirstRunTour();
        return;
    }
    Log::app().error(QStringLiteral("The window manager went away mid-session — disabling input and re-prompting"));
    // toggleFocusMode() takes no direction, so it is called only while the mode is on; otherwise
    // losing trust would switch it on.
    if (m_overlays.isFocusModeOn())
        m_overlays.toggleFocusMode();
    m_overlays.closeSnapPalette();
    setInputRunning(false);
    m_collaborators.windows.showOnboarding();
}

void AppDelegate::handleOwnedWindowWillClose(QObject *window)
{
    if (!window || !m_collaborators.windows.isOwnedWindow(window))
        return;
    // The closing window still counts as visible until this turn is over.
    later(0ms, [](AppDelegate &d) { d.applyActivationPolicy(); });
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of other objects too, so the type is
    // checked first. Close events of child widgets are passed over, since only windows matter to
    // the activation policy.
    if (event->type() == QEvent::Close && m_windowCloseObserverInstalled) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow()) {
            // The window may be destroyed before the task runs and then arrives as null. If it
            // refuses to close instead, nothing is lost: the policy is computed later from what is
            // still visible.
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
    // The profile is captured by value, because the caller's reference need not be valid on the
    // later turn.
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
    m_collaborators.windows.reopenMainWindow();
}

std::optional<int> AppDelegate::currentSpaceOrdinalForDisplay(const QString &displayUUID) const
{
    if (!m_collaborators.preferences.autoApplySpaceBinding())
        return std::nullopt;
    return m_world.activeSpaceOrdinal(displayUUID);
}
