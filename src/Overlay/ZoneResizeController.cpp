/*
 * Puts a draggable handle on each seam that has snapped windows on both sides, and turns a drag of
 * it into new zone rectangles and window frames. Signals only raise a flag; refresh(), run by a
 * timer or shortly after window events, skips its work unless that flag or the handles' look
 * changed, then works out the seams and hands them to placeHandles(). A drag goes from
 * beginDrag(), which freezes zones, occupants and gaps in m_drag, through updateDrag() to
 * endDrag(). While m_drag is set refresh() does nothing, so handles are neither moved nor
 * destroyed by it under the pointer.
 */
#include "Overlay/ZoneResizeController.h"

#include "Display/DisplayManager.h"
#include "Display/SpaceManager.h"
#include "Logging/Log.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Platform.h"
#include "Settings/Preferences.h"
#include "Window/WindowMover.h"
#include "Window/ZoneGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Window frames are whole pixels; a seam between two pixels belongs to the one on its right or
// below.
QRect pixelRect(const QRectF &r)
{
    // The edges are rounded, not the size, so rectangles that share an edge still share it
    // afterwards. From 10.4 with width 10.2 the edges 10.4 and 20.6 become 10 and 21, width 11;
    // rounding the width alone would give 10 and end at 20.
    const int left = int(std::lround(r.left()));
    const int top = int(std::lround(r.top()));
    const int right = int(std::lround(r.right()));
    const int bottom = int(std::lround(r.bottom()));
    // Never narrower or lower than one pixel, even where both edges round to the same value.
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

// handleFrame() works in screen space, where y grows upward; handles are placed in window space,
// where it grows downward. Every handle frame passes through here, so the frames compared in
// placeHandles() and updateDrag() are rounded alike.
QRect windowSpaceFrame(const DisplaySystem &displays, const QRectF &screenSpaceFrame)
{
    return pixelRect(ZoneGeometry::cocoaRect(displays, screenSpaceFrame));
}

// The pointer now, in the pixels the handles are placed in (root coordinates on X11).
QPointF mouseLocation()
{
    return QPointF(QCursor::pos());
}

} // namespace

