#include "Hotkeys/WindowActions.h"

#include "Hotkeys/LayoutHandlers.h"
#include "Logging/Log.h"
#include "Platform/WindowSystem.h"
#include "Window/AXWindow.h"
#include "Window/OwnMoves.h"
#include "Window/WindowMover.h"

#include <QPointer>

#include <algorithm>

WindowActions::WindowActions(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
    WindowSystem &windows, Applications::Resolver appIds, const DesktopSystem &desktops, Scheduler &scheduler,
    LayoutHUD *layoutHUD, SnapFeedback *snapFeedback, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_snapFeedback(snapFeedback)
    , m_mover(windows, scheduler)
    , m_model(layoutStore, displayManager, preferences)
    , m_services{
          layoutStore, displayManager, preferences, windows, std::move(appIds), desktops, m_mover, m_model,
          m_restorePoints, layoutHUD}
{
    connect(&windows, &WindowSystem::windowDestroyed, this, &WindowActions::forget);
}

WindowActions::~WindowActions()
{
    for (Scheduler::TimerId id : std::as_const(m_pending))
        m_scheduler.cancel(id);
    for (const PendingAction &pending : std::as_const(m_pendingActions))
        m_scheduler.cancel(pending.timer);
}

void WindowActions::forget(WindowRef window)
{
    // X hands a destroyed window's id to the next window: nothing of this one may reach it.
    m_restorePoints.forget(window);
    for (Scheduler::TimerId id : m_pending.values(window))
        m_scheduler.cancel(id);
    m_pending.remove(window);
}

Scheduler::TimerId WindowActions::schedule(WindowRef window, Scheduler::Duration delay, std::function<void()> task)
{
    QPointer<WindowActions> self(this);
    auto id = std::make_shared<Scheduler::TimerId>(0);
    *id = m_scheduler.after(delay, [self, window, id, task = std::move(task)] {
        if (!self)
            return;
        self->m_pending.remove(window, *id);
        task();
    });
    m_pending.insert(window, *id);
    return *id;
}

void WindowActions::perform(const HotkeyAction &action)
{
    const quint64 press = ++m_presses;
    for (PendingAction &pending : m_pendingActions) {
        if (pending.action == action) {
            pending.pressedAgain = true;
            pending.lastPress = press;
            Log::hotkeyActions().debug(
                [&] { return QStringLiteral("Hotkey %1 joins its pending run").arg(action.rawKey()); });
            return;
        }
    }
    // Runs held back for earlier keys land before this one, so the window ends as the last key
    // left it.
    runHeldBack();
    startPending(action, press);
    performNow(action);
}

void WindowActions::startPending(const HotkeyAction &action, quint64 press)
{
    QPointer<WindowActions> self(this);
    const Scheduler::TimerId timer = m_scheduler.after(settleDelay, [self, action] {
        if (self)
            self->endPending(action);
    });
    m_pendingActions.append(PendingAction{action, timer, press, false});
}

void WindowActions::endPending(const HotkeyAction &action)
{
    m_pendingActions.removeIf(
        [&](const PendingAction &pending) { return pending.action == action && !pending.pressedAgain; });
    runHeldBack();
}

void WindowActions::runHeldBack()
{
    // Every run held back so far goes now, in the order of the last presses: one that waited for
    // its own window to end would otherwise land after a later press of another action.
    QList<PendingAction> due;
    for (const PendingAction &pending : std::as_const(m_pendingActions)) {
        if (pending.pressedAgain)
            due.append(pending);
    }
    std::sort(due.begin(), due.end(),
        [](const PendingAction &a, const PendingAction &b) { return a.lastPress < b.lastPress; });
    for (const PendingAction &held : std::as_const(due)) {
        m_scheduler.cancel(held.timer);
        m_pendingActions.removeIf([&](const PendingAction &pending) { return pending.action == held.action; });
    }
    for (const PendingAction &held : std::as_const(due)) {
        startPending(held.action, held.lastPress);
        performNow(held.action);
    }
}

void WindowActions::performNow(const HotkeyAction &action)
{
    const std::optional<WindowRef> window = AXWindow::focusedWindow(m_services.windows, m_services.desktops);
    if (!window) {
        Log::hotkeyActions().debug(
            [&] { return QStringLiteral("Hotkey %1 ignored: no focused window").arg(action.rawKey()); });
        return;
    }
    Log::hotkeyActions().debug(
        [&] { return QStringLiteral("Hotkey %1 firing on window 0x%2").arg(action.rawKey()).arg(window->id, 0, 16); });
    if (action.runsInFullScreen() || !AXWindow::isFullscreen(m_services.windows, *window)) {
        run(action, *window);
        return;
    }
    AXWindow::setFullscreen(m_services.windows, *window, false);
    // The retry acts on the window the key was pressed for, not on whichever window has the
    // focus by then; a window that goes in the meantime cancels it (see forget()).
    const WindowRef target = *window;
    schedule(target, fullscreenRetryDelay, [this, action, target] {
        if (!AXWindow::frame(m_services.windows, target) || AXWindow::isFullscreen(m_services.windows, target))
            return;
        run(action, target);
    });
}

void WindowActions::run(const HotkeyAction &action, WindowRef window)
{
    // The application actions have no handler: the shell carries them out.
    const HotkeyAction::Handler handler = action.handler();
    if (!handler)
        return;
    const bool placing = !action.keepsRestorePoint();
    if (placing)
        recordRestorePoint(window);
    handler(ActionRun(m_services, action, window, m_snapFeedback));
    if (placing)
        recordSettledRect(window);
}

void WindowActions::recordRestorePoint(WindowRef window)
{
    // Frames as the actions see them: a window that stands where it was sent is at the frame it
    // was sent to, whatever size steps kept it from taking that frame exactly.
    if (const auto frame = OwnMoves::of(m_services.windows).placedFrame(window))
        m_restorePoints.recordBefore(window, *frame);
}

void WindowActions::recordSettledRect(WindowRef window)
{
    schedule(window, settleDelay, [this, window] {
        if (const auto frame = OwnMoves::of(m_services.windows).placedFrame(window))
            m_restorePoints.recordSettled(window, *frame);
    });
}

void WindowActions::tileWindowsIntoActiveLayout(const Screen &on)
{
    LayoutHandlers::tileWindowsIntoActiveLayout(m_services, on);
}

int WindowActions::gatherOffScreenWindows(const Screen &onto)
{
    return LayoutHandlers::gatherOffScreenWindows(m_services, onto);
}

void WindowActions::snap(WindowRef window, const QRectF &toNormalizedRect, const Screen &on)
{
    recordRestorePoint(window);
    m_mover.move(window, m_model.zoneFrame(toNormalizedRect, on), m_snapFeedback);
    recordSettledRect(window);
}
