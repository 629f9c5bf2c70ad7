/*
 * Carries a newly created window from the window system's signal to a zone on a screen.
 * windowCreated only queues the window; windowsChanged() then drains the queue, keeps windows of
 * watched applications and schedules handleWindowCreated(), which picks autoPlace() or autoFill()
 * from the application's rule. Both wait a short delay before moving the window, and fillNow()
 * looks for a free zone only once that delay is over. The watch table is kept in step with
 * launches, exits, rule edits and the cached m_autoFillActive flag, which says whether some stored
 * layout has auto-fill set.
 */
#include "Apps/AppRuleEngine.h"

#include "Display/DisplayManager.h"
#include "Display/MainScreen.h"
#include "Display/SpaceManager.h"
#include "Logging/Log.h"
#include "Persistence/LayoutStore.h"
#include "Platform/WindowSystem.h"
#include "Settings/Preferences.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "Window/WindowOccupancy.h"
#include "Window/ZoneGeometry.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {

// Containment with the minimum edges inside and the maximum edges outside.
bool containsPoint(const QRectF &rect, const QPointF &p)
{
    // Zones that share an edge therefore never both claim a point: with halves meeting at x = 0.5,
    // a centre at exactly 0.5 belongs to the right one only.
    const QRectF r = rect.normalized();
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// The screen that is `screen` now (its visible frame may have changed since); `screen` itself once
// the display manager is gone.
Screen current(const DisplayManager *displays, const Screen &screen)
{
    // A screen is recognised by display UUID and output name together, as its geometry may differ
    // from the copy that was captured earlier.
    if (!displays)
        return screen;
    for (const Screen &s : displays->currentScreens()) {
        if (s.displayUUID == screen.displayUUID && s.outputName == screen.outputName)
            return s;
    }
    return screen;
}

} // namespace

AppRuleEngine::AppRuleEngine(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
    WindowSystem &windows, Applications::Resolver appIds, const DesktopSystem &desktops, Scheduler &scheduler,
    std::optional<QString> ownAppId, QObject *parent)
    : QObject(parent)
    , m_layoutStore(layoutStore)
    , m_displayManager(displayManager)
    , m_preferences(preferences)
    , m_windows(windows)
    , m_appIds(std::move(appIds))
    , m_desktops(desktops)
    , m_scheduler(scheduler)
    , m_ownAppId(std::move(ownAppId))
{
    // These two connections are kept out of m_connections, so stop() leaves them in place:
    // m_autoFillActive stays current while the engine is stopped, and refreshWatches() returns at
    // once until start().
    connect(&m_layoutStore, &LayoutStore::appRulesEdited, this, &AppRuleEngine::refreshWatches);
    connect(&m_layoutStore, &LayoutStore::saved, this, &AppRuleEngine::layoutsMayHaveChanged);
    const QList<Layout> &layouts = m_layoutStore.layouts();
    m_autoFillActive = std::any_of(layouts.begin(), layouts.end(), [](const Layout &l) { return l.autoFill; });
}

AppRuleEngine::~AppRuleEngine()
{
    stop();
}

// The exclusions of this program come first, so no rule can override them. A rule with a target
// earns a watch even for an application that is not regular, and even if its ignore flag is set;
// handleWindowCreated() tests in the same order. A rule with neither target nor ignore flag counts
// like no rule at all.
bool AppRuleEngine::shouldWatch(const RunningApplication &application) const
{
    if (application.appId.isEmpty())
        return false;
    if (m_ownAppId && !m_ownAppId->isEmpty() && *m_ownAppId == application.appId)
        return false;
    if (application.pid == std::int32_t(QCoreApplication::applicationPid()))
        return false;
    const auto rule = m_layoutStore.rule(application.appId);
    if (rule && rule->autoPlace)
        return true;
    if (rule)
        return m_autoFillActive && !rule->ignore && application.isRegular;
    return m_autoFillActive && application.isRegular;
}

