#include "Drag/DragMonitor.h"

#include "Apps/AppRuleEngine.h"
#include "Display/DisplayManager.h"
#include "Display/ScreenSpace.h"
#include "Logging/Log.h"
#include "Overlay/ZoneOverlayController.h"
#include "Settings/Preferences.h"
#include "Settings/SnapModifier.h"
#include "Window/AXWindow.h"
#include "Window/OwnMoves.h"
#include "Window/WindowMover.h"
#include "Window/ZoneGeometry.h"

#include <QCoreApplication>

namespace {

constexpr int leftButton = 1;
// How long a frame request of the program's may take to reach the window manager.
constexpr std::chrono::milliseconds requestInFlight{200};

bool movedFrom(const QPointF &from, const QPointF &to, double threshold)
{
    const QPointF d = to - from;
    return d.x() * d.x() + d.y() * d.y() >= threshold * threshold;
}

// Screen space shares its formula with the way back: (x, H - y).
QPointF screenPoint(const DisplaySystem &displays, const QPointF &windowPoint)
{
    return ScreenSpace::axPoint(displays, windowPoint);
}

} // namespace

DragMonitor::DragMonitor(ZoneOverlayController &overlay, Preferences &preferences, const AppRuleEngine &appRules,
    const DisplayManager &displays, SnapFeedback &snapFeedback, PointerMonitor &pointer, DragObserver &observer,
    WindowSystem &windows, const DesktopSystem &desktops, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_overlay(overlay)
    , m_preferences(preferences)
    , m_appRules(appRules)
    , m_displays(displays)
    , m_snapFeedback(snapFeedback)
    , m_pointer(pointer)
    , m_observer(observer)
    , m_windows(windows)
    , m_desktops(desktops)
    , m_scheduler(scheduler)
{ }

DragMonitor::~DragMonitor()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
}

void DragMonitor::start()
{
    if (m_running)
        return;
    m_running = true;
    m_connections = {
        connect(&m_pointer, &PointerMonitor::buttonPressed, this,
            [this](int button, const QPointF &at) {
                if (button == leftButton)
                    mouseDown(at);
            }),
        connect(&m_pointer, &PointerMonitor::buttonReleased, this,
            [this](int button, const QPointF &at) {
                if (button == leftButton)
                    mouseUp(at);
            }),
        connect(&m_pointer, &PointerMonitor::pointerMoved, this, &DragMonitor::mouseDragged),
        connect(&m_pointer, &PointerMonitor::modifiersChanged, this, &DragMonitor::flagsChanged),
        connect(&m_pointer, &PointerMonitor::escapePressed, this, &DragMonitor::escapePressed),
        connect(&m_observer, &DragObserver::frameReported, this, &DragMonitor::frameReported),
        connect(&m_observer, &DragObserver::moveRequested, this, &DragMonitor::moveRequested),
        connect(&m_observer, &DragObserver::windowGone, this, &DragMonitor::windowGone),
    };
    if (!m_pointer.start())
        Log::drag().error(QStringLiteral("The pointer cannot be observed; windows are not snapped by dragging"));
    if (!m_observer.start())
        Log::drag().error(QStringLiteral("Window moves cannot be observed; windows are not snapped by dragging"));
}

void DragMonitor::stop()
{
    if (m_running) {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            disconnect(c);
        m_connections.clear();
        // The pointer monitor is shared with the hold-to-preview monitor, which may still listen.
        m_observer.stop();
        m_running = false;
    }
    cancelSnap();
}

