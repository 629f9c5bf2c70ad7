/*
 * Reads the properties of single windows and finds windows by process, focus or position.
 * Everything is asked of WindowSystem afresh on each call, naming the field groups needed, and
 * nothing is cached. What cannot be read comes back as nullopt, or as false from the yes/no
 * functions. The searches through the stacking order take the first match as the topmost, so they
 * rely on that list running from top to bottom.
 */
#include "Window/AXWindow.h"

#include "Platform/DesktopSystem.h"
#include "Platform/WindowSystem.h"

namespace {

// The getters for a single window come through here, so an invalid reference reads as absent
// without the window system being asked.
std::optional<WindowInfo> read(const WindowSystem &system, WindowRef window, WindowInfo::Fields fields)
{
    if (!window.isValid())
        return std::nullopt;
    return system.windowInfo(window, fields);
}

// The left and top edges count as inside, the right and bottom ones do not, unlike
// QRectF::contains(). Of two windows meeting at x = 100, only the right-hand one holds a point
// there.
bool containsPoint(const QRectF &frame, const QPointF &p)
{
    const QRectF r = frame.normalized();
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

namespace AXWindow {

QList<WindowRef> windows(const WindowSystem &system, std::int32_t forPID)
{
    QList<WindowRef> result;
    // A pid below 1 means an unknown owner; matching on it would lump together windows of
    // unrelated programs.
    if (forPID < 1)
        return result;
    for (const WindowInfo &info :
        system.windowInfos(system.managedWindows(), WindowInfo::Identity | WindowInfo::Type)) {
        if (info.pid == forPID && !info.isDesktopElement())
            result.append(info.window);
    }
    return result;
}

std::optional<QString> title(const WindowSystem &system, WindowRef of)
{
    auto info = read(system, of, WindowInfo::Title);
    // The title is itself optional, so an unreadable window and one without a title give the same
    // answer.
    return info ? info->title : std::nullopt;
}

std::optional<QString> subrole(const WindowSystem &system, WindowRef of)
{
    auto info = read(system, of, WindowInfo::Type);
    if (!info)
        return std::nullopt;
    if (info->isStandard())
        return QStringLiteral("AXStandardWindow");
    // Only windows that isStandard() turned down get this far, which is why an untyped one counts
    // as a dialog here.
    switch (info->type) {
    case WindowType::Dialog:
    case WindowType::Untyped: // transient
        return QStringLiteral("AXDialog");
    case WindowType::Utility:
    case WindowType::Toolbar:
        return QStringLiteral("AXFloatingWindow");
    default:
        return QStringLiteral("AXUnknown");
    }
}

std::optional<QRectF> frame(const WindowSystem &system, WindowRef of)
{
    auto info = read(system, of, WindowInfo::Frame);
    return info ? std::optional<QRectF>(info->frame) : std::nullopt;
}

std::optional<QPointF> position(const WindowSystem &system, WindowRef of)
{
    auto f = frame(system, of);
    return f ? std::optional<QPointF>(f->topLeft()) : std::nullopt;
}

std::optional<QSizeF> size(const WindowSystem &system, WindowRef of)
{
    auto f = frame(system, of);
    return f ? std::optional<QSizeF>(f->size()) : std::nullopt;
}

// False also when the window cannot be read, so it does not prove that the window is showing.
bool isMinimized(const WindowSystem &system, WindowRef window)
{
    auto info = read(system, window, WindowInfo::State);
    return info && info->minimized;
}

bool isFullscreen(const WindowSystem &system, WindowRef window)
{
    auto info = read(system, window, WindowInfo::State);
    return info && info->fullscreen;
}

std::optional<std::int32_t> pid(const WindowSystem &system, WindowRef of)
{
    auto info = read(system, of, WindowInfo::Identity);
    if (!info || info->pid < 1)
        return std::nullopt;
    return info->pid;
}

std::optional<std::uint32_t> windowNumber(const WindowSystem &system, WindowRef of)
{
    // An empty field set makes this a check that the window can be read at all; the number comes
    // from the reference itself.
    if (!read(system, of, {}))
        return std::nullopt;
    return of.id;
}

// Tries the active window first, then works out the frontmost application from the stacking order
// and picks one of its windows. Say the topmost ordinary window on this desktop is a minimised one
// of pid 40: it only names the application, and the answer is pid 40's topmost shown window,
// perhaps a dialog further down.
std::optional<WindowRef> focusedWindow(const WindowSystem &system, const DesktopSystem &desktops)
{
    const QList<WindowRef> managed = system.managedWindows();
    // An active window that is not among the managed ones is passed over, and the search below
    // decides.
    if (auto active = system.activeWindow(); active && managed.contains(*active)) {
        // The focused desktop (or a dock) is no window to act on: the user is on the desktop.
        const auto info = system.windowInfo(*active, WindowInfo::Type);
        if (info && info->isDesktopElement())
            return std::nullopt;
        return active;
    }

    // No active window: the frontmost application owns the topmost ordinary window.
    const QList<WindowInfo> stack = system.windowInfos(
        system.stackingOrder(), WindowInfo::Identity | WindowInfo::Type | WindowInfo::State | WindowInfo::Desktop);
    const std::uint32_t desktop = desktops.currentDesktop();
    const WindowInfo *top = nullptr;
    for (const WindowInfo &info : stack) {
        // Minimised windows of the current desktop still stand in the stacking order.
        if (info.isOrdinaryLayer() && info.isOnDesktop(desktop)) {
            // Points into `stack`, which must stay unchanged while `top` is in use.
            top = &info;
            break;
        }
    }
    if (!top)
        return std::nullopt;
    // Without a known owner its other windows cannot be found, so this window is the only
    // candidate, and only if it is shown.
    if (top->pid < 1)
        return top->viewable ? std::optional<WindowRef>(top->window) : std::nullopt;
    // Its main window: its topmost window that is shown.
    for (const WindowInfo &info : stack) {
        // Wider than the test above: layer and desktop no longer matter, only owner, visibility
        // and not being a desktop element.
        if (info.pid == top->pid && info.viewable && !info.isDesktopElement())
            return info.window;
    }
    // Nothing of the application is shown in the stack. A window that is not minimised is
    // preferred, but a minimised one is still returned rather than none.
    const QList<WindowRef> own = windows(system, top->pid);
    if (own.isEmpty())
        return std::nullopt;
    for (WindowRef w : own) {
        if (!isMinimized(system, w))
            return w;
    }
    return own.first();
}

// Both the ID and the owner have to match, so an ID that now belongs to another process finds
// nothing.
std::optional<WindowRef> window(const WindowSystem &system, std::uint32_t withID, std::int32_t pid)
{
    for (WindowRef w : windows(system, pid)) {
        if (w.id == withID)
            return w;
    }
    return std::nullopt;
}

QList<WindowListEntry> onScreenWindowList(const WindowSystem &system)
{
    QList<WindowListEntry> result;
    const QList<WindowInfo> infos = system.windowInfos(
        system.stackingOrder(), WindowInfo::Frame | WindowInfo::State | WindowInfo::Type | WindowInfo::Identity);
    for (const WindowInfo &info : infos) {
        if (!info.viewable || info.isDesktopElement())
            continue;
        WindowListEntry entry;
        entry.id = info.window.id;
        if (info.pid >= 1)
            entry.pid = info.pid;
        // frontmostWindow() accepts only layer 0; -1 marks windows kept below the ordinary ones,
        // and 3 the remaining ones.
        entry.layer = info.isOrdinaryLayer() ? 0 : (info.below ? -1 : 3);
        entry.bounds = info.frame;
        result.append(entry);
    }
    return result;
}

std::optional<QRectF> cgBounds(const WindowSystem &system, std::uint32_t forWindowID)
{
    return frame(system, WindowRef(forWindowID));
}

std::optional<QPointF> cgPosition(const WindowSystem &system, WindowRef of)
{
    auto bounds = cgBounds(system, of.id);
    return bounds ? std::optional<QPointF>(bounds->topLeft()) : std::nullopt;
}

// Windows of `excludingPID` are skipped rather than ending the search. If pid 10 covers a window
// of pid 20, excluding 10 finds the window underneath.
std::optional<FrontmostWindowHit> frontmostWindow(const WindowSystem &system, const QPointF &at, std::int32_t excludingPID)
{
    for (const WindowListEntry &entry : onScreenWindowList(system)) {
        if (entry.layer != 0 || !entry.pid || *entry.pid == excludingPID)
            continue;
        if (!containsPoint(entry.bounds, at))
            continue;
        return FrontmostWindowHit{entry.id, *entry.pid, entry.bounds};
    }
    return std::nullopt;
}

bool setFullscreen(WindowSystem &system, WindowRef window, bool fullscreen)
{
    // An invalid reference is turned down before any request goes out.
    return window.isValid() && system.requestFullscreen(window, fullscreen);
}

bool raise(WindowSystem &system, WindowRef window)
{
    return window.isValid() && system.requestActivate(window);
}

} // namespace AXWindow