// The hash has no defined order, hence the sort.
QList<std::int32_t> AppRuleEngine::watchedPIDs() const
{
    QList<std::int32_t> pids = m_watches.keys();
    std::sort(pids.begin(), pids.end());
    return pids;
}

// May be called repeatedly for one application, for instance at its launch and again when it
// becomes regular; a pid that already has a watch is left alone.
void AppRuleEngine::installWatch(const RunningApplication &application)
{
    if (!shouldWatch(application) || application.pid <= 0 || m_watches.contains(application.pid))
        return;
    m_watches.insert(application.pid, Watch{application.pid});
}

void AppRuleEngine::removeWatch(std::int32_t pid)
{
    m_watches.remove(pid);
}

void AppRuleEngine::start()
{
    if (m_started)
        return;
    m_started = true;
    // The watcher's handler of managed-window changes must run before windowsChanged(), so that a
    // launch is accounted for before the windows of the same change are looked at.
    m_applicationWatcher = std::make_unique<ApplicationWatcher>(m_windows, m_appIds);
    m_connections << connect(m_applicationWatcher.get(), &ApplicationWatcher::applicationLaunched, this,
        [this](const RunningApplication &app) { installWatch(app); });
    // Whether an application is watched depends on it being regular, which an application whose
    // first window is a splash screen becomes only when its main window appears.
    m_connections << connect(m_applicationWatcher.get(), &ApplicationWatcher::applicationBecameRegular, this,
        [this](const RunningApplication &app) { installWatch(app); });
    m_connections << connect(m_applicationWatcher.get(), &ApplicationWatcher::applicationTerminated, this,
        [this](std::int32_t pid) { removeWatch(pid); });
    // Only queued here, because the application's launch may not have been accounted for yet and
    // its watch may still be missing; windowsChanged() does the test.
    m_connections << connect(
        &m_windows, &WindowSystem::windowCreated, this, [this](WindowRef window) { m_created.append(window); });
    m_connections << connect(&m_windows, &WindowSystem::managedWindowsChanged, this, &AppRuleEngine::windowsChanged);
    // Applications that already run get a watch, but their existing windows are not moved: only
    // windows reported through windowCreated are ever handled.
    for (const RunningApplication &app : Applications::running(m_windows, m_appIds))
        installWatch(app);
}

// Returns the engine to its state before start(), so it can be started again. Windows still in the
// queue are forgotten; those already handed to the scheduler are not.
void AppRuleEngine::stop()
{
    if (!m_started)
        return;
    m_started = false;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_applicationWatcher.reset();
    m_created.clear();
    m_watches.clear();
}

// Brings the watches in line with the present rules in two passes: first those whose application
// has gone or no longer qualifies are dropped, then qualifying ones without a watch are added.
void AppRuleEngine::refreshWatches()
{
    if (!m_started)
        return;
    QHash<std::int32_t, RunningApplication> running;
    for (const RunningApplication &app : Applications::running(m_windows, m_appIds))
        running.insert(app.pid, app);
    // keys() returns a copy, so removing from the hash inside the loop is allowed.
    for (std::int32_t pid : m_watches.keys()) {
        const auto it = running.constFind(pid);
        if (it == running.constEnd() || !shouldWatch(*it))
            removeWatch(pid);
    }
    for (const RunningApplication &app : std::as_const(running)) {
        if (!m_watches.contains(app.pid))
            installWatch(app);
    }
}

// Runs after each save but rescans the running applications only when the flag flips, that is when
// the first auto-fill layout appears or the last one goes.
void AppRuleEngine::layoutsMayHaveChanged()
{
    const QList<Layout> &layouts = m_layoutStore.layouts();
    const bool active = std::any_of(layouts.begin(), layouts.end(), [](const Layout &l) { return l.autoFill; });
    if (active == m_autoFillActive)
        return;
    m_autoFillActive = active;
    refreshWatches();
}

