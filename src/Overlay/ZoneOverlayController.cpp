/*
 * Decides which display shows the zone overlay, with which layout and which hovered zone, and
 * drives one reusable panel per display UUID. show(), showFractionHint() and previewLayout() set
 * the active screen, layout and hover, then call present(), which fills the panel before fading it
 * in. updateHover() and refreshActivePanel() redraw from that same state, and hide() clears it.
 * The queries at the cursor look the layout up afresh and do not need a visible overlay.
 * Separately, panels can be created and drawn ahead of a show, a piece at a time.
 */
#include "Overlay/ZoneOverlayController.h"

#include "Display/DisplayManager.h"
#include "Display/ScreenSpace.h"
#include "Overlay/ZoneOverlayGeometry.h"
#include "Persistence/LayoutStore.h"
#include "Platform/ReducedMotion.h"
#include "Settings/Preferences.h"

#include <QPointer>

#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds panelFade = 100ms;

} // namespace

ZoneOverlayController::ZoneOverlayController(LayoutStore &layoutStore, DisplayManager &displayManager,
    const Preferences &preferences, const ReducedMotion &reducedMotion, Scheduler &scheduler,
    SurfaceFactory makeSurface, QObject *parent)
    : QObject(parent)
    , m_layoutStore(layoutStore)
    , m_displayManager(displayManager)
    , m_preferences(preferences)
    , m_reducedMotion(reducedMotion)
    , m_scheduler(scheduler)
    , m_makeSurface(std::move(makeSurface))
{ }

ZoneOverlayController::~ZoneOverlayController()
{
    // The scheduled drawing captures a bare this, so it must not outlive the controller.
    m_scheduler.cancel(m_drawingAhead);
    cancelPreviewHide();
}

// Goes from the point to its screen, the screen's UUID and the layout in effect there. If one step
// finds nothing the whole result is none, so callers can use all three parts without further
// checks.
std::optional<ZoneOverlayController::Lookup> ZoneOverlayController::lookUp(const QPointF &point) const
{
    const std::optional<Screen> screen = m_displayManager.screen(point);
    if (!screen)
        return std::nullopt;
    const std::optional<QString> uuid = DisplayManager::displayUUID(*screen);
    if (!uuid)
        return std::nullopt;
    std::optional<Layout> layout = m_layoutStore.effectiveLayout(*uuid);
    if (!layout)
        return std::nullopt;
    return Lookup{*screen, *uuid, std::move(*layout)};
}

void ZoneOverlayController::show(const QPointF &point)
{
    // Only a preview ends by itself; any other show keeps the overlay until it is hidden.
    cancelPreviewHide();
    std::optional<Lookup> found = lookUp(point);
    if (!found) {
        hide();
        return;
    }
    m_activeScreen = found->screen;
    m_activeLayout = std::move(found->layout);
    // Found before present(), so that the first picture already has the zone under the pointer
    // marked.
    m_hoveredZoneID = ZoneOverlayGeometry::hitZone(point, found->screen.visibleFrame, *m_activeLayout);
    present(found->screen, found->uuid);
}

// True means that the pointer left the active display and the overlay was started over; a mere
// change of the hovered zone redraws but answers false. Without an active overlay nothing happens.
bool ZoneOverlayController::updateHover(const QPointF &point)
{
    if (!m_activeScreen || !m_activeLayout)
        return false;
    const QRectF &frame = m_activeScreen->frame;
    const bool inside = point.x() >= frame.left() && point.x() < frame.right() && point.y() >= frame.top()
        && point.y() < frame.bottom();
    // hide() fades the panel on the display just left and clears the state; show() then begins at
    // the pointer's display, or leaves the overlay hidden if no layout is found there.
    if (!inside) {
        selectedZoneIDs.clear();
        hide();
        show(point);
        return true;
    }
    const std::optional<QUuid> hit = ZoneOverlayGeometry::hitZone(point, m_activeScreen->visibleFrame, *m_activeLayout);
    // Pointer moves within one zone stop here and cost no redraw.
    if (hit == m_hoveredZoneID)
        return false;
    m_hoveredZoneID = hit;
    if (const std::optional<QString> uuid = DisplayManager::displayUUID(*m_activeScreen)) {
        // Looks the panel up without panel(), so a hover change neither creates a panel nor sets
        // its frame.
        auto it = m_panels.find(*uuid);
        if (it != m_panels.end())
            update(*it->second, *m_activeScreen, *m_activeLayout);
    }
    return false;
}

// Reads the stored layout for the point rather than m_activeLayout, so it also answers while the
// overlay is hidden, and a hint or preview on screen does not affect it.
std::optional<std::pair<Zone, Screen>> ZoneOverlayController::zoneAtCursor(const QPointF &point) const
{
    const std::optional<Lookup> found = lookUp(point);
    if (!found)
        return std::nullopt;
    const std::optional<QUuid> hit = ZoneOverlayGeometry::hitZone(point, found->screen.visibleFrame, found->layout);
    if (!hit)
        return std::nullopt;
    for (const Zone &zone : found->layout.zones) {
        if (zone.id == *hit)
            return std::make_pair(zone, found->screen);
    }
    return std::nullopt;
}

