/*
 * Carries out the actions that change a display's layout or act on several windows at once. The
 * layout and tiling actions start from the frame of the run's window, find its display through the
 * placement model, and do nothing when a piece is missing. A layout choice is stored under the
 * display's UUID, then shown if there is a HUD. Tiling and gathering take a screen instead of a
 * run, so they need no focused window. Nothing is remembered between calls: each press works out
 * its lists and its position in them again.
 */
#include "Hotkeys/LayoutHandlers.h"

#include "Display/DisplayManager.h"
#include "Display/SpaceManager.h"
#include "Logging/Log.h"
#include "Overlay/LayoutHUD.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Applications.h"
#include "Platform/WindowSystem.h"
#include "Window/AXWindow.h"
#include "Window/WindowMover.h"
#include "Window/WindowOccupancy.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace {

// Tops closer than this (fractions of the display height) form one row.
constexpr double rowTolerance = 0.05;

// Rows from the top, then from the left.
bool tilesBefore(const QRectF &a, const QRectF &b)
{
    // A QRectF may carry a negative width or height, and then top() and left() are not the minimum
    // edges; normalising makes them so.
    const QRectF p = a.normalized();
    const QRectF q = b.normalized();
    // Tops at 0.00 and 0.04 count as one row, so the left edge decides; tops at 0.00 and 0.50 are
    // separate rows, and the upper one comes first whatever its left edge.
    if (std::abs(p.top() - q.top()) > rowTolerance)
        return p.top() < q.top();
    return p.left() < q.left();
}

// Plain comparison of texts by Unicode scalar values after canonical normalisation.
int compareTexts(const QString &a, const QString &b)
{
    // Decomposing makes a precomposed "é" equal to "e" plus a combining accent. Going to UCS-4
    // keeps surrogate pairs whole, so characters beyond U+FFFF sort after those below it, which
    // comparing UTF-16 units would not ensure.
    const QList<uint> p = a.normalized(QString::NormalizationForm_D).toUcs4();
    const QList<uint> q = b.normalized(QString::NormalizationForm_D).toUcs4();
    // Testing both directions gives a three-way result. A text that is a prefix of the other sorts
    // first, and case counts: "Zoom" comes before "apple".
    if (std::lexicographical_compare(p.begin(), p.end(), q.begin(), q.end()))
        return -1;
    if (std::lexicographical_compare(q.begin(), q.end(), p.begin(), p.end()))
        return 1;
    return 0;
}

// Minimum edges inside, maximum edges outside.
bool containsPoint(const QRectF &frame, const QPointF &p)
{
    const QRectF r = frame.normalized();
    // The half-open test gives a shared edge to one display only: with displays spanning 0 to 1920
    // and 1920 to 3840, x = 1920 lies on the second.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// The display that a window's frame lies on, with its UUID; none when either is unknown.
struct WindowDisplay
{
    Screen screen;
    QString uuid;
};

std::optional<WindowDisplay> displayOf(const ActionRun &run)
{
    const auto frame = run.frame();
    if (!frame)
        return std::nullopt;
    // The model falls back to the first screen when the frame overlaps none, so a window lying off
    // every display still resolves to one.
    const auto on = run.services.model.screen(*frame);
    if (!on)
        return std::nullopt;
    const auto uuid = DisplayManager::displayUUID(*on);
    if (!uuid)
        return std::nullopt;
    return WindowDisplay{*on, *uuid};
}

void bindAndShow(const ActionRun &run, const Layout &layout, const WindowDisplay &display)
{
    // The binding is made whether or not there is a HUD to show it.
    run.services.layoutStore.bind(display.uuid, layout.id);
    if (run.services.layoutHUD)
        run.services.layoutHUD->show(layout, display.screen, display.uuid);
}

} // namespace

namespace LayoutHandlers {

void cycleLayout(const ActionRun &run)
{
    const auto display = displayOf(run);
    if (!display)
        return;
    const LayoutStore &store = run.services.layoutStore;
    const QList<Layout> layouts = store.layouts();
    if (layouts.isEmpty())
        return;
    // Starting at -1 makes the step below land on 0 when the display has no layout bound or its
    // layout is no longer in the list. With three layouts, index 2 wraps to 0.
    qsizetype index = -1;
    if (const auto current = store.layoutForDisplayUUID(display->uuid)) {
        for (qsizetype i = 0; i < layouts.size(); ++i) {
            if (layouts.at(i).id == current->id) {
                index = i;
                break;
            }
        }
    }
    bindAndShow(run, layouts.at((index + 1) % layouts.size()), *display);
}

void switchToLayout(const ActionRun &run)
{
    const auto display = displayOf(run);
    if (!display)
        return;
    // If the action names a layout the store cannot find, the display keeps the binding it had.
    const auto layout = run.services.layoutStore.layout(run.action.uuid());
    if (!layout)
        return;
    bindAndShow(run, *layout, *display);
}

void tileWindowsIntoLayout(const ActionRun &run)
{
    const auto frame = run.frame();
    if (!frame)
        return;
    // Only the screen is settled here; the UUID and layout checks are left to the shared function.
    if (const auto on = run.services.model.screen(*frame))
        tileWindowsIntoActiveLayout(run.services, *on);
}

void cycleWindowsInZone(const ActionRun &run)
{
    const ActionRun::Services &services = run.services;
    const WindowRef window = run.window;
    // A context can exist without a current zone, so both are tested before the zone's rectangle
    // is used.
    const auto ctx = run.context();
    if (!ctx || !ctx->currentZone)
        return;
    QList<WindowOccupancy::OccupantWindow> occupants
        = WindowOccupancy::occupants(services.windows, services.displayManager.displaySystem(), ctx->currentZone->rect,
            ctx->screen, SpaceManager::windowIDsOnActiveSpace(services.windows, services.desktops));
    // With fewer than two occupants there is no other window to go to.
    if (occupants.size() < 2)
        return;
    // Names are collected once, so the comparator only does hash lookups. A process missing here
    // gets an empty name and sorts first.
    QHash<std::int32_t, QString> names;
    for (const RunningApplication &app : Applications::running(services.windows, services.appIds))
        names.insert(app.pid, app.name);
    // The position is found anew on every press, so the order rests on application name and window
    // title first, with the ordinal only separating windows that share both.
    std::stable_sort(occupants.begin(), occupants.end(), [&names](const auto &a, const auto &b) {
        if (const int byName = compareTexts(names.value(a.pid), names.value(b.pid)))
            return byName < 0;
        if (const int byTitle = compareTexts(a.title.value_or(QString()), b.title.value_or(QString())))
            return byTitle < 0;
        return a.ordinal < b.ordinal;
    });

    const qsizetype count = occupants.size();
    qsizetype index = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (occupants.at(i).element == window) {
            index = i;
            break;
        }
    }
    // Right and down step forward; any other direction steps back. Adding count before subtracting
    // keeps the remainder from going negative: with three windows, stepping back from 0 gives (0 +
    // 3 - 1) % 3 = 2. A window not among the occupants enters at the first or last one.
    const bool forward = run.action.direction() == Direction::right || run.action.direction() == Direction::down;
    qsizetype next;
    if (index < 0)
        next = forward ? 0 : count - 1;
    else
        next = forward ? (index + 1) % count : (index + count - 1) % count;
    // Raising, focusing and activating the owner are one request to the window manager here.
    AXWindow::raise(services.windows, occupants.at(next).element);
}