void DragMonitor::mouseDown(const QPointF &at)
{
    if (m_observer.isOwnPanelUnderPointer()) {
        // A seam handle, the palette: the press is the program's, and what it moves the program
        // moves. Nothing of it is a window drag, whichever window has the focus.
        if (m_mouseIsDown)
            cancelSnap();
        Log::drag().debug(QStringLiteral("Press on a panel of the program's own; no window drag"));
        return;
    }
    m_mouseIsDown = true;
    m_pressTime = m_scheduler.monotonicNow();
    m_isDragging = false;
    m_isSnapping = false;
    m_capturedWindow.reset();
    m_dragStart = at;
    m_cursor = at;
    m_flags = m_pointer.state().modifierFlags;
    // The moves of the last press say nothing about this one.
    m_observer.forgetAll();
    m_focusedWindowPosition.reset();
    m_draggedWindowBounds.reset();

    m_initialFocusedWindow = AXWindow::focusedWindow(m_windows, m_desktops);
    m_initialWindowPosition.reset();
    if (m_initialFocusedWindow) {
        if (const auto frame = m_observer.follow(*m_initialFocusedWindow)) {
            m_initialWindowPosition = frame->topLeft();
            OwnMoves::of(m_windows).seen(*m_initialFocusedWindow, *frame);
        }
    }

    // The focused window may still be the one clicked before: the window under the pointer is
    // the one the user grabbed. Our own windows are never snapped this way.
    m_draggedWindow = m_observer.windowUnderPointer();
    m_draggedWindowInitialBounds.reset();
    if (m_draggedWindow && AXWindow::pid(m_windows, *m_draggedWindow) == std::int32_t(QCoreApplication::applicationPid()))
        m_draggedWindow.reset();
    if (m_draggedWindow) {
        m_draggedWindowInitialBounds = m_observer.follow(*m_draggedWindow);
        // A window already where the program last put it moves next by someone else's hand.
        if (m_draggedWindowInitialBounds)
            OwnMoves::of(m_windows).seen(*m_draggedWindow, *m_draggedWindowInitialBounds);
        else
            m_draggedWindow.reset();
    }
}

void DragMonitor::mouseDragged(const QPointF &at)
{
    if (!m_mouseIsDown)
        return;
    m_cursor = at;
    if (!m_isDragging) {
        if (!movedFrom(m_dragStart, at, dragThreshold))
            return;
        m_isDragging = true;
    }
    updateDrag();
}

void DragMonitor::flagsChanged(std::uint64_t flags)
{
    m_flags = flags;
    if (m_mouseIsDown && m_isDragging)
        updateDrag();
}

void DragMonitor::escapePressed()
{
    if (!m_mouseIsDown)
        return;
    // The window manager gives up the move and puts the window back; the release that follows
    // must not snap it anywhere. The press is over for the monitor until the next one.
    if (m_isSnapping || m_edgeTarget)
        Log::drag().info(QStringLiteral("Window move cancelled by Escape; nothing is snapped"));
    cancelSnap();
}

void DragMonitor::frameReported(WindowRef window, const QRectF &frame)
{
    if (!m_mouseIsDown)
        return;
    // A request made a moment before the press may still be on its way; one made long before
    // has landed, and the user may well drag a window right after the program placed it.
    OwnMoves &ownMoves = OwnMoves::of(m_windows);
    const auto now = m_scheduler.monotonicNow();
    const bool ours = ownMoves.explains(window, m_pressTime - requestInFlight, now);
    // The first frame reported after the request is the window manager's answer, whatever frame
    // the window could take (a terminal in whole cells, a fixed size): the frames after it are
    // not the request's.
    ownMoves.answered(window, frame, now);
    if (ours) {
        // The program moved it (a hot key, auto-fill, a restore, a seam drag): no proof that the
        // user drags it, and where it went is where a drag of the user's would start from.
        if (m_draggedWindow == window) {
            m_draggedWindowInitialBounds = frame;
            m_draggedWindowBounds.reset();
        }
        if (m_initialFocusedWindow == window) {
            m_initialWindowPosition = frame.topLeft();
            m_focusedWindowPosition.reset();
        }
        return;
    }
    bool relevant = false;
    if (m_draggedWindow == window) {
        m_draggedWindowBounds = frame;
        relevant = true;
    }
    if (m_initialFocusedWindow == window) {
        m_focusedWindowPosition = frame.topLeft();
        relevant = true;
    }
    if (relevant)
        proofArrived();
}

void DragMonitor::moveRequested(WindowRef window)
{
    m_moveRequests.insert(window);
    if (m_mouseIsDown && m_draggedWindow == window)
        proofArrived();
}