// The destructor still cancels timers on the scheduler, so the scheduler must outlive this object.
ZoneResizeController::ZoneResizeController(LayoutStore &layoutStore, DisplayManager &displayManager,
    Preferences &preferences, SeamHandleFactory &handles, WindowSystem &windows, DesktopSystem &desktops,
    DisplaySystem &displays, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_layoutStore(layoutStore)
    , m_displayManager(displayManager)
    , m_preferences(preferences)
    , m_handles(handles)
    , m_windows(windows)
    , m_desktops(desktops)
    , m_displays(displays)
    , m_scheduler(scheduler)
{
    // Connected for the whole life of the object, unlike the observers of start() and stop():
    // changes that come while it is stopped are noted too.
    watchForChanges();
}

// Anything refresh() reads that can alter the seams or their occupancy must raise m_changed here,
// or the handles go stale: refresh() trusts the flag and reads nothing when it is down.
void ZoneResizeController::watchForChanges()
{
    const auto changed = [this] { m_changed = true; };
    WindowSystem &windows = m_windows;
    connect(&windows, &WindowSystem::managedWindowsChanged, this, changed);
    connect(&windows, &WindowSystem::stackingOrderChanged, this, changed);
    connect(&windows, &WindowSystem::windowFrameChanged, this, changed);
    connect(&windows, &WindowSystem::windowPropertiesChanged, this, changed);
    connect(&windows, &WindowSystem::windowManagerChanged, this, changed);
    connect(&m_desktops, &DesktopSystem::desktopsChanged, this, changed);
    connect(&m_displays, &DisplaySystem::screensChanged, this, changed);
    connect(&m_displayManager, &DisplayManager::screensChanged, this, changed);
    // The braced list needs one common type, so a signal with other parameters has to be connected
    // on its own.
    for (auto signal : {&LayoutStore::layoutsChanged, &LayoutStore::profilesChanged,
             &LayoutStore::activeProfileIDChanged, &LayoutStore::spaceBindingsChanged,
             &LayoutStore::currentSpaceOrdinalForDisplayChanged, &LayoutStore::liveOverridesChanged})
        connect(&m_layoutStore, signal, this, changed);
    // The handles' colour is compared at each refresh instead: the system accent can change
    // with the desktop's palette.
    for (auto signal : {&Preferences::liveResizeHandlesEnabledChanged, &Preferences::zoneGapChanged,
             &Preferences::screenMarginChanged, &Preferences::autoApplySpaceBindingChanged})
        connect(&m_preferences, signal, this, changed);
}

bool ZoneResizeController::unchangedSinceLastRefresh() const
{
    // Window managers tell a client of every move and resize (a synthetic configure where only
    // the frame moved), and the platform reports each: frames that announced nothing stand
    // where the last refresh read them.
    return !m_changed;
}

// Cancels the repeating timer and a waiting refresh; after stop() this finds nothing left to do.
ZoneResizeController::~ZoneResizeController()
{
    removeObservers();
}

void ZoneResizeController::start()
{
    // A second start() would connect the observers twice and lose the id of the first timer.
    if (m_enabled)
        return;
    m_enabled = true;
    installObservers();
    // Shows the handles at once instead of after the first timer interval.
    refresh();
}

// A drag under way is dropped where it stands: the windows get no final placement, and a later
// dragMoved or dragEnded finds no m_drag and returns.
void ZoneResizeController::stop()
{
    if (!m_enabled)
        return;
    m_enabled = false;
    removeObservers();
    tearDownPanels();
    m_drag.reset();
    // Points into m_panels without owning, so it must not outlive the handles just destroyed.
    m_activePanel = nullptr;
}

void ZoneResizeController::installObservers()
{
    // What the desktop tells of applications coming, going and being activated.
    WindowSystem &windows = m_windows;
    // These connections are kept in a list so that stop() can cut them without touching those made
    // by watchForChanges(). They bring a refresh soon; whether it does any work still depends on
    // the flag or the look.
    m_workspaceObservers.append(
        connect(&windows, &WindowSystem::activeWindowChanged, this, &ZoneResizeController::scheduleRefresh));
    m_workspaceObservers.append(
        connect(&windows, &WindowSystem::managedWindowsChanged, this, &ZoneResizeController::scheduleRefresh));
    m_workspaceObservers.append(
        connect(&windows, &WindowSystem::windowPropertiesChanged, this, &ZoneResizeController::scheduleRefresh));
    QPointer<ZoneResizeController> self(this);
    // The timer picks up what has no prompt refresh of its own, such as moved frames, edited
    // layouts, changed gaps and a new accent colour. An idle tick costs only the comparison at the
    // head of refresh().
    m_refreshTimer = m_scheduler.every(refreshInterval, [self] {
        if (self)
            self->refresh();
    });
}

void ZoneResizeController::removeObservers()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_workspaceObservers))
        disconnect(connection);
    m_workspaceObservers.clear();
    if (m_refreshTimer)
        m_scheduler.cancel(*m_refreshTimer);
    // The id is forgotten once cancelled, so that a repeated call does not cancel it again.
    m_refreshTimer.reset();
    if (m_pendingRefresh)
        m_scheduler.cancel(*m_pendingRefresh);
    m_pendingRefresh.reset();
}

// Also runs at each refresh while the handles are switched off in the preferences; the raised flag
// then makes the first refresh after switching on build them.
void ZoneResizeController::tearDownPanels()
{
    m_panels.clear();
    // The next refresh must build them again.
    m_changed = true;
}

void ZoneResizeController::scheduleRefresh()
{
    // Each call restarts the wait, so a burst of events ends in a single refresh, debounceDelay
    // after the last one.
    if (m_pendingRefresh)
        m_scheduler.cancel(*m_pendingRefresh);
    QPointer<ZoneResizeController> self(this);
    m_pendingRefresh = m_scheduler.after(debounceDelay, [self] {
        if (!self)
            return;
        // The timer has fired and its id is spent; cleared first, so that a later
        // scheduleRefresh() does not cancel it.
        self->m_pendingRefresh.reset();
        self->refresh();
    });
}