void tileWindowsIntoActiveLayout(const ActionRun::Services &services, const Screen &on)
{
    const auto uuid = DisplayManager::displayUUID(on);
    if (!uuid)
        return;
    // The check for zones also protects the modulo in the loop below, which would otherwise divide
    // by zero.
    const auto layout = services.layoutStore.effectiveLayout(*uuid);
    if (!layout || layout->zones.isEmpty())
        return;
    QList<WindowOccupancy::OccupantWindow> windows
        = WindowOccupancy::windows(services.windows, services.displayManager.displaySystem(), on,
            SpaceManager::windowIDsOnActiveSpace(services.windows, services.desktops));
    if (windows.isEmpty())
        return;
    std::stable_sort(windows.begin(), windows.end(),
        [](const auto &a, const auto &b) { return tilesBefore(a.normalizedRect, b.normalizedRect); });
    // Zones are copied so that sorting leaves the layout's own order alone. Windows and zones
    // follow the same reading order, which pairs them by index: five windows in three zones go to
    // 0, 1, 2, 0, 1.
    QList<Zone> zones = layout->zones;
    std::stable_sort(
        zones.begin(), zones.end(), [](const Zone &a, const Zone &b) { return tilesBefore(a.rect, b.rect); });

    // More windows than zones: the extra ones start again at the first zone. A whole display of
    // windows moving at once does not animate.
    for (qsizetype i = 0; i < windows.size(); ++i)
        services.mover.move(windows.at(i).element, services.model.zoneFrame(zones.at(i % zones.size()).rect, on));
    Log::hotkeyActions().info(QStringLiteral("Tiled %1 windows into %2 zones").arg(windows.size()).arg(zones.size()));
}

int gatherOffScreenWindows(const ActionRun::Services &services, const Screen &onto)
{
    // The negated comparison rejects NaN as well as zero and negative sizes, before anything is
    // read or moved.
    const QRectF v = services.model.visibleAXFrame(onto);
    if (!(v.width() > 0) || !(v.height() > 0))
        return 0;
    const QList<Screen> screens = services.displayManager.screens();
    const qint64 ownPID = QCoreApplication::applicationPid();
    int moved = 0;
    // The windows of all applications in one read, not one read (and one wait) per application.
    QList<WindowRef> windows;
    // This program's own windows are left out, as are applications that are not regular.
    for (const RunningApplication &app : Applications::processes(services.windows)) {
        if (app.isRegular && app.pid >= 1 && app.pid != ownPID)
            windows.append(app.windows);
    }
    const QList<WindowInfo> infos = services.windows.windowInfos(windows, WindowInfo::Frame | WindowInfo::State);
    for (const WindowInfo &info : infos) {
        if (info.minimized || info.fullscreen)
            continue;
        const QRectF frame = info.frame.normalized();
        if (!(frame.width() > 1) || !(frame.height() > 1))
            continue;
        // Screen frames are in screen space: the window's centre is compared there.
        const QPointF centre = services.model.cocoaRect(frame).center();
        // Only the centre counts, not any overlap: on a lone display spanning 0 to 1920, a window
        // at x = 1800 that is 400 wide has its centre at 2000 and is gathered, though part of it
        // still shows.
        bool onScreen = false;
        for (const Screen &s : screens) {
            if (containsPoint(s.frame, centre)) {
                onScreen = true;
                break;
            }
        }
        if (onScreen)
            continue;
        // The window is centred and shrunk only where it is too large: 3000 by 800 on a visible
        // area of 1920 by 1040 becomes 1920 by 800, placed 120 below the top. Several gathered
        // windows share the same centre.
        services.mover.move(info.window,
            QRectF(v.center().x() - std::min(frame.width(), v.width()) * 0.5,
                v.center().y() - std::min(frame.height(), v.height()) * 0.5, std::min(frame.width(), v.width()),
                std::min(frame.height(), v.height())));
        ++moved;
    }
    Log::hotkeyActions().info(QStringLiteral("Gathered %1 off-screen window(s) onto target display").arg(moved));
    return moved;
}

} // namespace LayoutHandlers
