/*
 * Records where the windows of running applications are and puts them back later. capture() builds
 * a scene and hands it to the store. restore() groups a scene by application: running ones go
 * straight through place(), matchedWindowIndex() and applyCapture(); missing ones are launched and
 * followed by scheduler callbacks, from placeWhenWindowsAppear() through repeated pollLaunched()
 * to placeLaunched(), which ends in place() again. restore() therefore returns before launched
 * applications have their windows placed. Ordinals tie the two halves together: they are positions
 * in an application's window list, which capture() and applicationWindows() must build by the same
 * rule.
 */
#include "Window/WindowSessionManager.h"

#include "Display/DisplayManager.h"
#include "Display/MainScreen.h"
#include "Logging/Log.h"
#include "Persistence/SessionStore.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "Window/ZoneGeometry.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QUuid>

#include <algorithm>

WindowSessionManager::WindowSessionManager(SessionStore &store, DisplayManager &displayManager, WindowSystem &windows,
    Applications::Resolver appIds, Scheduler &scheduler, std::optional<QString> ownAppId,
    Applications::Launcher launcher, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_displayManager(displayManager)
    , m_windows(windows)
    , m_appIds(std::move(appIds))
    , m_scheduler(scheduler)
    , m_ownAppId(std::move(ownAppId))
    , m_launcher(std::move(launcher))
{ }

// ---------------------------------------------------------------------------------------------
// Capture

WindowSession WindowSessionManager::capture(const QString &named)
{
    const auto ownPid = std::int32_t(QCoreApplication::applicationPid());
    // Everything in two passes over the managed windows, however many applications run.
    struct App
    {
        QString name;
        bool isRegular = false;
        QSet<std::int32_t> pids;
    };
    QList<QString> order;
    QHash<QString, App> apps;
    for (const RunningApplication &app : Applications::running(m_windows, m_appIds)) {
        if (app.pid < 1 || app.pid == ownPid || app.appId.isEmpty())
            continue;
        if (m_ownAppId && *m_ownAppId == app.appId)
            continue;
        if (!apps.contains(app.appId)) {
            order.append(app.appId);
            apps[app.appId].name = app.name;
        }
        App &entry = apps[app.appId];
        // One regular process makes the whole application regular, and the windows of its other
        // processes are then captured too.
        entry.isRegular = entry.isRegular || app.isRegular;
        entry.pids.insert(app.pid);
    }
    WindowSystem &system = m_windows;
    const QList<WindowInfo> infos = system.windowInfos(system.managedWindows());
    // Each application's windows, in the order of the managed windows, in one pass over them.
    QHash<std::int32_t, QString> appOfPid;
    for (auto it = apps.cbegin(); it != apps.cend(); ++it) {
        for (std::int32_t pid : it->pids)
            appOfPid.insert(pid, it.key());
    }
    // Holds pointers into infos, which must therefore stay unchanged until the scene is built.
    QHash<QString, QList<const WindowInfo *>> windowsOf;
    for (const WindowInfo &info : infos) {
        const auto owner = appOfPid.constFind(info.pid);
        if (owner != appOfPid.constEnd() && !info.isDesktopElement())
            windowsOf[*owner].append(&info);
    }

    WindowSession session;
    session.id = QUuid::createUuid();
    session.name = named;
    session.capturedAt = m_scheduler.now();
    session.launchMissingApps = true;
    for (const QString &appId : std::as_const(order)) {
        const App &app = apps[appId];
        if (!app.isRegular)
            continue;
        // The application's windows are those of all its processes (two terminals started apart
        // are one application), so ordinals count across them.
        int ordinal = -1;
        const QList<const WindowInfo *> own = windowsOf.value(appId);
        for (const WindowInfo *window : own) {
            const WindowInfo &info = *window;
            // Counted before any window is skipped, so that the ordinal stays the position in the
            // list applicationWindows() gives. If window 0 is 1 px wide and left out, window 1 is
            // still stored with ordinal 1.
            ++ordinal;
            const QRectF frame = info.frame;
            if (!(frame.width() > 1 && frame.height() > 1))
                continue;
            const auto screen = bestScreen(frame);
            // bestScreen() falls back to the first screen for a window that shows nowhere, so the
            // overlap has to be tested as well. A part of 10 × 10 px on the screen just passes; 9
            // × 11 px, an area of 99, does not.
            if (!screen || !hasMeaningfulOverlap(m_displayManager.displaySystem(), frame, *screen))
                continue;
            CapturedWindow captured;
            captured.bundleID = appId;
            captured.appName = app.name.isEmpty() ? appId : app.name;
            captured.title = info.title;
            captured.ordinal = ordinal;
            captured.displayUUID = DisplayManager::displayUUID(*screen);
            captured.axRect = frame;
            captured.normalizedRect = normalize(m_displayManager.displaySystem(), frame, *screen);
            captured.isFullscreen = info.fullscreen;
            captured.isMinimized = info.minimized;
            session.windows.append(captured);
        }
    }
    // A scene that is not on the disk is not reported as saved: the store has told the user.
    if (m_store.upsert(session))
        Log::session().info(QStringLiteral("Captured session '%1' with %2 windows")
                                .arg(named, QString::number(session.windows.size())));
    else
        Log::session().info(QStringLiteral("Captured session '%1' with %2 windows; it is not saved yet")
                                .arg(named, QString::number(session.windows.size())));
    return session;
}

std::optional<Screen> WindowSessionManager::bestScreen(const QRectF &forAXRect) const
{
    const QList<Screen> &screens = m_displayManager.screens();
    // Screen frames are in screen space, so the rectangle is converted before areas are compared.
    const QRectF r = ZoneGeometry::cocoaRect(m_displayManager.displaySystem(), forAXRect);
    if (auto choice = ZoneGeometry::screenOverlappingMost(screens, r))
        return choice;
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

bool WindowSessionManager::hasMeaningfulOverlap(
    const DisplaySystem &displays, const QRectF &axRect, const Screen &screen)
{
    return ZoneGeometry::overlapArea(screen.frame, ZoneGeometry::cocoaRect(displays, axRect)) >= minimumOverlap;
}

std::optional<QRectF> WindowSessionManager::normalize(
    const DisplaySystem &displays, const QRectF &axRect, const Screen &on)
{
    return ZoneGeometry::fractionsOf(axRect, ZoneGeometry::visibleAXFrame(displays, on));
}

// ---------------------------------------------------------------------------------------------
// Restore

void WindowSessionManager::restore(const WindowSession &session)
{
    // Applications in the order in which the scene first names them.
    QList<QString> order;
    QHash<QString, QList<CapturedWindow>> groups;
    for (const CapturedWindow &w : session.windows) {
        if (!groups.contains(w.bundleID))
            order.append(w.bundleID);
        groups[w.bundleID].append(w);
    }
    qsizetype matched = 0;
    QList<QString> missing;
    for (const QString &bundleID : std::as_const(order)) {
        // An application that runs without windows gives an empty list, not none. It counts as
        // running, so nothing is placed for it and it is not launched.
        if (const auto windows = applicationWindows(bundleID))
            matched += place(groups[bundleID], *windows);
        else
            missing.append(bundleID);
    }
    qsizetype launching = 0;
    qsizetype skipped = 0;
    qsizetype notInstalled = 0;
    qsizetype failed = 0;
    if (session.launchMissingApps && !missing.isEmpty()) {
        Q_EMIT willLaunchApps();
        for (const QString &bundleID : std::as_const(missing)) {
            switch (launchAndPlace(bundleID, groups[bundleID])) {
            case Applications::LaunchOutcome::Launched:
                ++launching;
                break;
            case Applications::LaunchOutcome::NotInstalled:
                ++notInstalled;
                break;
            case Applications::LaunchOutcome::Failed:
                ++failed;
                break;
            }
        }
    } else if (!session.launchMissingApps) {
        skipped = missing.size();
    }
    // Only the applications that really started count as launching; the others are named by
    // what kept them from starting.
    QString line = QStringLiteral("Restored '%1': matched %2/%3 windows, launching %4 app(s), skipped %5")
                       .arg(session.name, QString::number(matched), QString::number(session.windows.size()),
                           QString::number(launching), QString::number(skipped));
    if (notInstalled > 0 || failed > 0)
        line += QStringLiteral(", not installed %1, failed to start %2")
                    .arg(QString::number(notInstalled), QString::number(failed));
    // The matched count covers only applications that were already running. Windows of launched
    // ones are placed later and logged by placeLaunched().
    Log::session().info(line);
}

std::optional<QList<WindowRef>> WindowSessionManager::applicationWindows(const QString &bundleID) const
{
    QSet<std::int32_t> pids;
    for (const RunningApplication &app : Applications::running(m_windows, m_appIds)) {
        if (app.appId == bundleID)
            pids.insert(app.pid);
    }
    if (pids.isEmpty())
        return std::nullopt;
    WindowSystem &system = m_windows;
    QList<WindowRef> windows;
    for (const WindowInfo &info :
        system.windowInfos(system.managedWindows(), WindowInfo::Identity | WindowInfo::Type)) {
        // This filter and the order of the managed windows have to stay the same as in capture(),
        // or stored ordinals would point at other windows.
        if (pids.contains(info.pid) && !info.isDesktopElement())
            windows.append(info.window);
    }
    return windows;
}

// Pairs captures with windows one to one and returns the number of pairs. Minimised captures are
// counted too and use up their window, although applyCapture() leaves that window as it is.
// Captures left over once every window is taken are dropped.
int WindowSessionManager::place(const QList<CapturedWindow> &captures, const QList<WindowRef> &windows)
{
    if (windows.isEmpty())
        return 0;
    QList<std::optional<QString>> titles;
    // Read once and kept at the same index as windows, because matchedWindowIndex() goes through
    // the titles again for each titled capture.
    for (WindowRef w : windows)
        titles.append(AXWindow::title(m_windows, w));
    QList<CapturedWindow> ordered = captures;
    // Titled captures choose first, so that an untitled one can't take their window by position.
    // With windows "Notes" and "Inbox", an untitled capture with ordinal 0 and a capture "Notes"
    // with ordinal 1, "Notes" goes first and gets index 0 by title; the untitled one finds index 0
    // taken and gets index 1.
    std::stable_sort(ordered.begin(), ordered.end(), [](const CapturedWindow &a, const CapturedWindow &b) {
        const bool aTitled = a.title && !a.title->isEmpty();
        const bool bTitled = b.title && !b.title->isEmpty();
        if (aTitled != bTitled)
            return aTitled;
        return a.ordinal < b.ordinal;
    });
    QSet<qsizetype> used;
    int count = 0;
    for (const CapturedWindow &capture : std::as_const(ordered)) {
        const auto index = matchedWindowIndex(capture, windows, titles, used);
        if (!index)
            continue;
        used.insert(*index);
        applyCapture(capture, windows[*index]);
        ++count;
    }
    return count;
}

// Returns an index into windows that is not in used, and none only when every window is taken.
// Titles must be equal to the letter, so a window whose title has changed since the capture can
// only be found by the later steps. Of several free windows with the same title the first one
// wins.
std::optional<qsizetype> WindowSessionManager::matchedWindowIndex(const CapturedWindow &capture,
    const QList<WindowRef> &windows, const QList<std::optional<QString>> &titles, const QSet<qsizetype> &used)
{
    if (capture.title && !capture.title->isEmpty()) {
        for (qsizetype i = 0; i < windows.size(); ++i) {
            if (!used.contains(i) && titles[i] && *titles[i] == *capture.title)
                return i;
        }
    }
    // Fewer windows may be open now than at capture time: ordinal 3 with two windows open fails
    // the range test and gets the lowest free index instead.
    if (capture.ordinal >= 0 && capture.ordinal < windows.size() && !used.contains(qsizetype(capture.ordinal)))
        return qsizetype(capture.ordinal);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (!used.contains(i))
            return i;
    }
    return std::nullopt;
}

void WindowSessionManager::applyCapture(const CapturedWindow &capture, WindowRef window)
{
    if (capture.isMinimized)
        return;
    const bool fullscreenNow = AXWindow::isFullscreen(m_windows, window);
    if (capture.isFullscreen) {
        if (!fullscreenNow)
            AXWindow::setFullscreen(m_windows, window, true);
        else
            applyRect(capture, window);
        return;
    }
    if (fullscreenNow) {
        AXWindow::setFullscreen(m_windows, window, false);
        QPointer<WindowSessionManager> self(this);
        // The window manager leaves full screen some time after the request, and a frame set
        // before that could be lost. After the delay the state is read again, and a window still
        // in full screen gets no frame. The lambda holds copies of its data, and the QPointer
        // covers a manager destroyed in the meantime.
        m_scheduler.after(leaveFullscreenDelay, [self, capture, window] {
            if (self && !AXWindow::isFullscreen(self->m_windows, window))
                self->applyRect(capture, window);
        });
        return;
    }
    applyRect(capture, window);
}

// Prefers the stored fractions to the stored pixels, so the window keeps its share of a display
// whose size has changed. Fractions (0.5, 0, 0.5, 1) on a visible frame of 2560 × 1440 at the
// origin give (1280, 0, 1280, 1440), whatever the size was at capture.
void WindowSessionManager::applyRect(const CapturedWindow &capture, WindowRef window)
{
    const QList<Screen> &screens = m_displayManager.screens();
    std::optional<Screen> screen;
    if (capture.displayUUID)
        screen = m_displayManager.screenWithUUID(*capture.displayUUID);
    // normalize() gives no fractions when the visible frame was empty at capture, which leaves
    // only the pixel frame to go by.
    if (!capture.normalizedRect) {
        // A raw write, as captured and unverified.
        WindowMover(m_windows, m_scheduler).applyImmediate(window, capture.axRect);
        return;
    }
    if (!screen) {
        // The captured display is not connected or was not recorded, so the display under the old
        // pixel frame stands in for it. bestScreen() gives none only when there are no screens.
        screen = bestScreen(capture.axRect);
        if (!screen)
            screen = MainScreen::of(screens, m_windows, m_displayManager.displaySystem());
    }
    if (!screen) {
        WindowMover(m_windows, m_scheduler).applyImmediate(window, capture.axRect);
        return;
    }
    // Gap and margin are 0 because the fractions describe the window's own frame, not a zone; an
    // inset would shrink the window at each restore.
    const QRectF target
        = ZoneGeometry::windowFrame(*capture.normalizedRect, ZoneGeometry::visibleAXFrame(m_displayManager.displaySystem(), *screen), 0.0, 0.0);
    WindowMover(m_windows, m_scheduler).move(window, target);
}

Applications::LaunchOutcome WindowSessionManager::launchAndPlace(
    const QString &bundleID, const QList<CapturedWindow> &captures)
{
    const Applications::LaunchResult result = m_launcher ? m_launcher(bundleID) : Applications::LaunchResult{};
    switch (result.outcome) {
    case Applications::LaunchOutcome::NotInstalled:
        Log::session().info(QStringLiteral("Scene: %1 isn't installed; skipping").arg(bundleID));
        return result.outcome;
    case Applications::LaunchOutcome::Failed:
        Log::session().error(QStringLiteral("Scene: failed to launch %1: %2").arg(bundleID, result.error));
        return result.outcome;
    case Applications::LaunchOutcome::Launched:
        break;
    }
    QPointer<WindowSessionManager> self(this);
    // The captures are copied into the callback, since the groups they come from are local to
    // restore() and gone by the time the windows appear.
    m_scheduler.after(Scheduler::Duration(0), [self, bundleID, captures] {
        if (self)
            self->placeWhenWindowsAppear(bundleID, captures);
    });
    return result.outcome;
}

void WindowSessionManager::placeWhenWindowsAppear(const QString &bundleID, const QList<CapturedWindow> &captures)
{
    // Minimised captures are not waited for: with three captures, one of them minimised, two
    // windows are enough.
    const int expected
        = int(std::count_if(captures.begin(), captures.end(), [](const CapturedWindow &c) { return !c.isMinimized; }));
    // Taken from the monotonic clock, so that a change of the system time neither shortens nor
    // extends the wait. It is fixed once here and passed along unchanged from poll to poll.
    const Scheduler::Duration deadline = m_scheduler.monotonicNow() + launchDeadline;
    QPointer<WindowSessionManager> self(this);
    m_scheduler.after(pollInterval, [self, bundleID, captures, expected, deadline] {
        if (self)
            self->pollLaunched(bundleID, captures, expected, deadline);
    });
}

// Counts the application's windows wider than 1 px and either schedules itself again or goes on to
// placeLaunched(). An application whose process is not listed yet counts as showing none.
void WindowSessionManager::pollLaunched(
    const QString &bundleID, const QList<CapturedWindow> &captures, int expected, Scheduler::Duration deadline)
{
    int shown = 0;
    if (const auto windows = applicationWindows(bundleID)) {
        for (WindowRef w : *windows) {
            if (const auto size = AXWindow::size(m_windows, w); size && size->width() > 1)
                ++shown;
        }
    }
    // At least one window is required even if all captures are minimised; an expected count of 0
    // would otherwise end the wait before anything had appeared.
    const bool enough = shown >= std::max(expected, 1);
    // Reaching the deadline is not a failure: whatever windows exist by then are placed. With a
    // start at 5000 ms the deadline is 15000 ms, and the first poll at or after it is the last.
    if (!enough && m_scheduler.monotonicNow() < deadline) {
        QPointer<WindowSessionManager> self(this);
        m_scheduler.after(pollInterval, [self, bundleID, captures, expected, deadline] {
            if (self)
                self->pollLaunched(bundleID, captures, expected, deadline);
        });
        return;
    }
    placeLaunched(bundleID, captures);
}

void WindowSessionManager::placeLaunched(const QString &bundleID, const QList<CapturedWindow> &captures)
{
    // None means that no process of the application runs, for example because it quit during the
    // wait; there is then nothing to place and no second round.
    const auto windows = applicationWindows(bundleID);
    if (!windows)
        return;
    const int count = place(captures, *windows);
    Log::session().info(
        QStringLiteral("Scene: placed %1 window(s) for launched %2").arg(QString::number(count), bundleID));
    QPointer<WindowSessionManager> self(this);
    // The second round lists the windows and matches them afresh, so it also reaches windows that
    // opened or received their title after the first. A window may then be paired with another
    // capture than before. Its result is not logged, and no third round follows.
    m_scheduler.after(secondPlacementDelay, [self, bundleID, captures] {
        if (!self)
            return;
        if (const auto again = self->applicationWindows(bundleID))
            self->place(captures, *again);
    });
}