// The seam's coordinate and extents are fractions counted from the left and from the top, while vf
// has y growing upward, so bottom(), the largest y, is the upper edge of the display. With vf 1000
// by 800 at the origin, a vertical seam at 0.5 with extent 0 to 0.25 has x = 500 and runs from y =
// 800 down to 600: the top quarter.
QRectF ZoneResizeController::handleFrame(const ZoneSeams::Seam &seam, double coord, const QRectF &vf)
{
    const double half = grabThickness / 2;
    if (seam.axis == ZoneSeams::Axis::vertical) {
        const double x = vf.left() + coord * vf.width();
        const double top = vf.bottom() - seam.extentStart * vf.height();
        const double bottom = vf.bottom() - seam.extentEnd * vf.height();
        // The inset shortens the handle at both ends; a seam shorter than two insets still gets a
        // length of 1 rather than a negative one.
        return QRectF(x - half, bottom + extentInset, grabThickness, std::max(top - bottom - 2 * extentInset, 1.0));
    }
    // In the same 800 high frame a horizontal seam at 0.25 lies at y = 600, and the grab area
    // reaches half its thickness to either side.
    const double y = vf.bottom() - coord * vf.height();
    const double left = vf.left() + seam.extentStart * vf.width();
    const double right = vf.left() + seam.extentEnd * vf.width();
    return QRectF(left + extentInset, y - half, std::max(right - left - 2 * extentInset, 1.0), grabThickness);
}

void ZoneResizeController::refresh()
{
    // A seam being dragged keeps every handle where it is.
    if (!m_enabled || m_drag)
        return;
    if (!m_preferences.liveResizeHandlesEnabled()) {
        tearDownPanels();
        return;
    }

    const QColor accent = m_preferences.useCustomAccent() ? m_preferences.customAccent()
                                                          : QGuiApplication::palette().color(QPalette::Highlight);
    const double opacity = m_preferences.overlayOpacity();
    // The axis here is only a filler, the same at each refresh, so the comparison with m_lastLook
    // sees just colour and opacity. placeHandles() sets the real axis for each handle.
    const SeamHandle::Look look{ZoneSeams::Axis::vertical, accent, opacity};
    if (look == m_lastLook && unchangedSinceLastRefresh())
        return;
    // Lowered before the windows and layouts are read: a change signalled during the reading
    // raises it again and gets its own refresh.
    m_changed = false;
    m_lastLook = look;
    const QSet<std::uint32_t> onSpace = SpaceManager::windowIDsOnActiveSpace(m_windows, m_desktops);
    const double gap = m_preferences.zoneGap();
    const double margin = m_preferences.screenMargin();

    QList<HandlePlacement> placements;
    for (const Screen &screen : m_displayManager.screens()) {
        const std::optional<QString> uuid = DisplayManager::displayUUID(screen);
        if (!uuid)
            continue;
        const std::optional<Layout> layout = m_layoutStore.effectiveLayout(*uuid);
        // Fewer than two zones have no seam between them.
        if (!layout || layout->zones.size() < 2)
            continue;
        const QList<WindowOccupancy::OccupantWindow> windows = WindowOccupancy::windows(m_windows, m_displays, screen, onSpace);
        if (windows.isEmpty())
            continue;
        // Zones that hold at least one window standing where snapping would put it; a window
        // merely lying over a zone does not count.
        QSet<QUuid> occupied;
        for (const Occupant &occupant : snappedOccupants(layout->zones, screen, windows, gap, margin))
            occupied.insert(occupant.zoneID);
        const auto anyOccupied = [&occupied](const QList<QUuid> &ids) {
            return std::any_of(ids.begin(), ids.end(), [&occupied](const QUuid &id) { return occupied.contains(id); });
        };
        QList<ZoneSeams::Seam> seams = ZoneSeams::verticalSeams(layout->zones);
        seams += ZoneSeams::horizontalSeams(layout->zones);
        for (const ZoneSeams::Seam &seam : std::as_const(seams)) {
            // Both sides need an occupied zone, though not all their zones: with A left of the
            // seam and B and C right of it, windows in A and C are enough. A window lying well
            // across the seam hides the handle.
            if (!anyOccupied(seam.beforeZoneIDs) || !anyOccupied(seam.afterZoneIDs) || seamIsStraddled(seam, windows))
                continue;
            placements.append(
                {seam, screen, *uuid, windowSpaceFrame(m_displays, handleFrame(seam, seam.coord, screen.visibleFrame))});
        }
    }
    // Called with an empty list too, which removes the handles that are left.
    placeHandles(placements, look);
}