std::optional<QUuid> ZoneOverlayController::zoneIDAtCursor(const QPointF &point) const
{
    const auto found = zoneAtCursor(point);
    if (!found)
        return std::nullopt;
    return found->first.id;
}

// The selected ids are looked for in the layout under the point. None without a selection, without
// a layout there, or when no union comes out of it.
std::optional<std::pair<QRectF, Screen>> ZoneOverlayController::unionRectForSelection(const QPointF &point) const
{
    if (selectedZoneIDs.isEmpty())
        return std::nullopt;
    const std::optional<Lookup> found = lookUp(point);
    if (!found)
        return std::nullopt;
    const std::optional<QRectF> rect = ZoneOverlayGeometry::unionRect(found->layout.zones, selectedZoneIDs);
    if (!rect)
        return std::nullopt;
    return std::make_pair(*rect, found->screen);
}

void ZoneOverlayController::showFractionHint(const QRectF &rect, const Screen &screen)
{
    const std::optional<QString> uuid = DisplayManager::displayUUID(screen);
    if (!uuid)
        return;
    cancelPreviewHide();
    // The hint is a made-up layout with a single zone, marked as hovered, so it takes the same
    // drawing path as a real one. Its fresh ids are not in the store.
    Zone zone{QUuid::createUuid(), rect, std::nullopt};
    Layout hint{QUuid::createUuid(), QString(), {zone}, false};
    m_activeScreen = screen;
    m_activeLayout = std::move(hint);
    m_hoveredZoneID = zone.id;
    selectedZoneIDs.clear();
    present(screen, *uuid);
}

void ZoneOverlayController::previewLayout(const Layout &layout, const Screen &screen, double duration)
{
    const std::optional<QString> uuid = DisplayManager::displayUUID(screen);
    if (!uuid)
        return;
    // Cancels the timer of an earlier preview, which would otherwise hide this one too soon.
    cancelPreviewHide();
    m_activeScreen = screen;
    m_activeLayout = layout;
    m_hoveredZoneID.reset();
    selectedZoneIDs.clear();
    present(screen, *uuid);
    // Seconds become whole milliseconds: 1.5 gives 1500, a negative duration 0. Infinity and NaN
    // also give 0, since llround() has no defined result for them.
    const auto delay
        = std::chrono::milliseconds(std::isfinite(duration) ? std::llround(std::max(0.0, duration) * 1000) : 0);
    QPointer<ZoneOverlayController> self(this);
    m_previewHide = m_scheduler.after(delay, [self] {
        if (!self)
            return;
        // The task is already running, so its id is cleared before hide(), which would otherwise
        // try to cancel it.
        self->m_previewHide = 0;
        self->hide();
    });
}

// Goes over all panels, not just the active one, as another display's may still be up. One that is
// already fading keeps its fade. The panels themselves stay in m_panels for the next show.
void ZoneOverlayController::hide()
{
    cancelPreviewHide();
    for (auto &[uuid, panel] : m_panels) {
        if (panel->isVisible() && !panel->isFadingOut())
            panel->fadeOut(panelFade);
    }
    m_activeScreen.reset();
    m_activeLayout.reset();
    m_hoveredZoneID.reset();
    selectedZoneIDs.clear();
}

// Redraws with the current selection and preferences; does nothing while no overlay is active.
void ZoneOverlayController::refreshActivePanel()
{
    if (!m_activeScreen || !m_activeLayout)
        return;
    const std::optional<QString> uuid = DisplayManager::displayUUID(*m_activeScreen);
    if (!uuid)
        return;
    auto it = m_panels.find(*uuid);
    if (it != m_panels.end())
        update(*it->second, *m_activeScreen, *m_activeLayout);
}

void ZoneOverlayController::preparePanels()
{
    for (const Screen &screen : m_displayManager.screens()) {
        const std::optional<QString> uuid = DisplayManager::displayUUID(screen);
        if (!uuid)
            continue;
        // panel() creates a missing panel, so after this pass each display with a UUID has one.
        ZoneOverlaySurface &p = panel(screen, *uuid);
        if (!p.isVisible())
            p.prepare();
    }
}

// Fills the hidden panels with their layouts, without hover or selection, and queues them for
// drawing in small pieces. Visible panels are left out, because new content would change what the
// user sees.
void ZoneOverlayController::drawPanelsAhead()
{
    m_drawnAhead.clear();
    for (const Screen &screen : m_displayManager.screens()) {
        const std::optional<QString> uuid = DisplayManager::displayUUID(screen);
        if (!uuid)
            continue;
        const std::optional<Layout> layout = m_layoutStore.effectiveLayout(*uuid);
        if (!layout)
            continue;
        ZoneOverlaySurface &p = panel(screen, *uuid);
        if (p.isVisible())
            continue;
        p.setContent(content(screen, *layout, std::nullopt, {}));
        m_drawnAhead.append(*uuid);
    }
    // Cancels the turn left from an earlier call, so that a single chain works through the new
    // queue.
    m_scheduler.cancel(m_drawingAhead);
    m_drawingAhead = 0;
    drawNextPieceAhead();
}

