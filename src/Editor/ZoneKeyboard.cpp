/*
 * Turns an arrow or Delete press into an edit of the selected zone in the given layout. An arrow
 * press goes through ZoneNudging for its signed step, the moved or resized rectangle and the
 * rounding to the grid, and the result is written through ZoneEdits. The undo snapshot has to come
 * before that write and is taken only by the press that opens a burst.
 */
#include "Editor/ZoneKeyboard.h"

#include "Editor/CanvasOptions.h"
#include "Editor/DeferredSave.h"
#include "Editor/EditorHistory.h"
#include "Editor/EditorSelection.h"
#include "Editor/LayoutBindings.h"
#include "Editor/ZoneEdits.h"
#include "Editor/ZoneNudging.h"
#include "Platform/Scheduler.h"

ZoneKeyboard::ZoneKeyboard(Scheduler &scheduler, EditorHistory &history, EditorSelection &selection,
    const CanvasOptions &options, const LayoutBindings &bindings, ZoneEdits &zones, DeferredSave &save)
    : m_scheduler(scheduler)
    , m_history(history)
    , m_selection(selection)
    , m_options(options)
    , m_bindings(bindings)
    , m_zones(zones)
    , m_save(save)
{ }

bool ZoneKeyboard::handleArrowKey(
    ArrowDirection direction, Qt::KeyboardModifiers modifiers, qsizetype layoutIdx, std::optional<std::uint32_t> pressedAt)
{
    if (!m_selection.zoneID())
        return false;
    // The selected id may not belong to this layout. Leaving here, before the snapshot, keeps a
    // press that changes nothing from adding an undo step.
    const auto selected = m_zones.zone(layoutIdx, *m_selection.zoneID());
    if (!selected)
        return false;
    const InspectorAxis axis = ZoneNudging::axis(direction);
    const QSizeF reference = m_bindings.referenceDisplay(layoutIdx).size;
    const ZoneNudging::Modifiers held{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
        modifiers.testFlag(Qt::AltModifier)};
    const std::optional<int> grid = m_options.activeGrid();
    const double step = ZoneNudging::step(
        direction, axis == InspectorAxis::horizontal ? reference.width() : reference.height(), grid, held);

    const std::chrono::milliseconds now = m_scheduler.monotonicNow();
    bool startsBurst = !m_lastNudge;
    if (!startsBurst && pressedAt && m_lastNudgePressedAt) {
        // Unsigned, the difference is right across the clock's wrap; a press stamped before the
        // last one comes out huge and starts a burst of its own.
        const std::uint32_t gap = *pressedAt - *m_lastNudgePressedAt;
        // A stamp of 100 after one of 4294967200 gives a gap of 196, so the burst goes on. A gap
        // of exactly 500 still belongs to it.
        startsBurst = gap > std::uint32_t(nudgeBurstWindow.count());
    } else if (!startsBurst) {
        startsBurst = now - *m_lastNudge > nudgeBurstWindow;
    }
    if (startsBurst)
        m_history.snapshotBeforeChange();
    // Renewed by each handled nudge, so the window runs from the previous press and a held key can
    // keep one burst going far longer than 500 ms.
    m_lastNudge = now;
    m_lastNudgePressedAt = pressedAt;

    QRectF rect = ZoneNudging::nudged(selected->rect, direction, step, held.alt);
    if (grid)
        rect = ZoneNudging::applyGridSnap(rect, held.alt, axis, *grid);
    m_zones.mutateZone(layoutIdx, selected->id, false, [&](Zone &z) { z.rect = rect; });
    m_save.later();
    return true;
}

bool ZoneKeyboard::handleDeleteKey(qsizetype layoutIdx)
{
    if (!m_selection.zoneID())
        return false;
    m_zones.deleteSelectedZone(layoutIdx);
    return true;
}
