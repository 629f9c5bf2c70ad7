/*
 * Provides fakes that write their calls as short texts into one CallLog and answer questions from
 * public fields, which a test sets beforehand. ShellStores bundles real stores with a simulated
 * desktop, while ShellFixture wires the fakes into an AppDelegate. The fakes keep a reference to
 * the log, so the log has to be built before them and outlive them. A test arranges the fields,
 * drives the delegate or the commands, then compares log.take() with the expected texts in order.
 */
#pragma once

#include "App/AppDelegate.h"
#include "App/ShellInterfaces.h"
#include "Display/DisplayManager.h"
#include "Models/Layout.h"
#include "Persistence/LayoutStore.h"
#include "Persistence/SessionStore.h"
#include "Platform/Sim/FakeScheduler.h"
#include "Platform/Sim/SimPlatform.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

// A layout of one zone over the whole screen, for tests that only care about its name.
inline Layout layout(const QString &name)
{
    // Fresh ids are drawn on each call, so two layouts with the same name still differ by id,
    // which is what the tests compare.
    return Layout{QUuid::createUuid(), name, {Zone{QUuid::createUuid(), QRectF(0, 0, 1, 1), std::nullopt}}, false};
}

// Recording stand-ins for everything the application delegate drives. Every call lands in one
// shared list, so a test can check the order across objects.
struct CallLog
{
    QStringList calls;
    void add(const QString &call) { calls.append(call); }
    // Hands over the entries and empties the list, so the next call returns just what was logged
    // in between.
    QStringList take()
    {
        QStringList taken = calls;
        calls.clear();
        return taken;
    }
};

// Real stores on private files and a simulated desktop, for the tests of what the tray reads and
// runs. The test adds the screens it needs, then refreshes the display manager.
struct ShellStores
{
    // The members build on one another from top to bottom: the simulator needs the scheduler, the
    // stores need the directory for their paths, and the display manager needs the simulator.
    // Destruction runs the other way, so the directory is removed after the stores are gone.
    FakeScheduler scheduler;
    SimPlatform sim{scheduler};
    QTemporaryDir dir;
    LayoutStore layouts{dir.filePath(QStringLiteral("library.json"))};
    SessionStore sessions{dir.filePath(QStringLiteral("sessions.json"))};
    DisplayManager displays{sim.displays()};
    CallLog log;
};

class FakeApplication final : public ApplicationHost
{
public:
    explicit FakeApplication(CallLog &log)
        : m_log(log)
    { }
    void applyAppearance(std::optional<Appearance::Scheme> chosen) override
    {
        // The missing value is tested first because the next branch dereferences it. No choice
        // logs "appearance system", Dark logs "appearance dark", and whatever else is chosen logs
        // "appearance light".
        m_log.add(QStringLiteral("appearance ")
            + (!chosen                                    ? QStringLiteral("system")
                    : *chosen == Appearance::Scheme::Dark ? QStringLiteral("dark")
                                                          : QStringLiteral("light")));
    }
    ActivationPolicy activationPolicy() const override { return policy; }
    void setActivationPolicy(ActivationPolicy p) override
    {
        // The policy is logged even when it equals the current one, so a redundant call shows up
        // in a test's expected list.
        policy = p;
        m_log.add(
            p == ActivationPolicy::Regular ? QStringLiteral("policy regular") : QStringLiteral("policy accessory"));
    }
    // A test may write this field directly to set a starting policy; that leaves no entry in the
    // log.
    ActivationPolicy policy = ActivationPolicy::Accessory;

private:
    CallLog &m_log;
};

// Preferences as plain fields. The setters store a value and announce it, while writing a field
// directly changes the answer silently, which suits values that must be in place before launch.
class FakePreferences final : public ShellPreferences
{
public:
    std::optional<Appearance::Scheme> appearance() const override { return appearanceValue; }
    bool showInDock() const override { return showInDockValue; }
    bool hasSeenFirstRunTour() const override { return seenTour; }
    bool autoActivateDisplayProfile() const override { return autoActivate; }
    bool autoApplySpaceBinding() const override { return autoApplySpace; }
    bool showSpaceLayoutHUD() const override { return showSpaceHUD; }

    void setAppearance(std::optional<Appearance::Scheme> value)
    {
        // Stored before the signal goes out, so a slot that reads appearance() gets the new value.
        appearanceValue = value;
        Q_EMIT appearanceChanged();
    }
    void setShowInDock(bool value)
    {
        showInDockValue = value;
        Q_EMIT showInDockChanged();
    }
    // Only announces a change; this fake holds no opacity for a listener to read.
    void changeFocusDimOpacity() { Q_EMIT focusDimOpacityChanged(); }

