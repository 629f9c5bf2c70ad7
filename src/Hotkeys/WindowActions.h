#pragma once

#include "Display/Screen.h"
#include "Hotkeys/HotkeyAction.h"
#include "Models/Layout.h"
#include "Models/Zone.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowRef.h"
#include "Window/WindowMover.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <chrono>
#include <optional>

class DesktopSystem;
class DisplayManager;
class LayoutHUD;
class LayoutStore;
class Preferences;
class SnapFeedback;
class WindowSystem;

// Carries out every hot-key action that concerns windows: the zone, expand/shrink, display,
// fill and size, layout, tiling and restore actions. perform() acts on the focused window; the
// application shell also calls tiling, gathering and snap() directly.
//
// Geometry follows the two spaces of Window/ZoneGeometry.h: window frames ("AX") in window
// space (top-left origin, y down), screen frames in screen space (bottom-left origin, y up), zone
// rectangles and normalised frames as fractions with a top-left origin. Every rule is evaluated
// in the space it is stated in, so "up" is a smaller y for zones and a larger y for screens.
//
// Per window it keeps the restore point ("Restore Last Position"), the frame at which the window
// settled after the last action that placed it, and the frame before "Fill Display". The entries
// of a window are dropped when it is destroyed, as are its pending delayed tasks: X reuses
// window ids (it follows the window events of the WindowSystem it is given).
class WindowActions : public QObject
{
    Q_OBJECT
public:
    // The window's situation as every zone action sees it.
    struct Context
    {
        QRectF frameAX;
        Screen screen;
        Layout layout; // the effective layout of the screen's display
        QRectF normalizedFrame; // frameAX in fractions of the screen's visible frame
        std::optional<Zone> currentZone; // the best-matching zone of `layout`
    };

    static constexpr std::chrono::milliseconds settleDelay{200};
    static constexpr std::chrono::milliseconds fullscreenRetryDelay{600};
    // A window within this many points of its last managed frame still stands where it was put.
    static constexpr double managedTolerance = 8.0;
    static constexpr double snappedTolerance = 8.0;

    // The stores and services must outlive the object; `layoutHUD` may be null (no HUD is shown), as
    // may `snapFeedback` (no move is reported for the snap animation).
    WindowActions(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
        WindowSystem &windows, const DesktopSystem &desktops, Scheduler &scheduler, LayoutHUD *layoutHUD = nullptr,
        SnapFeedback *snapFeedback = nullptr, QObject *parent = nullptr);
    ~WindowActions() override;

    // The hot-key road: runs `action` on the focused window. A window in full screen is first
    // asked to leave it, and the action runs 0.6 s later on that same window, unless the action
    // is one that runs in full screen. The application actions do nothing here.
    //
    // An action stays pending for `settleDelay` after it ran; presses of that same action meanwhile
    // become one run when it ends, so a held or hammered key never queues more work than the
    // window can show and a burst ends soon after its last press. Runs that were held back go
    // in the order of their last presses, so the window ends as the last key left it.
    void perform(const HotkeyAction &action);
    // Runs now what presses of pending actions held back, in the order of their last presses: a
    // key handled elsewhere (the application actions) calls this first, so that it acts after
    // every earlier key.
    void runHeldBack();

    // Restore points. The shell calls these around its own placements (the snap grid).
    void recordRestorePoint(WindowRef window);
    // Records, 200 ms from now, the frame at which the window settled.
    void recordSettledRect(WindowRef window);

    // Shared rules.
    std::optional<Context> context(WindowRef window) const;
    bool isWindowSnapped(const Context &context, const Zone &zone) const;
    // The screen whose full frame overlaps the rectangle most (ties to the earlier screen); the
    // first screen when none overlaps; none without screens.
    std::optional<Screen> screen(const QRectF &forAXRect) const;
    QRectF cocoaRect(const QRectF &fromAX) const;
    QRectF visibleAXFrame(const Screen &of) const;
    // Per coordinate of the normalised rectangles, inclusive; NaN compares unequal.
    static bool approxEqual(const QRectF &a, const QRectF &b, double tolerance);

    // Called by the shell as well as by the hot keys.
    void tileWindowsIntoActiveLayout(const Screen &on);
    // Brings windows that lie on no display onto `onto`; returns how many were moved.
    int gatherOffScreenWindows(const Screen &onto);
    // Places the window on a fractional rectangle of `on` (the snap palette's pick), with the snap
    // animation.
    void snap(WindowRef window, const QRectF &toNormalizedRect, const Screen &on);

