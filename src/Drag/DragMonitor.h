#pragma once

#include "Display/Screen.h"
#include "Platform/DragObserver.h"
#include "Platform/PointerMonitor.h"
#include "Platform/WindowRef.h"
#include "Window/EdgeSnapTarget.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>

#include <chrono>
#include <cstdint>
#include <optional>

class AppRuleEngine;
class DesktopSystem;
class DisplayManager;
class Preferences;
class Scheduler;
class SnapFeedback;
class WindowSystem;
class ZoneOverlayController;

// Turns an ordinary window drag in any application into a snap. It watches the left button and
// the modifier keys everywhere; while a window is dragged with the snap modifier held, the zone
// overlay shows the zones of the display under the pointer, and with the span modifier held as
// well every zone the pointer crosses is collected. At the release the window goes into the
// chosen zone, or into the rectangle enclosing the collected ones. Without the snap modifier a
// drag against a screen edge previews and applies a half, a quarter or the whole display.
// Nothing is grabbed or altered: events only are observed, and the window is moved afterwards.
// Escape during the drag cancels the window manager's move, and with it the snap; the dragged
// window closing ends the snap too.
//
// Which window moves: the managed window under the pointer at the press (never one of ours), or,
// when none is found, the focused window. It is taken only once the window manager proves that
// a window really moves: a frame of the window under the pointer, or of the window focused at the
// press, reported away from where it was at the press, or a move request of a window that draws
// its own title bar. A drag that selects text moves no window and so never snaps. The proof
// arrives after the motion that caused it, so it runs the update again. Only the user's moves
// prove anything: a press on one of the program's own panels (a seam handle) is no window drag at
// all, and a window the program itself just asked to move (OwnMoves) proves nothing by moving.
//
// Main thread only; created once at launch, started while the window manager can be trusted.
class DragMonitor : public QObject
{
    Q_OBJECT

public:
    // Pointer travel before a press counts as a drag, and window travel that proves a move.
    static constexpr double dragThreshold = 4;
    static constexpr double windowMoveThreshold = 1;

    // `overlay` shows the zones and the edge hints, answers which zone the pointer is over and
    // holds the zones collected for a span. Every snap is reported to `snapFeedback` for the
    // snap animation.
    DragMonitor(ZoneOverlayController &overlay, Preferences &preferences, const AppRuleEngine &appRules,
        const DisplayManager &displays, SnapFeedback &snapFeedback, PointerMonitor &pointer, DragObserver &observer,
        WindowSystem &windows, const DesktopSystem &desktops, Scheduler &scheduler, QObject *parent = nullptr);
    ~DragMonitor() override;

    // Starts watching; starting again does nothing.
    void start();
    // Stops watching and drops any drag in progress.
    void stop();
    bool isRunning() const { return m_running; }

    bool mouseIsDown() const { return m_mouseIsDown; }
    bool isDragging() const { return m_isDragging; }
    bool isSnapping() const { return m_isSnapping; }
    std::optional<WindowRef> capturedWindow() const { return m_capturedWindow; }
    std::optional<EdgeSnapTarget> edgeTarget() const { return m_edgeTarget; }

private:
    void mouseDown(const QPointF &at);
    void mouseDragged(const QPointF &at);
    void flagsChanged(std::uint64_t flags);
    void mouseUp(const QPointF &at);
    void escapePressed();
    void frameReported(WindowRef window, const QRectF &frame);
    void moveRequested(WindowRef window);
    void windowGone(WindowRef window);
    // The proof that a window moves came after the motion that needed it.
    void proofArrived();

    void updateDrag();
    void zoneSnap(const QPointF &cursor, bool spanHeld);
    bool captureWindow();
    bool isFocusedWindowBeingDragged() const;
    std::optional<Screen> screenContaining(const QPointF &cursor) const;
    void place(const QRectF &fraction, const Screen &on);
    void clearOverlay();
    void cancelSnap();

    ZoneOverlayController &m_overlay;
    Preferences &m_preferences;
    const AppRuleEngine &m_appRules;
    const DisplayManager &m_displays;
    SnapFeedback &m_snapFeedback;
    PointerMonitor &m_pointer;
    DragObserver &m_observer;
    WindowSystem &m_windows;
    const DesktopSystem &m_desktops;
    Scheduler &m_scheduler;
    QList<QMetaObject::Connection> m_connections;
    bool m_running = false;

    bool m_mouseIsDown = false;
    bool m_isDragging = false;
    bool m_isSnapping = false;
    std::optional<WindowRef> m_capturedWindow;
    // Window space, as the pointer reports it.
    QPointF m_dragStart;
    std::chrono::milliseconds m_pressTime{0};
    QPointF m_cursor;
    std::uint64_t m_flags = 0;
    std::optional<WindowRef> m_initialFocusedWindow;
    std::optional<QPointF> m_initialWindowPosition;
    std::optional<QPointF> m_focusedWindowPosition;
    std::optional<WindowRef> m_draggedWindow;
    std::optional<QRectF> m_draggedWindowInitialBounds;
    std::optional<QRectF> m_draggedWindowBounds;
    // Windows that asked for an interactive move since the last release.
    QSet<WindowRef> m_moveRequests;
    std::optional<EdgeSnapTarget> m_edgeTarget;
    std::optional<Screen> m_edgeScreen;
};