    std::optional<Appearance::Scheme> appearanceValue;
    bool showInDockValue = false;
    bool seenTour = false;
    bool autoActivate = true;
    bool autoApplySpace = true;
    bool showSpaceHUD = true;
};

class FakeTrust final : public TrustSource
{
public:
    explicit FakeTrust(CallLog &log)
        : m_log(log)
    { }
    bool isTrusted() const override { return trusted; }
    // Logs the request and leaves the answer as it is; a test moves the answer with change() or by
    // writing the field.
    void refresh() override { m_log.add(QStringLiteral("trust refresh")); }
    void startPolling() override { m_log.add(QStringLiteral("trust polling")); }
    // What the permission does when the system's answer changes.
    void change(bool value)
    {
        // The field is set first, so that a listener asking isTrusted() during the signal gets the
        // same answer as the signal carries.
        trusted = value;
        Q_EMIT trustedChanged(value);
    }
    bool trusted = false;

private:
    CallLog &m_log;
};

// One class plays several input services, told apart in the log by the name given to it: "drag"
// logs "drag start", "drag stop" and so on. It derives from the seam handle interface, so that the
// same class can also fill that role.
class FakeInput : public SeamHandleService
{
public:
    FakeInput(CallLog &log, QString name)
        : m_log(log)
        , m_name(std::move(name))
    { }
    // Destruction is logged too, which lets a test check when the services are released and in
    // what order. The log must therefore still exist at that point.
    ~FakeInput() override { m_log.add(m_name + QStringLiteral(" destroyed")); }
    void start() override { m_log.add(m_name + QStringLiteral(" start")); }
    void stop() override { m_log.add(m_name + QStringLiteral(" stop")); }
    void refresh() override { m_log.add(m_name + QStringLiteral(" refresh")); }

private:
    CallLog &m_log;
    QString m_name;
};

class FakeAppRules final : public AppRuleService
{
public:
    explicit FakeAppRules(CallLog &log)
        : m_log(log)
    { }
    ~FakeAppRules() override { m_log.add(QStringLiteral("apprules destroyed")); }
    void start() override { m_log.add(QStringLiteral("apprules start")); }
    void stop() override { m_log.add(QStringLiteral("apprules stop")); }
    void suppressAutoFill(double seconds) override
    {
        // The number is printed in its shortest form: 5.0 gives "apprules suppress auto-fill 5 s"
        // and 2.5 gives "2.5 s".
        m_log.add(QStringLiteral("apprules suppress auto-fill %1 s").arg(seconds));
    }

private:
    CallLog &m_log;
};

// What the controllers launching makes report to the delegate: the hot keys' application
// actions and a scene's launch of missing applications.
class LaunchedReports : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // A test emits this through FakeControllers::reports, playing a hot key press; it reaches the
    // delegate once makeControllers() has connected the two.
    void applicationActionPressed(const HotkeyAction &action);
    void willLaunchApps();
};

// Makes the input machinery as the assembly does: the drag monitor, hold-to-preview, hot keys,
// app-rule engine and seam handles, in the order they start; and connects what they report to
// the delegate.
class FakeControllers final : public ControllerFactory
{
public:
    explicit FakeControllers(CallLog &log)
        : m_log(log)
    { }
    InputMachinery makeControllers(AppDelegate &delegate) override
    {
        m_log.add(QStringLiteral("make controllers"));
        // The connections are added on each call, so a second call for the same delegate would
        // deliver each report twice. They end when the delegate or this factory is destroyed.
        QObject::connect(
            &reports, &LaunchedReports::applicationActionPressed, &delegate, &AppDelegate::performAppAction);
        QObject::connect(&reports, &LaunchedReports::willLaunchApps, &delegate, &AppDelegate::sceneLaunchesApps);
        auto appRules = std::make_unique<FakeAppRules>(m_log);
        auto seams = std::make_unique<FakeInput>(m_log, QStringLiteral("seams"));
        InputMachinery made;
        // The plain pointers are taken while the local owners still hold the objects; after the
        // moves below, get() would return null. The services list owns both objects, so these
        // pointers are valid as long as it keeps them.
        made.appRules = appRules.get();
        made.seamHandles = seams.get();
        made.services.push_back(std::make_unique<FakeInput>(m_log, QStringLiteral("drag")));
        made.services.push_back(std::make_unique<FakeInput>(m_log, QStringLiteral("preview")));
        made.services.push_back(std::make_unique<FakeInput>(m_log, QStringLiteral("hotkeys")));
        made.services.push_back(std::move(appRules));
        made.services.push_back(std::move(seams));
        return made;
    }
    void applyPanelAppearance(std::optional<Appearance::Scheme> chosen) override
    {
        // The same three texts as FakeApplication::applyAppearance(), with a prefix of their own
        // so that the two calls can be told apart in the log.
        m_log.add(QStringLiteral("panel appearance ")
            + (!chosen                                    ? QStringLiteral("system")
                    : *chosen == Appearance::Scheme::Dark ? QStringLiteral("dark")
                                                          : QStringLiteral("light")));
    }
    // Belongs to the factory and not to the machinery it makes, so a test can still emit reports
    // after the services are destroyed.
    LaunchedReports reports;

private:
    CallLog &m_log;
};