// Matches handles to placements by seam id. Handles not taken over are destroyed when `previous`
// goes out of scope, so this must not run from within a handle's own signal.
void ZoneResizeController::placeHandles(const QList<HandlePlacement> &placements, const SeamHandle::Look &look)
{
    // A handle that stands for the same seam is moved and recoloured rather than made again:
    // making a panel costs far more than moving one, and the seams rarely change.
    std::vector<std::unique_ptr<SeamHandle>> previous = std::move(m_panels);
    m_panels.clear();
    for (const HandlePlacement &placement : placements) {
        SeamHandle::Look wanted = look;
        wanted.axis = placement.seam.axis;
        // Handles already taken leave a null entry behind, hence the test. If two placements carry
        // the same seam id, the second finds the next match or gets a new handle.
        auto reusable = std::find_if(previous.begin(), previous.end(),
            [&placement](const auto &handle) { return handle && handle->seamID() == placement.seam.id; });
        std::unique_ptr<SeamHandle> handle;
        if (reusable != previous.end()) {
            handle = std::move(*reusable);
            if (handle->look() != wanted)
                handle->setLook(wanted);
        } else {
            // The factory may return null; that seam then goes without a handle and the others are
            // still placed.
            handle = m_handles.makeHandle(placement.seam.id, wanted);
            if (!handle)
                continue;
        }
        // A kept handle may stand for the seam on another screen or layout now: it is wired anew.
        disconnect(handle.get(), nullptr, this, nullptr);
        // Seam, screen and uuid are captured by value, since the list of placements is gone by the
        // time a drag begins.
        connect(handle.get(), &SeamHandle::dragBegan, this,
            [this, seam = placement.seam, screen = placement.screen, uuid = placement.uuid] {
                beginDrag(seam, screen, uuid);
            });
        connect(handle.get(), &SeamHandle::dragMoved, this, &ZoneResizeController::updateDrag);
        connect(handle.get(), &SeamHandle::dragEnded, this, &ZoneResizeController::endDrag);
        if (handle->frame() != placement.frame)
            handle->setFrame(placement.frame);
        handle->show();
        m_panels.push_back(std::move(handle));
    }
    // What is left of the previous handles stands for seams that are gone.
}

// Pairs each window with the zone it is snapped into; several windows may share one zone.
// beginDrag() passes only the zones along the seam, refresh() the whole layout.
QList<ZoneResizeController::Occupant> ZoneResizeController::snappedOccupants(const QList<Zone> &in, const Screen &on,
    const QList<WindowOccupancy::OccupantWindow> &occ, double gap, double margin) const
{
    QList<Occupant> result;
    const QRectF visible = ZoneGeometry::visibleAXFrame(m_displays, on);
    for (const WindowOccupancy::OccupantWindow &window : occ) {
        const QPointF centre = window.normalizedRect.center();
        // Only the first zone that holds the centre is tried, even where zones overlap.
        const auto zone = std::find_if(in.begin(), in.end(), [&centre](const Zone &z) {
            // Left and top edges belong to the zone, right and bottom do not: a centre at exactly
            // 0.5 between two halves falls in the right one, never in both.
            const QRectF r = z.rect.normalized();
            return centre.x() >= r.left() && centre.x() < r.right() && centre.y() >= r.top() && centre.y() < r.bottom();
        });
        if (zone == in.end())
            continue;
        // The frame as the occupancy read it a moment ago: reading it again would cost a round
        // trip per window and tell the same.
        const QRectF &n = window.normalizedRect;
        // Turns fractions of the visible frame back into pixels: with a visible width of 1920
        // starting at 0, a window at 0.5 with width 0.25 has x = 960 and width 480.
        const QRectF frame(visible.left() + n.x() * visible.width(), visible.top() + n.y() * visible.height(),
            n.width() * visible.width(), n.height() * visible.height());
        // Uses the same gap and margin that applyOccupants() places windows with, so a window it
        // has placed is recognised again at the next refresh.
        const QRectF expected = ZoneGeometry::windowFrame(zone->rect, visible, gap, margin);
        // The way back from fractions may leave a rounding error on a whole number of px.
        constexpr double rounding = 1e-6;
        if (std::abs(frame.x() - expected.x()) <= snapPositionTolerance + rounding
            && std::abs(frame.y() - expected.y()) <= snapPositionTolerance + rounding
            && std::abs(frame.width() - expected.width()) <= snapSizeTolerance + rounding
            && std::abs(frame.height() - expected.height()) <= snapSizeTolerance + rounding)
            result.append({window.element, zone->id});
    }
    return result;
}

