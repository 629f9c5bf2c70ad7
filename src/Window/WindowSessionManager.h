#pragma once

#include "Display/Screen.h"
#include "Models/WindowSession.h"
#include "Platform/Applications.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowRef.h"
#include "Platform/WindowSystem.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class DisplayManager;
class DisplaySystem;
class SessionStore;

// Captures scenes (where every window of every running application is) and restores them. One
// instance lives for the whole process.
//
// An application is every running process of one application id. Capture records each window of
// each regular application (not this program) that is readable, wider and taller than 1 px and
// shows on a display by at least 100 square px: its application id, title, ordinal among its
// application's windows, display, frame, the frame as fractions of the display's visible frame,
// and its full-screen and minimised flags.
//
// Restore matches each captured window to a current window of its application (titled captures
// first, by title, else by ordinal, else the lowest free window) and gives it back its full-screen
// state or its frame. Applications that are not running are launched in the background when the
// scene asks for it, and their windows are placed once they have appeared.
class WindowSessionManager : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollInterval{300};
    static constexpr std::chrono::milliseconds launchDeadline{10000};
    static constexpr std::chrono::milliseconds secondPlacementDelay{900};
    static constexpr std::chrono::milliseconds leaveFullscreenDelay{600};
    static constexpr double minimumOverlap = 100.0; // square px

    // `windows` is read for capture and matching, `scheduler` paces the launches; both must outlive
    // the manager. `ownAppId` is this program's application id; its windows are never captured.
    // `launcher` starts a missing application by id (the shell gives the desktop-entry launcher);
    // without one, nothing is launched.
    WindowSessionManager(SessionStore &store, DisplayManager &displayManager, WindowSystem &windows,
        Applications::Resolver appIds, Scheduler &scheduler, std::optional<QString> ownAppId = std::nullopt, Applications::Launcher launcher = {},
        QObject *parent = nullptr);

    // Captures every window, stores the new scene (SessionStore::upsert) and returns it.
    WindowSession capture(const QString &named);
    void restore(const WindowSession &session);

    // The screen that shows the largest part of the rectangle (window space); else the first
    // screen; none without screens.
    std::optional<Screen> bestScreen(const QRectF &forAXRect) const;
    // Whether the rectangle covers at least 100 square px of the screen's frame.
    static bool hasMeaningfulOverlap(const DisplaySystem &displays, const QRectF &axRect, const Screen &screen);
    // The rectangle as unclamped fractions of the screen's visible frame (top-left origin); none
    // when the visible frame is empty.
    static std::optional<QRectF> normalize(const DisplaySystem &displays, const QRectF &axRect, const Screen &on);

Q_SIGNALS:
    // At most once per restore, before the first missing application is launched.
    void willLaunchApps();

private:
    // The windows of all running processes of the application, in the order the window manager
    // mapped them; none when no process of it runs.
    std::optional<QList<WindowRef>> applicationWindows(const QString &bundleID) const;
    int place(const QList<CapturedWindow> &captures, const QList<WindowRef> &windows);
    static std::optional<qsizetype> matchedWindowIndex(const CapturedWindow &capture, const QList<WindowRef> &windows,
        const QList<std::optional<QString>> &titles, const QSet<qsizetype> &used);
    void applyCapture(const CapturedWindow &capture, WindowRef window);
    void applyRect(const CapturedWindow &capture, WindowRef window);
    Applications::LaunchOutcome launchAndPlace(const QString &bundleID, const QList<CapturedWindow> &captures);
    void placeWhenWindowsAppear(const QString &bundleID, const QList<CapturedWindow> &captures);
    void pollLaunched(
        const QString &bundleID, const QList<CapturedWindow> &captures, int expected, Scheduler::Duration deadline);
    void placeLaunched(const QString &bundleID, const QList<CapturedWindow> &captures);

    SessionStore &m_store;
    DisplayManager &m_displayManager;
    WindowSystem &m_windows;
    const Applications::Resolver m_appIds;
    Scheduler &m_scheduler;
    std::optional<QString> m_ownAppId;
    Applications::Launcher m_launcher;
};