class FakeWindows final : public OwnedWindows
{
public:
    explicit FakeWindows(CallLog &log)
        : m_log(log)
    { }
    void showMainWindowOnLayouts() override { show(QStringLiteral("main")); }
    void showMainWindowOnSettings() override { show(QStringLiteral("main settings")); }
    void reopenMainWindow() override { show(QStringLiteral("main again")); }
    void showOnboarding() override { show(QStringLiteral("onboarding")); }
    void showFirstRunTour() override { show(QStringLiteral("tour")); }
    bool isOnboardingVisible() const override { return onboardingVisible; }
    // Lowers the onboarding flag but not visibleCount, which a test sets itself when
    // hasVisibleOwnedWindow() has to turn false.
    void dropOnboarding() override
    {
        m_log.add(QStringLiteral("drop onboarding"));
        onboardingVisible = false;
    }
    bool hasVisibleOwnedWindow() const override { return visibleCount > 0; }
    // Compares addresses without looking into the objects; a test lists in owned whatever should
    // count as the application's own.
    bool isOwnedWindow(const QObject *window) const override { return owned.contains(window); }

    bool onboardingVisible = false;
    int visibleCount = 0;
    QList<const QObject *> owned;

private:
    void show(const QString &which)
    {
        // The show methods all end here. Each call adds one to the count, even for a window shown
        // before: showOnboarding() twice leaves visibleCount at 2. Only the exact text
        // "onboarding" raises the onboarding flag.
        m_log.add(QStringLiteral("show ") + which);
        if (which == QStringLiteral("onboarding"))
            onboardingVisible = true;
        ++visibleCount;
    }
    CallLog &m_log;
};

class FakeWorld final : public ShellWorld
{
public:
    explicit FakeWorld(CallLog &log)
        : m_log(log)
    { }

    QList<std::optional<QString>> screenIdentities() const override { return screens; }
    std::optional<ProfileSummary> bestMatchingProfile(const QSet<QString> &connected) const override
    {
        // The set asked about is remembered for the test to inspect, and best is returned whatever
        // the set was. The field is mutable because the method is const.
        lastConnected = connected;
        return best;
    }
    std::optional<QUuid> activeProfileID() const override { return active; }
    void setActiveProfile(const QUuid &id) override
    {
        m_log.add(QStringLiteral("set active profile ") + id.toString(QUuid::WithoutBraces));
        // Stored as well as logged, so activeProfileID() answers with the new profile from here
        // on.
        active = id;
    }
    void clearAllLiveOverrides() override { m_log.add(QStringLiteral("clear live overrides")); }
    std::function<void()> sceneRestore(const QUuid &sceneID) override
    {
        // An unknown scene gives an empty function, which the caller can test before calling. For
        // a known one nothing is logged until the returned function runs. Its text is copied into
        // the function, so removing the scene in between does not change it.
        if (!scenes.contains(sceneID))
            return {};
        const QString copy = scenes.value(sceneID);
        return [this, copy] { m_log.add(QStringLiteral("restore ") + copy); };
    }
    std::optional<int> activeSpaceOrdinal(const QString &uuid) const override
    {
        // The display's own entry wins, then the one under "Main", then no value. With "Main" at 3
        // and "A" at 1, asking for "A" gives 1 and asking for "B" gives 3.
        if (ordinals.contains(uuid))
            return ordinals.value(uuid);
        if (ordinals.contains(QStringLiteral("Main")))
            return ordinals.value(QStringLiteral("Main"));
        return std::nullopt;
    }
    std::optional<LayoutSummary> spaceBindingLayout(const QString &uuid, int ordinal) const override
    {
        // Display and ordinal must both match; unlike the ordinal lookup above, there is no
        // fallback to "Main".
        const auto key = qMakePair(uuid, ordinal);
        if (!spaceLayouts.contains(key))
            return std::nullopt;
        return spaceLayouts.value(key);
    }
    void showLayoutHUD(int screenIndex, const QUuid &, const QString &uuid) override
    {
        m_log.add(QStringLiteral("HUD %1 %2").arg(screenIndex).arg(uuid));
    }
    void setCurrentSpaceOrdinalForDisplay(std::function<std::optional<int>(const QString &)> function) override
    {
        // Kept so that a test can call the delegate's function itself and check what it answers
        // for a display.
        ordinalFunction = std::move(function);
    }
    void clearHotkeysOfDeletedScenes() override { m_log.add(QStringLiteral("scene deletion clears hot keys")); }
    void clearHotkeysOfDeletedLayouts() override { m_log.add(QStringLiteral("layout deletion clears hot keys")); }