void DragMonitor::windowGone(WindowRef window)
{
    if (!m_mouseIsDown)
        return;
    // The window the press would move is gone: the overlay goes with it, and the rest of the
    // press, its release included, does nothing.
    if (m_capturedWindow ? m_capturedWindow == window : m_draggedWindow == window) {
        Log::drag().info(QStringLiteral("The dragged window closed; nothing is snapped"));
        cancelSnap();
        return;
    }
    if (m_initialFocusedWindow == window) {
        m_initialFocusedWindow.reset();
        m_initialWindowPosition.reset();
        m_focusedWindowPosition.reset();
    }
    if (m_draggedWindow == window) {
        m_draggedWindow.reset();
        m_draggedWindowInitialBounds.reset();
        m_draggedWindowBounds.reset();
    }
}

void DragMonitor::proofArrived()
{
    if (m_isDragging && !m_capturedWindow)
        updateDrag();
}

void DragMonitor::updateDrag()
{
    const QPointF cursor = screenPoint(m_displays.displaySystem(), m_cursor);
    const bool snapHeld = isHeld(m_preferences.snapModifier(), m_flags);
    const bool spanHeld = isHeld(m_preferences.spanModifier(), m_flags);
    if (snapHeld) {
        m_edgeTarget.reset();
        m_edgeScreen.reset();
        zoneSnap(cursor, spanHeld);
        return;
    }
    if (!m_preferences.dragToEdgeEnabled()) {
        clearOverlay();
        return;
    }
    const std::optional<Screen> screen = screenContaining(cursor);
    if (!screen) {
        clearOverlay();
        return;
    }
    const std::optional<EdgeSnapTarget> target = EdgeSnap::target(cursor, screen->frame);
    if (!target) {
        clearOverlay();
        return;
    }
    if (!m_capturedWindow && !captureWindow()) {
        clearOverlay();
        return;
    }
    m_isSnapping = false;
    if (m_edgeTarget == target && m_edgeScreen == screen)
        return;
    m_edgeTarget = target;
    m_edgeScreen = screen;
    m_overlay.showFractionHint(EdgeSnap::fractionRect(*target), *screen);
}

void DragMonitor::zoneSnap(const QPointF &cursor, bool spanHeld)
{
    if (m_isSnapping) {
        m_overlay.updateHover(cursor);
        if (!spanHeld)
            return;
    } else {
        if (!m_capturedWindow && !captureWindow())
            return;
        m_isSnapping = true;
        if (!m_overlay.selectedZoneIDs.isEmpty()) {
            m_overlay.selectedZoneIDs.clear();
            m_overlay.refreshActivePanel();
        }
        m_overlay.show(cursor);
        if (!spanHeld)
            return;
    }
    const std::optional<QUuid> zone = m_overlay.zoneIDAtCursor(cursor);
    if (zone && !m_overlay.selectedZoneIDs.contains(*zone)) {
        m_overlay.selectedZoneIDs.insert(*zone);
        m_overlay.refreshActivePanel();
    }
}

bool DragMonitor::captureWindow()
{
    if (!isFocusedWindowBeingDragged())
        return false;
    std::optional<WindowRef> window;
    if (m_draggedWindow && AXWindow::frame(m_windows, *m_draggedWindow))
        window = m_draggedWindow;
    else
        window = AXWindow::focusedWindow(m_windows, m_desktops);
    if (!window || m_appRules.shouldIgnore(*window))
        return false;
    // Followed, so that its closing is heard.
    if (window != m_draggedWindow && window != m_initialFocusedWindow)
        m_observer.follow(*window);
    m_capturedWindow = window;
    return true;
}

