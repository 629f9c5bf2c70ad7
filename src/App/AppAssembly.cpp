#include "App/AppAssembly.h"

#include "App/MainView.h"
#include "App/WindowTint.h"
#include "App/ZoneResizeService.h"
#include "Apps/AppLauncher.h"
#include "Apps/AppRuleEngine.h"
#include "Display/MainScreen.h"
#include "Drag/DragMonitor.h"
#include "Overlay/OverlayPreviewMonitor.h"
#include "Overlay/ZoneOverlayController.h"
#include "Overlay/ZoneOverlayPanel.h"
#include "Overlay/LayoutHUDController.h"
#include "Overlay/SnapGhostController.h"
#include "Permissions/FirstRunTourView.h"
#include "Permissions/OnboardingView.h"
#include "Settings/DSMenuLook.h"
#include "Settings/DSMessage.h"
#include "Window/WindowSessionManager.h"

#include "Localization/L10n.h"
#include "Logging/Diagnostics.h"
#include "Logging/Log.h"
#include "Platform/GlobalHotkeyBackend.h"
#include "Platform/Platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

AppAssembly::AppAssembly(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_defaults(m_env.defaultsFile, scheduler())
    , m_preferences(m_defaults)
    , m_shellPreferences(m_preferences)
    , m_permissionObject(*m_env.desktop.windows, scheduler())
    , m_permission(m_permissionObject)
    , m_layoutStore(m_env.libraryFile, scheduler())
    , m_displayManager(*m_env.desktop.displays)
    , m_hotkeyBindings(m_defaults, m_env.desktop.hotkeys)
    , m_sessionStore(m_env.sessionsFile, scheduler())
    , m_spaceTracker(*m_env.desktop.desktops, scheduler())
    , m_world(m_layoutStore, m_sessionStore, m_displayManager, m_hotkeyBindings, m_spaceTracker)
    , m_overlays(m_preferences, m_desktopMotion, m_hotkeyBindings, m_displayManager, m_layoutStore, scheduler(),
          panels(), *m_env.desktop.pointer, *m_env.desktop.windows, *m_env.desktop.desktops,
          m_env.desktop.keyboardLayout)
    , m_windows(m_env.application, m_navigation, windowContents())
    , m_commands(m_layoutStore, m_sessionStore, m_displayManager, m_windows, m_overlays, *m_env.desktop.windows,
          *m_env.desktop.pointer, m_dialogs)
    , m_statusItem(StatusItem::Sources{m_layoutStore, m_sessionStore, m_displayManager, m_overlays, m_permission},
          StatusItem::Look{m_env.trayColors, m_env.desktopScheme, {}})
    , m_saveFailureAlert(m_layoutStore, m_sessionStore, m_defaults)
{
    // Menus and tooltips round their corners only where a compositor blends them.
    DSMenuLook::setTranslucentWindows(panels().isCompositorRunning());
    connect(&panels(), &FloatingPanels::compositorChanged, this, &DSMenuLook::setTranslucentWindows);

    // The tray menu's tile, gather and scene commands reach the window actions and the scene
    // manager once launching made them (makeControllers).
    connect(&m_commands, &ShellCommands::snapGridRequested, &m_overlays,
        [this] { m_overlays.showSnapGrid(m_statusItem.iconGeometry()); });
    connect(&m_commands, &ShellCommands::quitRequested, this, &QCoreApplication::quit);

    m_delegate = std::make_unique<AppDelegate>(
        AppDelegate::Collaborators{m_env.application, m_shellPreferences, m_permission, m_windows, *this,
            scheduler(), &m_world, &m_overlays, this, m_env.bundle, m_env.shortVersion, m_env.build});

    connect(&m_windows, &WindowHost::aboutToPresent, m_delegate.get(), &AppDelegate::applyAppearance);
    connect(&m_windows, &WindowHost::windowMade, &m_preferences,
        [this](QWidget *window) { WindowTint::attach(*window, m_preferences); });
    connect(
        &m_windows, &WindowHost::tourDismissed, &m_preferences, [this] { m_preferences.setHasSeenFirstRunTour(true); });

    // The outside reports reach the delegate, which reacts only while it observes them.
    connect(&m_layoutStore, &LayoutStore::activeProfileSwitched, m_delegate.get(),
        [delegate = m_delegate.get()](const DisplayProfile &profile) {
            delegate->activeProfileChanged(ProfileSummary{profile.id, profile.name, profile.autoRestoreSessionID});
        });
    connect(
        &m_displayManager, &DisplayManager::screensChanged, m_delegate.get(), &AppDelegate::screenParametersChanged);
    connect(&m_spaceTracker, &SpaceTracker::activeSpaceChanged, m_delegate.get(), &AppDelegate::activeSpaceChanged);

    connect(&m_statusItem, &StatusItem::commandChosen, &m_commands, &ShellCommands::run);
    connect(m_delegate.get(), &AppDelegate::statusToolTipChanged, &m_statusItem, &StatusItem::setToolTip);

    // However many scenes the file holds, reading them never holds back the first window: they
    // are read once it has been painted (whatever needs them sooner reads them when it asks).
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

bool AppAssembly::eventFilter(QObject *watched, QEvent *event)
{
    // A window of the program's own, not a floating panel painted ahead.
    if (event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window()->windowType() == Qt::Window) {
        QCoreApplication::instance()->removeEventFilter(this);
        const QPointer<AppAssembly> self(this);
        scheduler().after(std::chrono::milliseconds(0), [self] {
            if (!self)
                return;
            self->m_sessionStore.load();
            // The zone overlay's pictures cost a first hold of the snap modifier several times what
            // a later one costs; they are drawn once here, in the next idle turn, instead.
            self->scheduler().after(std::chrono::milliseconds(0), [self] {
                if (self && self->m_zoneOverlay)
                    self->m_zoneOverlay->drawPanelsAhead();
            });
        });
    }
    return QObject::eventFilter(watched, event);
}

WindowHost::Contents AppAssembly::windowContents()
{
    WindowHost::Contents contents;
    contents.onboarding = [this] { return new OnboardingView(m_permissionObject, m_preferences); };
    contents.tour = [this](std::function<void()> dismiss) {
        return new FirstRunTourView(m_preferences, m_hotkeyBindings, m_env.desktop.keyboardLayout, std::move(dismiss));
    };
    contents.main = [this] {
        return new MainView(MainView::Inputs{m_navigation, m_layoutStore, m_displayManager, m_preferences,
            m_permissionObject, m_hotkeyBindings, m_sessionStore, m_spaceTracker, scheduler(), *m_env.desktop.windows,
            [this](const QString &name) {
                if (m_sessionManager)
                    m_sessionManager->capture(name);
            },
            [this](const WindowSession &scene) {
                if (m_sessionManager)
                    m_sessionManager->restore(scene);
            },
            [this](const Layout &layout, const Screen &screen) {
                if (m_zoneOverlay) {
                    m_zoneOverlay->previewLayout(layout, screen, 1.6);
                    return;
                }
                Log::app().info(
                    QStringLiteral("No overlay to preview layout %1 on display %2")
                        .arg(layout.id.toString(QUuid::WithoutBraces), screen.displayUUID.value_or(screen.name)));
            },
            m_env.desktop.keyboardLayout, m_env.desktop.appIds});
    };
    return contents;
}

AppAssembly::~AppAssembly()
{
    // The delegate goes first: it holds the input machinery, which refers to the stores and the
    // controllers made here. Every connection made here goes with its sender or its receiver.
    m_delegate.reset();
}

QList<MenuEntry> AppAssembly::statusMenuModel() const
{
    return m_statusItem.model();
}

void AppAssembly::installApplicationMenu()
{
    MainMenu::Commands commands;
    commands.about = [this] { about(); };
    commands.checkForUpdates = [this] { m_delegate->checkForUpdatesAction(nullptr); };
    commands.openSettings = [this] { m_commands.openSettings(); };
    commands.closeAllWindows = [this] { m_windows.hideAll(); };
    commands.quit = [] { QCoreApplication::quit(); };
    commands.openDocumentation = [this] { openURL(Diagnostics::documentationURL()); };
    commands.showTips = [this] { m_windows.showFirstRunTour(); };
    commands.reportBug
        = [this] { openURL(Diagnostics::newIssueURL(QStringLiteral("bug.yml"), QStringLiteral("[Bug] "))); };
    commands.requestFeature
        = [this] { openURL(Diagnostics::newIssueURL(QStringLiteral("feature.yml"), QStringLiteral("[Feature] "))); };
    commands.bringAllToFront = [this] {
        for (QWidget *window : m_windows.ownedWindows()) {
            if (window->isVisible())
                window->raise();
        }
    };
    commands.openEditor = [this] { m_commands.openEditor(); };
    m_windows.installMenus(MainMenu::makeActions(commands, this));
}

void AppAssembly::installStatusItem()
{
    m_statusItem.install();
}

void AppAssembly::about()
{
    DSMessage box(L10n::text("About Paneloom"), QStringLiteral("Paneloom"),
        m_env.build == QLatin1String("0") ? L10n::text("Version %1").arg(m_env.shortVersion)
                                          : L10n::text("Version %1 (%2)").arg(m_env.shortVersion, m_env.build));
    box.exec();
}

void AppAssembly::openURL(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        Log::app().error(QStringLiteral("Could not open %1").arg(url.toString()));
}

QString AppAssembly::ownAppId() const
{
    // The id the program's own windows carry (its desktop-file name).
    return m_env.bundle.identifier.value_or(QStringLiteral("com.orvaneapp.paneloom"));
}

InputMachinery AppAssembly::makeControllers(AppDelegate &delegate)
{
    Scheduler &scheduler = this->scheduler();
    FloatingPanels &panels = this->panels();

    makeZoneOverlay();
    auto seamHandles
        = std::make_unique<ZoneResizeService>(m_layoutStore, m_displayManager, m_preferences, panels,
        *m_env.desktop.windows, *m_env.desktop.desktops, *m_env.desktop.displays, scheduler);
    auto appRules = std::make_unique<AppRuleEngineService>(std::make_unique<AppRuleEngine>(
        m_layoutStore, m_displayManager, m_preferences, *m_env.desktop.windows, m_env.desktop.appIds,
        *m_env.desktop.desktops, scheduler, ownAppId()));
    m_appRuleEngine = &appRules->controller();
    auto drag
        = std::make_unique<ControllerService<DragMonitor>>(std::make_unique<DragMonitor>(*m_zoneOverlay, m_preferences,
            *m_appRuleEngine, m_displayManager, m_snapFeedback, *m_env.desktop.pointer, *m_env.desktop.dragObserver,
            *m_env.desktop.windows, *m_env.desktop.desktops, scheduler));
    auto preview = std::make_unique<ControllerService<OverlayPreviewMonitor>>(
        std::make_unique<OverlayPreviewMonitor>(
            *m_zoneOverlay, m_preferences, *m_env.desktop.pointer, *m_env.desktop.displays, scheduler));

    // The one layout HUD: the window actions show it for the layout changes they make, the Space
    // reaction for a desktop's bound layout.
    m_layoutHUD = std::make_unique<LayoutHUDController>(m_preferences, panels, *m_env.desktop.displays, scheduler);
    connect(&m_world, &StoreWorld::layoutHUDRequested, m_layoutHUD.get(), &LayoutHUDController::show);
    // Focus mode turned on where it cannot dim says so on screen, where the user looks.
    connect(&m_overlays, &ShellOverlays::focusModeNeedsCompositor, m_layoutHUD.get(), [this] {
        if (const std::optional<Screen> screen = MainScreen::of(m_displayManager.screens(), *m_env.desktop.windows, *m_env.desktop.displays))
            m_layoutHUD->showNotice(L10n::text("Focus mode needs a compositing manager"), *screen,
                screen->displayUUID.value_or(screen->outputName));
    });
    m_windowActions = std::make_unique<WindowActions>(m_layoutStore, m_displayManager, m_preferences,
        *m_env.desktop.windows, m_env.desktop.appIds, *m_env.desktop.desktops, scheduler, m_layoutHUD.get(),
        &m_snapFeedback);
    connect(&m_overlays, &ShellOverlays::snapRequested, m_windowActions.get(), &WindowActions::snap);
    connect(
        &m_commands, &ShellCommands::tileRequested, m_windowActions.get(), &WindowActions::tileWindowsIntoActiveLayout);
    connect(&m_commands, &ShellCommands::gatherRequested, m_windowActions.get(),
        [actions = m_windowActions.get()](const Screen &screen) {
            const int moved = actions->gatherOffScreenWindows(screen);
            Log::app().info(QStringLiteral("Gather stray windows: moved %1").arg(moved));
        });
    std::unique_ptr<InputService> hotkeys = makeHotkeys(delegate);

    m_sessionManager = std::make_unique<WindowSessionManager>(
        m_sessionStore, m_displayManager, *m_env.desktop.windows, m_env.desktop.appIds, scheduler, ownAppId(),
        AppLauncher::launch);
    connect(m_sessionManager.get(), &WindowSessionManager::willLaunchApps, &delegate, &AppDelegate::sceneLaunchesApps);
    connect(&m_commands, &ShellCommands::sceneCaptureRequested, m_sessionManager.get(), &WindowSessionManager::capture);
    connect(&m_commands, &ShellCommands::sceneRestoreRequested, m_sessionManager.get(), &WindowSessionManager::restore);
    connect(&m_world, &StoreWorld::sceneRestoreRequested, m_sessionManager.get(), &WindowSessionManager::restore);
    makeSnapGhost();

    InputMachinery made;
    made.appRules = appRules.get();
    made.seamHandles = seamHandles.get();
    // The order the machinery starts and stops in.
    made.services.push_back(std::move(drag));
    made.services.push_back(std::move(preview));
    made.services.push_back(std::move(hotkeys));
    made.services.push_back(std::move(appRules));
    made.services.push_back(std::move(seamHandles));
    return made;
}

void AppAssembly::makeZoneOverlay()
{
    m_zoneOverlay = std::make_unique<ZoneOverlayController>(m_layoutStore, m_displayManager, m_preferences,
        m_desktopMotion, scheduler(), [this](const Screen &) -> std::unique_ptr<ZoneOverlaySurface> {
            return std::make_unique<ZoneOverlayPanel>(panels(), scheduler());
        });
    // The overlay keeps the chosen look for its panels; the application's palette covers the
    // desktop's own. It follows the choice one turn after it changes, as the delegate does.
    const auto applyAppearance = [this] {
        const auto scheme = m_shellPreferences.appearance();
        m_zoneOverlay->applyAppearance(scheme ? std::optional<QPalette>(Appearance::palette(*scheme)) : std::nullopt);
    };
    applyAppearance();
    connect(&m_shellPreferences, &ShellPreferences::appearanceChanged, m_zoneOverlay.get(), applyAppearance,
        Qt::QueuedConnection);
    // A panel made and painted ahead shows in a few milliseconds; a cold one took up to 0.7 s.
    m_zoneOverlay->preparePanels();
    connect(&m_displayManager, &DisplayManager::screensChanged, m_zoneOverlay.get(),
        [this] { m_zoneOverlay->preparePanels(); });
}

std::unique_ptr<InputService> AppAssembly::makeHotkeys(AppDelegate &delegate)
{
    auto manager = std::make_unique<HotkeyManager>(
        m_hotkeyBindings, *m_env.desktop.hotkeys, scheduler(), m_env.desktop.keyboardLayout);
    // Moves the window actions held back run first, in connection order, so that the program's
    // own action acts after every earlier key.
    connect(
        manager.get(), &HotkeyManager::applicationActionPressed, m_windowActions.get(), &WindowActions::runHeldBack);
    connect(manager.get(), &HotkeyManager::applicationActionPressed, &delegate, &AppDelegate::performAppAction);
    connect(manager.get(), &HotkeyManager::windowActionPressed, m_windowActions.get(), &WindowActions::perform);
    // A window manager that goes or comes may let go of chords it held, or take some.
    connect(m_env.desktop.windows, &WindowSystem::windowManagerChanged, manager.get(),
        &HotkeyManager::retryHeldElsewhere);
    m_hotkeyManager = manager.get();
    return std::make_unique<ControllerService<HotkeyManager>>(std::move(manager));
}

void AppAssembly::makeSnapGhost()
{
    m_snapGhost = std::make_unique<SnapGhostController>(m_preferences, m_desktopMotion, panels(), scheduler());
    connect(&m_snapFeedback, &SnapFeedback::snapAnimated, m_snapGhost.get(), &SnapGhostController::animate);
}

void AppAssembly::applyPanelAppearance(std::optional<Appearance::Scheme> chosen)
{
    if (m_layoutHUD)
        m_layoutHUD->applyAppearance(chosen ? std::optional<QPalette>(Appearance::palette(*chosen)) : std::nullopt);
}