void AppRuleEngine::windowsChanged()
{
    // The queue is emptied before the loop, so each window is taken once and later reports collect
    // in a fresh list.
    const QList<WindowRef> created = std::exchange(m_created, {});
    for (WindowRef window : created) {
        const auto pid = AXWindow::pid(m_windows, window);
        if (!pid || !m_watches.contains(*pid))
            continue;
        // Handled on a later turn, as a notification would be.
        QPointer<AppRuleEngine> self(this);
        // The guarded pointer is needed because the scheduled call may come due after the engine
        // has been destroyed.
        m_scheduler.after(Scheduler::Duration(0), [self, window] {
            if (self)
                self->handleWindowCreated(window);
        });
    }
}

// Whatever cannot be determined (no pid, no application, no id, no rule) counts as not ignored.
bool AppRuleEngine::shouldIgnore(WindowRef window) const
{
    const auto pid = AXWindow::pid(m_windows, window);
    if (!pid)
        return false;
    const auto app = Applications::application(m_windows, m_appIds, *pid);
    if (!app || app->appId.isEmpty())
        return false;
    const auto rule = m_layoutStore.rule(app->appId);
    return rule && rule->ignore;
}

// Each call replaces the earlier deadline instead of adding to it: 5 seconds asked for at time 10
// gives 15, and 1 second asked for at time 11 then brings it down to 12.
void AppRuleEngine::suppressAutoFill(double seconds)
{
    m_autoFillSuppressedUntil = m_scheduler.monotonicNow() + Scheduler::Duration(qint64(seconds * 1000.0));
}

// The rule is looked up afresh here, so an edit made since the window was queued already applies.
// A target wins over the ignore flag, and auto-fill is left for applications with no rule or with
// one that sets neither.
void AppRuleEngine::handleWindowCreated(WindowRef window)
{
    // The desktop and docks are never placed, whatever a rule says.
    if (const auto info = m_windows.windowInfo(window, WindowInfo::Type); !info || info->isDesktopElement())
        return;
    const auto pid = AXWindow::pid(m_windows, window);
    if (!pid)
        return;
    const auto app = Applications::application(m_windows, m_appIds, *pid);
    if (!app || app->appId.isEmpty())
        return;
    const auto rule = m_layoutStore.rule(app->appId);
    if (!rule)
        autoFill(window);
    else if (rule->autoPlace)
        autoPlace(window, *rule->autoPlace);
    else if (!rule->ignore)
        autoFill(window);
}

void AppRuleEngine::autoPlace(WindowRef window, const AutoPlaceTarget &target)
{
    const QList<Screen> &screens = m_displayManager.screens();
    std::optional<Screen> screen;
    if (target.displayUUID)
        screen = m_displayManager.screenWithUUID(*target.displayUUID);
    // A target display that is not connected, or none named, falls back to the main screen. The
    // layout and the zone index below then refer to the screen actually chosen, not to the one in
    // the rule.
    if (!screen)
        screen = MainScreen::of(screens, m_windows, m_displayManager.displaySystem());
    if (!screen)
        return;
    const auto uuid = DisplayManager::displayUUID(*screen);
    if (!uuid)
        return;
    const auto layout = m_layoutStore.layoutForDisplayUUID(*uuid);
    if (!layout)
        return;
    // The index comes from the rule and the layout may have fewer zones: with 3 zones, 0 to 2 are
    // accepted and anything else leaves the window where it is.
    if (target.zoneIndex < 0 || target.zoneIndex >= layout->zones.size())
        return;
    // Zone, gap and margin are copied now, so edits during the delay have no effect; the screen's
    // visible frame is looked up again when the move runs.
    const QRectF zoneRect = layout->zones[qsizetype(target.zoneIndex)].rect;
    const double gap = m_preferences.zoneGap();
    const double margin = m_preferences.screenMargin();
    // Carries everything it needs: it runs even when the engine has stopped or gone.
    // The platform's services outlive every engine.
    const QPointer<DisplayManager> displays(&m_displayManager);
    const DisplaySystem *displaySystem = &m_displayManager.displaySystem();
    const WindowMover mover(m_windows, m_scheduler);
    m_scheduler.after(autoPlaceDelay, [window, displays, displaySystem, mover, screen = *screen, zoneRect, gap, margin] {
        const QRectF frame = ZoneGeometry::windowFrame(
            zoneRect, ZoneGeometry::visibleAXFrame(*displaySystem, current(displays.data(), screen)), gap, margin);
        mover.move(window, frame);
    });
}