    // The per-window memory, for inspection.
    const QHash<WindowRef, QRectF> &fillRestore() const { return m_fillRestore; }
    const QHash<WindowRef, QRectF> &restoreRects() const { return m_restoreRects; }
    const QHash<WindowRef, QRectF> &lastManagedRects() const { return m_lastManagedRects; }

private:
    void startPending(const HotkeyAction &action, quint64 press);
    void endPending(const HotkeyAction &action);
    void performNow(const HotkeyAction &action);
    void run(const HotkeyAction &action, WindowRef window);
    void execute(const HotkeyAction &action, WindowRef window);
    void restoreLastPosition(WindowRef window);
    void forget(WindowRef window);
    Scheduler::TimerId schedule(WindowRef window, Scheduler::Duration delay, std::function<void()> task);

    // The zone rule on a screen's visible frame with the current gap and margin.
    QRectF zoneFrame(const QRectF &zoneRect, const Screen &screen) const;
    void place(WindowRef window, const Zone &zone, const Screen &screen) const;
    // The window's frame and screen ("common opening"); none when either is missing.
    struct Placement
    {
        QRectF frame;
        Screen screen;
        QRectF visible;
    };
    std::optional<Placement> placement(WindowRef window) const;
    // The screens ordered by the minX of their frames (stable).
    QList<Screen> screensLeftToRight() const;
    void centre(WindowRef window, const QSizeF &size, const Screen &on) const;

    // Zones.
    void moveToZone(WindowRef window, qint64 index);
    void moveToZoneOnDisplay(WindowRef window, qint64 zoneIndex, qint64 displayIndex);
    void stepZone(WindowRef window, Direction direction);
    void stepToAdjacentDisplay(WindowRef window, const Context &ctx, Direction direction);
    static std::optional<Zone> nearestZone(const QRectF &to, const QList<Zone> &in);
    std::optional<Screen> adjacentScreen(const Screen &from, Direction direction) const;
    static std::optional<Zone> enteringZone(const QList<Zone> &in, Direction direction, const QRectF &aligningTo);

    // Expanding and shrinking.
    void expandZone(WindowRef window, Direction direction);
    void shrinkZone(WindowRef window, Direction direction);

    // Display, fill and size.
    void fillDisplay(WindowRef window);
    void centerOnDisplay(WindowRef window);
    void almostMaximize(WindowRef window);
    void moveToDisplay(WindowRef window, Direction direction);
    void relocateAcrossDisplays(WindowRef window, Direction direction);
    void sizeCycle(WindowRef window, Direction direction);
    void maximizeHeight(WindowRef window);
    void maximizeWidth(WindowRef window);
    void snapFraction(WindowRef window, const QRectF &fraction);
    void changeSize(WindowRef window, bool grow);

    // Layouts and several windows.
    void cycleLayout(WindowRef window);
    void switchToLayout(const QUuid &layoutID, WindowRef window);
    void cycleWindowsInZone(WindowRef window, Direction direction);
    void bindAndShow(const Layout &layout, const Screen &screen, const QString &displayUUID);

    LayoutStore &m_layoutStore;
    DisplayManager &m_displayManager;
    Preferences &m_preferences;
    WindowSystem &m_windows;
    const DesktopSystem &m_desktops;
    Scheduler &m_scheduler;
    const WindowMover m_mover;
    LayoutHUD *m_layoutHUD;
    SnapFeedback *m_snapFeedback;
    // Where the moves go for the snap animation: the snap feedback while a hot-key action that
    // animates runs, none otherwise.
    SnapFeedback *m_animation = nullptr;
    QHash<WindowRef, QRectF> m_fillRestore;
    QHash<WindowRef, QRectF> m_restoreRects;
    QHash<WindowRef, QRectF> m_lastManagedRects;
    // Delayed work per window, cancelled when the window goes.
    QMultiHash<WindowRef, Scheduler::TimerId> m_pending;
    // The hot-key actions that ran within the last settleDelay, and whether they were pressed again.
    struct PendingAction
    {
        HotkeyAction action;
        Scheduler::TimerId timer = 0;
        quint64 lastPress = 0;
        bool pressedAgain = false;
    };
    QList<PendingAction> m_pendingActions;
    quint64 m_presses = 0;
};
