/*
 * Turns pointer movement into changes of one zone's rectangle. Each update works from the
 * rectangle recorded at the drag's first effect plus the total movement, so rounding and snapping
 * do not build up from step to step.
 */
#include "Editor/ZoneDragSession.h"

#include "Editor/CanvasOptions.h"
#include "Editor/EditorHistory.h"
#include "Editor/EditorSelection.h"
#include "Editor/LayoutIndex.h"
#include "Editor/ZoneEdits.h"
#include "Persistence/LayoutStore.h"

#include <cmath>

ZoneDragSession::ZoneDragSession(
    LayoutStore &store, EditorHistory &history, EditorSelection &selection, CanvasOptions &options, ZoneEdits &zones)
    : m_store(store)
    , m_history(history)
    , m_selection(selection)
    , m_options(options)
    , m_zones(zones)
{ }

ZoneSnapping::Candidates ZoneDragSession::snapCandidates(qsizetype layoutIdx, const QUuid &excluding) const
{
    const QList<Layout> &layouts = m_store.layouts();
    const Layout *layout = LayoutIndex::valid(layoutIdx, layouts.size()) ? &layouts[layoutIdx] : nullptr;
    return ZoneSnapping::candidates(layout, excluding, m_options.activeGrid());
}

void ZoneDragSession::begin(
    qsizetype layoutIdx, const QUuid &zoneID, Kind kind, Corner corner, const QRectF &canvasRect)
{
    // A session still open is closed first, so its unsaved changes are saved before it is
    // overwritten.
    interrupt();
    m_drag = Session{layoutIdx, zoneID, kind, corner, canvasRect, std::nullopt, false};
}

void ZoneDragSession::update(const QPointF &translation)
{
    if (!m_drag)
        return;
    Session &d = *m_drag;
    const double distance = std::hypot(translation.x(), translation.y());
    // Tested on every update, unlike the resize threshold: a move brought back within 4 px of the
    // press keeps its last rectangle.
    if (d.kind == Kind::move && distance < tapMaxDistance)
        return;
    if (d.kind == Kind::resize && !d.started && distance < resizeStartDistance)
        return;
    d.started = true;
    // Runs once per drag, and the snapshot must come before the first change. If the zone is not
    // found, no undo step is taken.
    if (!d.originalRect) {
        const auto z = m_zones.zone(d.layoutIdx, d.zoneID);
        if (!z)
            return;
        m_history.snapshotBeforeChange();
        d.originalRect = z->rect;
    }
    // Pixels become fractions of the canvas: 100 px on a 400 px wide canvas is 0.25. An axis
    // without extent gives 0 instead of a division by zero.
    const QPointF fraction(d.canvasRect.width() > 0 ? translation.x() / d.canvasRect.width() : 0,
        d.canvasRect.height() > 0 ? translation.y() / d.canvasRect.height() : 0);
    const ZoneSnapping::Candidates candidates = snapCandidates(d.layoutIdx, d.zoneID);
    const QRectF rect = d.kind == Kind::move
        ? ZoneSnapping::moveStep(*d.originalRect, fraction, candidates)
        : ZoneSnapping::resizeStep(*d.originalRect, d.corner, fraction, candidates);
    m_selection.setZoneID(d.zoneID);
    m_zones.mutateZone(d.layoutIdx, d.zoneID, false, [&](Zone &z) { z.rect = rect; });
}

void ZoneDragSession::end(const QPointF &translation)
{
    if (!m_drag)
        return;
    // Copied and cleared before anything else is called, so isActive() is already false when the
    // selection and focus change.
    const Session d = *m_drag;
    m_drag.reset();
    if (d.kind == Kind::move && std::hypot(translation.x(), translation.y()) < tapMaxDistance) {
        m_selection.setZoneID(d.zoneID);
        m_options.setCanvasFocused(true);
    }
    // Set only once an update took effect, so a plain tap saves nothing.
    if (d.originalRect)
        m_store.save();
}

void ZoneDragSession::interrupt()
{
    if (!m_drag)
        return;
    const bool changed = m_drag->originalRect.has_value();
    m_drag.reset();
    if (changed)
        m_store.save();
}
