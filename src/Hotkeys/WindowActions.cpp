#include "Hotkeys/WindowActions.h"

#include "Display/DisplayManager.h"
#include "Logging/Log.h"
#include "Persistence/LayoutStore.h"
#include "Platform/WindowSystem.h"
#include "Settings/Preferences.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "Window/WindowOccupancy.h"
#include "Window/ZoneGeometry.h"

#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

using Kind = HotkeyAction::Kind;

} // namespace

WindowActions::WindowActions(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
    WindowSystem &windows, const DesktopSystem &desktops, Scheduler &scheduler, LayoutHUD *layoutHUD,
    SnapFeedback *snapFeedback, QObject *parent)
    : QObject(parent)
    , m_layoutStore(layoutStore)
    , m_displayManager(displayManager)
    , m_preferences(preferences)
    , m_windows(windows)
    , m_desktops(desktops)
    , m_scheduler(scheduler)
    , m_mover(windows, scheduler)
    , m_layoutHUD(layoutHUD)
    , m_snapFeedback(snapFeedback)
{
    connect(&m_windows, &WindowSystem::windowDestroyed, this, &WindowActions::forget);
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
    m_fillRestore.remove(window);
    m_restoreRects.remove(window);
    m_lastManagedRects.remove(window);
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
            Log::hotkey().debug([&] { return QStringLiteral("Hotkey %1 joins its pending run").arg(action.rawKey()); });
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
    const std::optional<WindowRef> window = AXWindow::focusedWindow(m_windows, m_desktops);
    if (!window) {
        Log::hotkey().debug(
            [&] { return QStringLiteral("Hotkey %1 ignored: no focused window").arg(action.rawKey()); });
        return;
    }
    Log::hotkey().debug(
        [&] { return QStringLiteral("Hotkey %1 firing on window 0x%2").arg(action.rawKey()).arg(window->id, 0, 16); });
    if (action.runsInFullScreen() || !AXWindow::isFullscreen(m_windows, *window)) {
        run(action, *window);
        return;
    }
    AXWindow::setFullscreen(m_windows, *window, false);
    // The retry acts on the window the key was pressed for, not on whichever window has the
    // focus by then; a window that goes in the meantime cancels it (see forget()).
    const WindowRef target = *window;
    schedule(target, fullscreenRetryDelay, [this, action, target] {
        if (!AXWindow::frame(m_windows, target) || AXWindow::isFullscreen(m_windows, target))
            return;
        run(action, target);
    });
}

void WindowActions::run(const HotkeyAction &action, WindowRef window)
{
    if (action.kind() == Kind::tileWindowsIntoLayout) {
        execute(action, window);
        return;
    }
    const QScopedValueRollback animating(m_animation, m_snapFeedback);
    execute(action, window);
}

void WindowActions::execute(const HotkeyAction &action, WindowRef window)
{
    const bool placing = !action.keepsRestorePoint();
    if (placing)
        recordRestorePoint(window);

    // Every kind has its case here, so a new one cannot go without a handler.
    switch (action.kind()) {
    case Kind::moveToZone:
        moveToZone(window, action.zone() - 1);
        break;
    case Kind::moveToZoneOnDisplay:
        moveToZoneOnDisplay(window, action.zone() - 1, action.display() - 1);
        break;
    case Kind::stepZone:
        stepZone(window, action.direction());
        break;
    case Kind::expandZone:
        expandZone(window, action.direction());
        break;
    case Kind::shrinkZone:
        shrinkZone(window, action.direction());
        break;
    case Kind::fillDisplay:
        fillDisplay(window);
        break;
    case Kind::centerOnDisplay:
        centerOnDisplay(window);
        break;
    case Kind::moveToDisplay:
        moveToDisplay(window, action.direction());
        break;
    case Kind::cycleLayout:
        cycleLayout(window);
        break;
    case Kind::cycleWindowsInZone:
        cycleWindowsInZone(window, action.direction());
        break;
    case Kind::sizeCycle:
        sizeCycle(window, action.direction());
        break;
    case Kind::tileWindowsIntoLayout: {
        const auto position = AXWindow::position(m_windows, window);
        const auto size = AXWindow::size(m_windows, window);
        if (!position || !size)
            break;
        if (const auto on = screen(QRectF(*position, *size)))
            tileWindowsIntoActiveLayout(*on);
        break;
    }
    case Kind::switchToLayout:
        switchToLayout(action.uuid(), window);
        break;
    case Kind::maximizeHeight:
        maximizeHeight(window);
        break;
    case Kind::maximizeWidth:
        maximizeWidth(window);
        break;
    case Kind::almostMaximize:
        almostMaximize(window);
        break;
    case Kind::restoreLastPosition:
        restoreLastPosition(window);
        break;
    case Kind::firstThird:
        snapFraction(window, QRectF(0, 0, 1.0 / 3.0, 1));
        break;
    case Kind::centerThird:
        snapFraction(window, QRectF(1.0 / 3.0, 0, 1.0 / 3.0, 1));
        break;
    case Kind::lastThird:
        snapFraction(window, QRectF(2.0 / 3.0, 0, 1.0 / 3.0, 1));
        break;
    case Kind::makeLarger:
        changeSize(window, true);
        break;
    case Kind::makeSmaller:
        changeSize(window, false);
        break;
    case Kind::showSnapPalette:
    case Kind::toggleFocusMode:
    case Kind::runScene:
        // Carried out by the application shell.
        break;
    }

    if (placing)
        recordSettledRect(window);
}