// True when some window, snapped or not, overlaps the seam along its length and reaches at least
// straddleReach past it on both sides. For a seam at 0.5, a window from 0.2 to 0.9 reaches
// min(0.4, 0.3) = 0.3; one from 0.1 to 0.4 gives -0.1, as it lies wholly on one side.
bool ZoneResizeController::seamIsStraddled(
    const ZoneSeams::Seam &seam, const QList<WindowOccupancy::OccupantWindow> &by)
{
    // Fractions written in decimal that sit on the threshold count as reaching it.
    constexpr double epsilon = 1e-9;
    const bool vertical = seam.axis == ZoneSeams::Axis::vertical;
    return std::any_of(by.begin(), by.end(), [&](const WindowOccupancy::OccupantWindow &window) {
        const QRectF r = window.normalizedRect.normalized();
        const double alongMin = vertical ? r.top() : r.left();
        const double alongMax = vertical ? r.bottom() : r.right();
        const double acrossMin = vertical ? r.left() : r.top();
        const double acrossMax = vertical ? r.right() : r.bottom();
        // The 0.001 keeps a window that only touches the end of the seam from counting: with an
        // extent of 0 to 0.5, one starting at 0.5 fails 0.5 < 0.499.
        return alongMin < seam.extentEnd - 0.001 && alongMax > seam.extentStart + 0.001
            && std::min(acrossMax - seam.coord, seam.coord - acrossMin) >= straddleReach - epsilon;
    });
}

// Leaving early sets no m_drag, so the moves and the release that follow are ignored.
void ZoneResizeController::beginDrag(const ZoneSeams::Seam &seam, const Screen &on, const QString &uuid)
{
    if (!m_enabled || !m_preferences.liveResizeHandlesEnabled())
        return;
    const std::optional<Layout> layout = m_layoutStore.effectiveLayout(uuid);
    if (!layout)
        return;
    const double gap = m_preferences.zoneGap();
    const double margin = m_preferences.screenMargin();
    const QSet<std::uint32_t> onSpace = SpaceManager::windowIDsOnActiveSpace(m_windows, m_desktops);

    // Only windows snapped into zones on either side of the seam follow the drag.
    QList<Zone> seamZones;
    for (const Zone &zone : layout->zones) {
        if (seam.beforeZoneIDs.contains(zone.id) || seam.afterZoneIDs.contains(zone.id))
            seamZones.append(zone);
    }
    const QList<Occupant> occupants
        = snappedOccupants(seamZones, on, WindowOccupancy::windows(m_windows, m_displays, on, onSpace), gap, margin);

    // Zones, occupants, gap and margin are fixed for the whole drag, so changed preferences or
    // windows moving along with the seam cannot shift its base. Setting this also holds back
    // refresh().
    m_drag
        = DragContext{on, uuid, on.visibleFrame, seam, layout->zones, layout->id, layout->name, occupants, gap, margin};
    m_activePanel = nullptr;
    // If no handle has this id, m_activePanel stays null and the drag goes on without moving a
    // handle.
    for (const auto &panel : m_panels) {
        if (panel->seamID() == seam.id) {
            m_activePanel = panel.get();
            break;
        }
    }
    // Lets the first updateDrag() move the windows without waiting out the interval.
    m_lastApply.reset();
    Log::resize().debug(QStringLiteral("Seam drag began (%1 window(s))").arg(occupants.size()));
}

double ZoneResizeController::clampedCoord(const QPointF &forMouse, const DragContext &ctx) const
{
    // The pointer comes in window space; the visible frame of the drag begin, turned into it,
    // gives the same fraction as screen space would.
    const QRectF vf = ZoneGeometry::cocoaRect(m_displays, ctx.visibleFrame);
    // Stays the result when the frame has no extent, which also avoids a division by zero.
    // Otherwise the pointer counts: x = 700 in a frame starting at 100 and 1200 wide gives 0.5.
    double raw = ctx.seam.coord;
    if (ctx.seam.axis == ZoneSeams::Axis::vertical) {
        if (vf.width() > 0)
            raw = (forMouse.x() - vf.left()) / vf.width();
    } else if (vf.height() > 0) {
        raw = (forMouse.y() - vf.top()) / vf.height();
    }
    return ZoneSeams::clampedCoord(raw, ctx.seam, ctx.baseZones);
}