    QList<std::optional<QString>> screens;
    std::optional<ProfileSummary> best;
    std::optional<QUuid> active;
    QMap<QUuid, QString> scenes;
    QMap<QString, int> ordinals;
    QMap<QPair<QString, int>, LayoutSummary> spaceLayouts;
    std::function<std::optional<int>(const QString &)> ordinalFunction;
    mutable QSet<QString> lastConnected;

private:
    CallLog &m_log;
};

class FakeOverlays final : public OverlayControls
{
public:
    explicit FakeOverlays(CallLog &log)
        : m_log(log)
    { }
    bool isFocusModeOn() const override { return focusOn; }
    bool canFocusModeDim() const override { return canDim; }
    void toggleFocusMode() override
    {
        // Flipped before logging, so the text names the new state. canDim plays no part here; it
        // is merely what canFocusModeDim() reports.
        focusOn = !focusOn;
        m_log.add(focusOn ? QStringLiteral("focus on") : QStringLiteral("focus off"));
    }
    void showSnapPalette() override { m_log.add(QStringLiteral("snap palette")); }
    void closeSnapPalette() override { m_log.add(QStringLiteral("close snap palette")); }
    void applyFocusDimOpacity() override { m_log.add(QStringLiteral("recolour focus")); }
    bool focusOn = false;
    bool canDim = true;

private:
    CallLog &m_log;
};

class FakeMenus final : public ShellMenus
{
public:
    explicit FakeMenus(CallLog &log)
        : m_log(log)
    { }
    void installApplicationMenu() override { m_log.add(QStringLiteral("main menu")); }
    void installStatusItem() override { m_log.add(QStringLiteral("status item")); }
    // Independent of installStatusItem(): a test clears trayShown to play a desktop that does not
    // show the icon.
    bool isStatusItemShown() const override { return trayShown; }
    bool trayShown = true;

private:
    CallLog &m_log;
};

// A delegate with every fake, built on demand so a test can set the fakes up first.
struct ShellFixture
{
    CallLog log;
    FakeScheduler scheduler;
    FakeApplication application{log};
    FakePreferences preferences;
    FakeTrust permission{log};
    FakeWindows windows{log};
    FakeControllers controllers{log};
    FakeWorld world{log};
    FakeOverlays overlays{log};
    FakeMenus menus{log};
    // Declared last, so it is destroyed first, while the fakes it was given and the log still
    // exist.
    std::unique_ptr<AppDelegate> delegate;

    // Without the world, the overlays and the menus when `withWorld` is false.
    AppDelegate &make(bool withWorld = true)
    {
        // Calling this again builds the new delegate before the old one is destroyed, and a
        // reference returned earlier is then no longer valid. The three optional collaborators are
        // passed as pointers, null when left out.
        delegate = std::make_unique<AppDelegate>(
            AppDelegate::Collaborators{application, preferences, permission, windows, controllers, scheduler,
                withWorld ? &world : nullptr, withWorld ? &overlays : nullptr, withWorld ? &menus : nullptr,
                BundleInfo{QStringLiteral("/opt/Paneloom.app"), QStringLiteral("com.orvaneapp.paneloom")},
                QStringLiteral("1.2"), QStringLiteral("34")});
        return *delegate;
    }
    AppDelegate &launched(bool trusted)
    {
        // Written directly and before the delegate exists, so the launch finds the answer in place
        // and no change signal is sent.
        permission.trusted = trusted;
        make();
        delegate->applicationDidFinishLaunching();
        // Runs what the launch left pending on the scheduler. The log is emptied after that, so a
        // test sees just what its own steps cause.
        scheduler.runPending();
        log.take();
        return *delegate;
    }
};
