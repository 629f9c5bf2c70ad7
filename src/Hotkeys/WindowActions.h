#pragma once

#include "Display/Screen.h"
#include "Hotkeys/ActionRun.h"
#include "Hotkeys/HotkeyAction.h"
#include "Hotkeys/PlacementModel.h"
#include "Hotkeys/RestorePoints.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowRef.h"
#include "Window/WindowMover.h"

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QRectF>

#include <chrono>
#include <functional>

class DesktopSystem;
class DisplayManager;
class LayoutHUD;
class LayoutStore;
class Preferences;
class SnapFeedback;
class WindowSystem;

// The hot-key road for the actions that concern windows: perform() takes a press, picks the
// focused window, brings it out of full screen when the action needs that, records the restore
// point around the action and runs the action's handler (the handler column of its row in
// HotkeyAction.cpp) on an ActionRun. Where a window goes is the PlacementModel's to say, the
// frames to go back to are the RestorePoints'; the application shell also calls tiling,
// gathering and snap() directly.
//
// The entries and pending delayed tasks of a window are dropped when it is destroyed: X reuses
// window ids (it follows the window events of the WindowSystem it is given).
class WindowActions : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds settleDelay{200};
    static constexpr std::chrono::milliseconds fullscreenRetryDelay{600};

    // The stores and services must outlive the object; `layoutHUD` may be null (no HUD is shown), as
    // may `snapFeedback` (no move is reported for the snap animation).
    // `appIds` names the applications of the windows (the order a zone's windows are cycled in).
    WindowActions(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
        WindowSystem &windows, Applications::Resolver appIds, const DesktopSystem &desktops, Scheduler &scheduler,
        LayoutHUD *layoutHUD = nullptr, SnapFeedback *snapFeedback = nullptr, QObject *parent = nullptr);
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

    // Called by the shell as well as by the hot keys.
    void tileWindowsIntoActiveLayout(const Screen &on);
    // Brings windows that lie on no display onto `onto`; returns how many were moved.
    int gatherOffScreenWindows(const Screen &onto);
    // Places the window on a fractional rectangle of `on` (the snap palette's pick), with the snap
    // animation and a restore point.
    void snap(WindowRef window, const QRectF &toNormalizedRect, const Screen &on);

    const PlacementModel &placementModel() const { return m_model; }
    const RestorePoints &restorePoints() const { return m_restorePoints; }

private:
    void startPending(const HotkeyAction &action, quint64 press);
    void endPending(const HotkeyAction &action);
    void performNow(const HotkeyAction &action);
    void run(const HotkeyAction &action, WindowRef window);
    // Before and after an action that places the window.
    void recordRestorePoint(WindowRef window);
    // Records, settleDelay from now, the frame at which the window settled.
    void recordSettledRect(WindowRef window);
    void forget(WindowRef window);
    Scheduler::TimerId schedule(WindowRef window, Scheduler::Duration delay, std::function<void()> task);

    Scheduler &m_scheduler;
    SnapFeedback *m_snapFeedback;
    const WindowMover m_mover;
    PlacementModel m_model;
    RestorePoints m_restorePoints;
    ActionRun::Services m_services;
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