// The live layout keeps the id and name of the layout the drag began with and is stored for that
// display alone.
void ZoneResizeController::storeLiveLayout(const QList<Zone> &zones, const DragContext &ctx)
{
    Layout live;
    live.id = ctx.layoutID;
    live.name = ctx.layoutName;
    live.zones = zones;
    live.autoFill = false;
    m_layoutStore.setLiveLayout(std::move(live), ctx.uuid);
}

void ZoneResizeController::updateDrag()
{
    if (!m_drag)
        return;
    const DragContext &ctx = *m_drag;
    const double coord = clampedCoord(mouseLocation(), ctx);
    // Always from the zones of the drag begin, so rounding never accumulates.
    const QList<Zone> zones = ZoneSeams::zones(ctx.baseZones, ctx.seam, coord);
    storeLiveLayout(zones, ctx);
    // The handle follows every pointer move, ahead of the throttle below that holds back only the
    // windows.
    if (m_activePanel) {
        const QRect frame = windowSpaceFrame(m_displays, handleFrame(ctx.seam, coord, ctx.visibleFrame));
        if (m_activePanel->frame() != frame)
            m_activePanel->setFrame(frame);
    }
    const Scheduler::Duration now = m_scheduler.monotonicNow();
    // A move inside the interval is dropped, not queued: the next one starts from the pointer's
    // position then, and endDrag() applies the last position in any case.
    if (m_lastApply && now - *m_lastApply < applyInterval)
        return;
    m_lastApply = now;
    applyOccupants(zones, ctx, false);
}

void ZoneResizeController::endDrag()
{
    if (!m_drag)
        return;
    // A copy, since m_drag is reset before the function ends.
    const DragContext ctx = *m_drag;
    const double coord = clampedCoord(mouseLocation(), ctx);
    const QList<Zone> zones = ZoneSeams::zones(ctx.baseZones, ctx.seam, coord);
    storeLiveLayout(zones, ctx);
    applyOccupants(zones, ctx, true);
    // Logged in thousandths, cut rather than rounded: 0.3337 gives 333.
    Log::resize().info(QStringLiteral("Seam drag committed at coord %1‰").arg(qint64(std::trunc(coord * 1000))));
    // Must be cleared before the refresh below runs, which returns at once while a drag is set.
    m_drag.reset();
    m_activePanel = nullptr;
    QPointer<ZoneResizeController> self(this);
    // Delayed, so the handles are not rearranged inside the dragEnded signal of one of them. This
    // timer is not kept in m_pendingRefresh and stop() does not cancel it; refresh() then returns
    // because m_enabled is false.
    m_scheduler.after(settleDelay, [self] {
        if (self)
            self->refresh();
    });
}

// With `verifying` false, as during a drag, windows go through the mover's applyImmediate(); the
// final placement goes through its move(). If the display can no longer be found by its uuid, the
// screen of the drag's beginning is used.
void ZoneResizeController::applyOccupants(const QList<Zone> &zones, const DragContext &ctx, bool verifying)
{
    // The display as it is now: its dock may have come or gone since the drag began.
    const Screen screen = m_displayManager.screenWithUUID(ctx.uuid).value_or(ctx.screen);
    const QRectF visible = ZoneGeometry::visibleAXFrame(m_displays, screen);
    const WindowMover mover(m_windows, m_scheduler);
    for (const Occupant &occupant : ctx.occupants) {
        // Looked up by id, because the rectangles in `zones` have changed since the occupants were
        // matched. An occupant whose zone is not found stays where it is.
        const auto zone
            = std::find_if(zones.begin(), zones.end(), [&occupant](const Zone &z) { return z.id == occupant.zoneID; });
        if (zone == zones.end())
            continue;
        const QRectF target = ZoneGeometry::windowFrame(zone->rect, visible, ctx.gap, ctx.margin);
        // Seam drags play no snap ghost: the snap-feedback depth stays as it is.
        if (verifying)
            mover.move(occupant.element, target);
        else
            mover.applyImmediate(occupant.element, target);
    }
}
