// Actions on a display's layout rather than on one window's frame: cycling and switching the
// layout, gathering windows that lie on no display, and placing a window on a rectangle picked
// in the snap palette.
#include "Hotkeys/WindowActions.h"

#include "Display/DisplayManager.h"
#include "Logging/Log.h"
#include "Overlay/LayoutHUD.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Applications.h"
#include "Platform/WindowSystem.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"

#include <QCoreApplication>

namespace {

// Minimum edges inside, maximum edges outside.
bool containsPoint(const QRectF &frame, const QPointF &p)
{
    const QRectF r = frame.normalized();
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// The display that a window's frame lies on, with its UUID; none when either is unknown.
struct WindowDisplay
{
    Screen screen;
    QString uuid;
};

std::optional<WindowDisplay> displayOf(const WindowActions &actions, const WindowSystem &windows, WindowRef window)
{
    const auto position = AXWindow::position(windows, window);
    const auto size = AXWindow::size(windows, window);
    if (!position || !size)
        return std::nullopt;
    const auto on = actions.screen(QRectF(*position, *size));
    if (!on)
        return std::nullopt;
    const auto uuid = DisplayManager::displayUUID(*on);
    if (!uuid)
        return std::nullopt;
    return WindowDisplay{*on, *uuid};
}

} // namespace

void WindowActions::bindAndShow(const Layout &layout, const Screen &screen, const QString &displayUUID)
{
    m_layoutStore.bind(displayUUID, layout.id);
    if (m_layoutHUD)
        m_layoutHUD->show(layout, screen, displayUUID);
}

void WindowActions::cycleLayout(WindowRef window)
{
    const auto display = displayOf(*this, m_windows, window);
    if (!display)
        return;
    const QList<Layout> layouts = m_layoutStore.layouts();
    if (layouts.isEmpty())
        return;
    qsizetype index = -1;
    if (const auto current = m_layoutStore.layoutForDisplayUUID(display->uuid)) {
        for (qsizetype i = 0; i < layouts.size(); ++i) {
            if (layouts.at(i).id == current->id) {
                index = i;
                break;
            }
        }
    }
    bindAndShow(layouts.at((index + 1) % layouts.size()), display->screen, display->uuid);
}

void WindowActions::switchToLayout(const QUuid &layoutID, WindowRef window)
{
    const auto display = displayOf(*this, m_windows, window);
    if (!display)
        return;
    const auto layout = m_layoutStore.layout(layoutID);
    if (!layout)
        return;
    bindAndShow(*layout, display->screen, display->uuid);
}

int WindowActions::gatherOffScreenWindows(const Screen &onto)
{
    const QRectF v = visibleAXFrame(onto);
    if (!(v.width() > 0) || !(v.height() > 0))
        return 0;
    const QList<Screen> screens = m_displayManager.screens();
    const qint64 ownPID = QCoreApplication::applicationPid();
    int moved = 0;
    // The windows of all applications in one read, not one read (and one wait) per application.
    QList<WindowRef> windows;
    for (const RunningApplication &app : Applications::running(m_windows)) {
        if (app.isRegular && app.pid >= 1 && app.pid != ownPID)
            windows.append(app.windows);
    }
    const QList<WindowInfo> infos = m_windows.windowInfos(windows, WindowInfo::Frame | WindowInfo::State);
    for (const WindowInfo &info : infos) {
        if (info.minimized || info.fullscreen)
            continue;
        const QRectF frame = info.frame.normalized();
        if (!(frame.width() > 1) || !(frame.height() > 1))
            continue;
        // Screen frames are in screen space: the window's centre is compared there.
        const QPointF centre = cocoaRect(frame).center();
        bool onScreen = false;
        for (const Screen &s : screens) {
            if (containsPoint(s.frame, centre)) {
                onScreen = true;
                break;
            }
        }
        if (onScreen)
            continue;
        m_mover.move(info.window,
            QRectF(v.center().x() - std::min(frame.width(), v.width()) * 0.5,
                v.center().y() - std::min(frame.height(), v.height()) * 0.5, std::min(frame.width(), v.width()),
                std::min(frame.height(), v.height())),
            m_animation);
        ++moved;
    }
    Log::hotkey().info(QStringLiteral("Gathered %1 off-screen window(s) onto target display").arg(moved));
    return moved;
}

void WindowActions::snap(WindowRef window, const QRectF &toNormalizedRect, const Screen &on)
{
    recordRestorePoint(window);
    m_mover.move(window, zoneFrame(toNormalizedRect, on), m_snapFeedback);
    recordSettledRect(window);
}