bool DragMonitor::isFocusedWindowBeingDragged() const
{
    if (m_draggedWindow && m_draggedWindowInitialBounds && m_draggedWindowBounds
        && movedFrom(m_draggedWindowInitialBounds->topLeft(), m_draggedWindowBounds->topLeft(), windowMoveThreshold)) {
        Log::drag().debug(QStringLiteral("Window drag detected via the frame of the window under the cursor"));
        return true;
    }
    if (m_initialFocusedWindow && m_initialWindowPosition && m_focusedWindowPosition
        && movedFrom(*m_initialWindowPosition, *m_focusedWindowPosition, windowMoveThreshold)) {
        Log::drag().debug(QStringLiteral("Window drag detected via the position of the focused window"));
        return true;
    }
    // A window that draws its own title bar asks the window manager to move it; the frame
    // follows a little later.
    if (m_draggedWindow && m_moveRequests.contains(*m_draggedWindow)) {
        Log::drag().debug(QStringLiteral("Window drag detected via a move request of the window under the cursor"));
        return true;
    }
    return false;
}

std::optional<Screen> DragMonitor::screenContaining(const QPointF &cursor) const
{
    // A pointer position is a pixel, and pixel row 0 (the top) flips to the frame's maximum y:
    // the top edge belongs to the frame and the bottom edge does not, so the edge that a pointer
    // pushed against the top of the screen rests on still counts.
    for (const Screen &screen : m_displays.screens()) {
        const QRectF f = screen.frame.normalized();
        if (cursor.x() >= f.left() && cursor.x() < f.right() && cursor.y() > f.top() && cursor.y() <= f.bottom())
            return screen;
    }
    return std::nullopt;
}

void DragMonitor::mouseUp(const QPointF &at)
{
    bool placed = false;
    if (m_mouseIsDown) {
        const QPointF m = screenPoint(m_displays.displaySystem(), at);
        if (m_isSnapping && m_capturedWindow) {
            const QSet<QUuid> &selection = m_overlay.selectedZoneIDs;
            std::optional<std::pair<QRectF, Screen>> span;
            if (!selection.isEmpty())
                span = m_overlay.unionRectForSelection(m);
            if (span) {
                Log::drag().debug(QStringLiteral("Snap to multi-zone selection (%1 zones)").arg(selection.size()));
                place(span->first, span->second);
                placed = true;
            } else if (const auto zone = m_overlay.zoneAtCursor(m)) {
                Log::drag().debug(
                    QStringLiteral("Snap to zone '%1'").arg(zone->first.name.value_or(QStringLiteral("unnamed"))));
                place(zone->first.rect, zone->second);
                placed = true;
            }
        } else if (m_edgeTarget && m_edgeScreen && m_capturedWindow) {
            Log::drag().debug(QStringLiteral("Edge-snap to %1").arg(EdgeSnap::name(*m_edgeTarget)));
            place(EdgeSnap::fractionRect(*m_edgeTarget), *m_edgeScreen);
            placed = true;
        }
    }
    // Says that the release was heard even when it snaps nothing, so a reader of the log can tell
    // "not snapped" from "not yet handled".
    if (!placed)
        Log::drag().debug(QStringLiteral("Button released; nothing snapped"));
    cancelSnap();
}

void DragMonitor::place(const QRectF &fraction, const Screen &on)
{
    const QRectF frame = ZoneGeometry::windowFrame(
        fraction, ZoneGeometry::visibleAXFrame(m_displays.displaySystem(), on), m_preferences.zoneGap(), m_preferences.screenMargin());
    const WindowRef window = *m_capturedWindow;
    WindowMover(m_windows, m_scheduler).move(window, frame, &m_snapFeedback);
}

void DragMonitor::clearOverlay()
{
    if (!m_isSnapping && !m_edgeTarget)
        return;
    m_isSnapping = false;
    m_edgeTarget.reset();
    m_edgeScreen.reset();
    m_overlay.hide();
}

void DragMonitor::cancelSnap()
{
    m_mouseIsDown = false;
    m_isDragging = false;
    m_isSnapping = false;
    m_capturedWindow.reset();
    m_initialFocusedWindow.reset();
    m_initialWindowPosition.reset();
    m_focusedWindowPosition.reset();
    m_draggedWindow.reset();
    m_draggedWindowInitialBounds.reset();
    m_draggedWindowBounds.reset();
    m_moveRequests.clear();
    m_edgeTarget.reset();
    m_edgeScreen.reset();
    m_observer.forgetAll();
    m_overlay.hide();
}