// Suppression is tested when the window is handled, not when the fill runs, so suppressAutoFill()
// does not hold back a fill that is already scheduled.
void AppRuleEngine::autoFill(WindowRef window)
{
    if (!m_autoFillActive)
        return;
    if (m_scheduler.monotonicNow() < m_autoFillSuppressedUntil)
        return;
    const double gap = m_preferences.zoneGap();
    const double margin = m_preferences.screenMargin();
    QPointer<AppRuleEngine> self(this);
    m_scheduler.after(autoFillDelay, [self, window, gap, margin] {
        if (self)
            self->fillNow(window, gap, margin);
    });
}

// Screen, layout and occupancy are all determined now, after the delay, so that they reflect where
// the windows have settled. The window goes to the first unoccupied zone, or stays put if there is
// none.
void AppRuleEngine::fillNow(WindowRef window, double gap, double margin)
{
    // Only a subrole that is known and not standard rules the window out; one that cannot be read
    // passes.
    if (const auto subrole = AXWindow::subrole(m_windows, window); subrole && *subrole != QLatin1String("AXStandardWindow"))
        return;
    if (AXWindow::isMinimized(m_windows, window) || AXWindow::isFullscreen(m_windows, window))
        return;
    const auto screen = screenContaining(window);
    if (!screen)
        return;
    const auto uuid = DisplayManager::displayUUID(*screen);
    if (!uuid)
        return;
    const auto layout = m_layoutStore.effectiveLayout(*uuid);
    if (!layout)
        return;
    // The stored layout's flag takes precedence over the one in the effective layout; the latter
    // counts only when the store has no layout with that id.
    const auto stored = m_layoutStore.layout(layout->id);
    if (!(stored ? stored->autoFill : layout->autoFill))
        return;
    // A window's number is its handle here, so the new window is told apart by it alone.
    QList<WindowOccupancy::OccupantWindow> others
        = WindowOccupancy::windows(m_windows, m_displayManager.displaySystem(), *screen,
            SpaceManager::windowIDsOnActiveSpace(m_windows, m_desktops));
    // The new window may already be listed on this screen, and its own centre would otherwise make
    // a zone look occupied.
    others.removeIf([window](const auto &o) { return o.element == window; });
    for (const Zone &zone : layout->zonesInReadingOrder()) {
        // A window occupies just the zone that holds its centre. One spanning x from 0 to 0.8 has
        // its centre at 0.4, so with two halves the left is taken and the right still counts as
        // free.
        const bool occupied = std::any_of(others.begin(), others.end(),
            [&zone](const auto &o) { return containsPoint(zone.rect, o.normalizedRect.center()); });
        if (occupied)
            continue;
        const QRectF frame = ZoneGeometry::windowFrame(zone.rect, ZoneGeometry::visibleAXFrame(m_displayManager.displaySystem(), *screen), gap, margin);
        WindowMover(m_windows, m_scheduler).move(window, frame);
        return;
    }
    Log::apprules().debug(
        [&] { return QStringLiteral("Auto-fill: every zone on %1 is occupied; leaving window alone").arg(*uuid); });
}

// Empty only if the main screen cannot be determined either.
std::optional<Screen> AppRuleEngine::screenContaining(WindowRef window) const
{
    const QList<Screen> &screens = m_displayManager.screens();
    const auto frame = AXWindow::frame(m_windows, window);
    if (!frame)
        return MainScreen::of(screens, m_windows, m_displayManager.displaySystem());
    const auto best = ZoneGeometry::screenOverlappingMost(screens, ZoneGeometry::cocoaRect(m_displayManager.displaySystem(), *frame));
    return best ? best : MainScreen::of(screens, m_windows, m_displayManager.displaySystem());
}