void WindowActions::restoreLastPosition(WindowRef window)
{
    const auto it = m_restoreRects.constFind(window);
    if (it == m_restoreRects.constEnd())
        return;
    m_mover.move(window, *it, m_animation);
    m_restoreRects.remove(window);
    m_lastManagedRects.remove(window);
}

void WindowActions::recordRestorePoint(WindowRef window)
{
    const auto frame = AXWindow::frame(m_windows, window);
    if (!frame)
        return;
    const auto managed = m_lastManagedRects.constFind(window);
    if (managed != m_lastManagedRects.constEnd() && approxEqual(*frame, *managed, managedTolerance))
        return;
    m_restoreRects.insert(window, *frame);
}

void WindowActions::recordSettledRect(WindowRef window)
{
    schedule(window, settleDelay, [this, window] {
        if (const auto frame = AXWindow::frame(m_windows, window))
            m_lastManagedRects.insert(window, *frame);
    });
}

std::optional<WindowActions::Context> WindowActions::context(WindowRef window) const
{
    // Position and size in one read of the window.
    const auto read = AXWindow::frame(m_windows, window);
    if (!read)
        return std::nullopt;
    const QRectF frame = *read;
    const auto on = screen(frame);
    if (!on)
        return std::nullopt;
    const auto uuid = DisplayManager::displayUUID(*on);
    if (!uuid)
        return std::nullopt;
    const auto layout = m_layoutStore.effectiveLayout(*uuid);
    if (!layout)
        return std::nullopt;
    const auto normalized = ZoneGeometry::fractionsOf(frame, visibleAXFrame(*on));
    if (!normalized)
        return std::nullopt;
    Context ctx{frame, *on, *layout, *normalized, std::nullopt};
    ctx.currentZone = WindowOccupancy::bestMatchingZone(ctx.normalizedFrame, layout->zones);
    return ctx;
}

bool WindowActions::isWindowSnapped(const Context &context, const Zone &zone) const
{
    return approxEqual(zoneFrame(zone.rect, context.screen), context.frameAX, snappedTolerance);
}

std::optional<Screen> WindowActions::screen(const QRectF &forAXRect) const
{
    const QRectF rect = cocoaRect(forAXRect);
    const QList<Screen> &screens = m_displayManager.screens();
    if (auto best = ZoneGeometry::screenOverlappingMost(screens, rect))
        return best;
    if (screens.isEmpty())
        return std::nullopt;
    return screens.first();
}

QRectF WindowActions::cocoaRect(const QRectF &fromAX) const
{
    return ZoneGeometry::cocoaRect(m_displayManager.displaySystem(), fromAX);
}

QRectF WindowActions::visibleAXFrame(const Screen &of) const
{
    return ZoneGeometry::visibleAXFrame(m_displayManager.displaySystem(), of);
}

bool WindowActions::approxEqual(const QRectF &a, const QRectF &b, double tolerance)
{
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    // `!(d > t)` would let NaN through; `d <= t` does not.
    return std::abs(p.x() - q.x()) <= tolerance && std::abs(p.y() - q.y()) <= tolerance
        && std::abs(p.width() - q.width()) <= tolerance && std::abs(p.height() - q.height()) <= tolerance;
}

QRectF WindowActions::zoneFrame(const QRectF &zoneRect, const Screen &screen) const
{
    return ZoneGeometry::windowFrame(
        zoneRect, visibleAXFrame(screen), m_preferences.zoneGap(), m_preferences.screenMargin());
}

void WindowActions::place(WindowRef window, const Zone &zone, const Screen &screen) const
{
    m_mover.move(window, zoneFrame(zone.rect, screen), m_animation);
}

std::optional<WindowActions::Placement> WindowActions::placement(WindowRef window) const
{
    const auto frame = AXWindow::frame(m_windows, window);
    if (!frame)
        return std::nullopt;
    const auto on = screen(*frame);
    if (!on)
        return std::nullopt;
    return Placement{*frame, *on, visibleAXFrame(*on)};
}

QList<Screen> WindowActions::screensLeftToRight() const
{
    QList<Screen> ordered = m_displayManager.screens();
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const Screen &a, const Screen &b) { return a.frame.normalized().left() < b.frame.normalized().left(); });
    return ordered;
}

void WindowActions::centre(WindowRef window, const QSizeF &size, const Screen &on) const
{
    const QRectF v = visibleAXFrame(on);
    m_mover.move(
        window, QPointF(v.center().x() - size.width() * 0.5, v.center().y() - size.height() * 0.5), m_animation);
}