void ZoneOverlayController::drawNextPieceAhead()
{
    // One piece a turn: the loop answers the user in between, and a panel that shows meanwhile
    // is left as the show has it.
    while (!m_drawnAhead.isEmpty()) {
        const auto it = m_panels.find(m_drawnAhead.constFirst());
        if (it != m_panels.end() && !it->second->isVisible()) {
            // False means that the panel has nothing left to draw, and it leaves the queue; true
            // keeps it first for the next turn. If A answers true, true, false and B answers
            // false, the queue is empty after four turns.
            if (!it->second->drawAheadForAnyZone())
                m_drawnAhead.removeFirst();
            break;
        }
        // Gone or showing: nothing to draw there.
        m_drawnAhead.removeFirst();
    }
    // A delay of 0 runs the next piece from the event loop instead of in this call.
    if (!m_drawnAhead.isEmpty())
        m_drawingAhead = m_scheduler.after(std::chrono::milliseconds(0), [this] {
            m_drawingAhead = 0;
            drawNextPieceAhead();
        });
}

void ZoneOverlayController::prepareShow(const QPointF &point)
{
    // An active overlay already has its content, which this would overwrite.
    if (m_activeScreen)
        return;
    const std::optional<Lookup> found = lookUp(point);
    if (!found)
        return;
    ZoneOverlaySurface &p = panel(found->screen, found->uuid);
    if (p.isVisible())
        return;
    // As the show will have it, less its entrance, which the show itself begins.
    p.setContent(content(found->screen, found->layout,
        ZoneOverlayGeometry::hitZone(point, found->screen.visibleFrame, found->layout), {}));
    p.drawAhead();
}

void ZoneOverlayController::applyAppearance(const std::optional<QPalette> &appearance)
{
    // Kept for panels made later, which receive it in panel().
    m_pendingAppearance = appearance;
    for (auto &[uuid, panel] : m_panels)
        panel->setAppearance(appearance);
}

// Finds or creates the panel for a display. Its frame is set on each call, so callers get a panel
// that fits the screen they pass.
ZoneOverlaySurface &ZoneOverlayController::panel(const Screen &screen, const QString &uuid)
{
    auto it = m_panels.find(uuid);
    if (it == m_panels.end()) {
        it = m_panels.emplace(uuid, m_makeSurface(screen)).first;
        it->second->setAppearance(m_pendingAppearance);
    }
    // Panels cover the display's frame, which may have moved since the panel was made.
    it->second->setFrame(ScreenSpace::cocoaRect(m_displayManager.displaySystem(), screen.frame));
    return *it->second;
}

void ZoneOverlayController::update(ZoneOverlaySurface &panel, const Screen &screen, const Layout &layout)
{
    panel.setContent(content(screen, layout, m_hoveredZoneID, selectedZoneIDs));
}

// Reads the preferences on every call, so a changed setting takes effect with the next redraw. The
// hover and selection are parameters because drawing ahead needs values other than the active
// ones.
ZoneOverlayContent ZoneOverlayController::content(const Screen &screen, const Layout &layout,
    const std::optional<QUuid> &hovered, const QSet<QUuid> &selected) const
{
    ZoneOverlayContent content;
    content.zones = layout.zones;
    content.hoveredZoneID = hovered;
    content.selectedZoneIDs = selected;
    content.visibleFrameInPanel = ZoneOverlayGeometry::visibleFrameInPanel(screen);
    content.showNumbers = m_preferences.showZoneNumbers();
    content.opacity = m_preferences.overlayOpacity();
    content.zoneGap = m_preferences.zoneGap();
    content.screenMargin = m_preferences.screenMargin();
    if (m_preferences.useCustomAccent())
        content.accent = m_preferences.customAccent();
    // Motion needs both: the user's setting and a system that does not ask for reduced motion.
    content.motion = m_preferences.animateSnaps() && !m_reducedMotion.isReduced();
    content.entranceID = m_entranceID;
    return content;
}

// Callers set m_activeLayout first; it is dereferenced here without a check. A panel still fading
// out counts as visible, so it keeps its entrance id and gets its full opacity back instead of a
// new fade-in.
void ZoneOverlayController::present(const Screen &screen, const QString &uuid)
{
    ZoneOverlaySurface &p = panel(screen, uuid);
    const bool visible = p.isVisible();
    // Raised before update(), because content() copies the id and the view takes a new id as the
    // sign to play its entrance.
    if (!visible)
        ++m_entranceID;
    update(p, screen, *m_activeLayout);
    if (!visible) {
        p.fadeIn(panelFade);
        return;
    }
    // A show that meets the fade-out of a hide keeps the panel: without this the order-out at
    // the end of that fade would take the overlay away for the rest of the snap.
    if (p.isFadingOut())
        p.restoreFullAlpha();
}

// An id of 0 stands for no pending hide, so repeated calls are harmless.
void ZoneOverlayController::cancelPreviewHide()
{
    if (!m_previewHide)
        return;
    m_scheduler.cancel(m_previewHide);
    m_previewHide = 0;
}
