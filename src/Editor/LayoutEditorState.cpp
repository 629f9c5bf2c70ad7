/*
 * Wires the editing pieces together, passes their signals on as its own and holds the few
 * operations that involve more than one piece. Undo and redo share one path, restore, which ends a
 * drag, takes a step from the history and then brings the nudge burst and the selection in line
 * with the result.
 */
#include "Editor/LayoutEditorState.h"

// Members are built in the order the header declares them, and many are handed pieces declared
// earlier, so moving a declaration can pass a constructor a piece that does not exist yet.
LayoutEditorState::LayoutEditorState(
    LayoutStore &store, DisplayManager &displayManager, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_displays(displayManager)
    , m_scheduler(scheduler)
    , m_history(store)
    , m_selection(store, displayManager)
    , m_bindings(store, displayManager)
    , m_zones(store, m_history, m_selection)
    , m_drag(store, m_history, m_selection, m_options, m_zones)
    , m_pendingSave(store, scheduler)
    , m_keyboard(scheduler, m_history, m_selection, m_options, m_bindings, m_zones, m_pendingSave)
    , m_renames(store, m_history, m_zones)
    , m_nameTyping(store, m_pendingSave)
    , m_exchange(store, m_history, m_selection, m_drag)
    , m_layouts(store, m_history, m_selection)
{
    connect(&m_selection, &EditorSelection::changed, this, &LayoutEditorState::selectionChanged);
    connect(&m_history, &EditorHistory::changed, this, &LayoutEditorState::historyChanged);
    connect(&m_options, &CanvasOptions::changed, this, &LayoutEditorState::canvasOptionsChanged);
    connect(&m_options, &CanvasOptions::canvasFocusedChanged, this, &LayoutEditorState::canvasFocusedChanged);
    connect(&m_renames, &RenameAlerts::targetsChanged, this, &LayoutEditorState::renameTargetsChanged);
    connect(&m_exchange, &LayoutExchange::changed, this, &LayoutEditorState::exchangeChanged);
}

LayoutEditorState::~LayoutEditorState()
{
    // The page going away ends a drag like any other interruption: its edit is saved.
    interruptZoneDrag();
    // Comes after the drag has ended and while the pieces are still alive, as members are
    // destroyed only after this body.
    flushPendingSave();
}

void LayoutEditorState::performUndo()
{
    restore(&EditorHistory::undo);
}

void LayoutEditorState::performRedo()
{
    restore(&EditorHistory::redo);
}

void LayoutEditorState::restore(std::optional<QList<Layout>> (EditorHistory::*take)())
{
    m_drag.interrupt();
    const std::optional<QList<Layout>> restored = (m_history.*take)();
    // With no step to take, the selection and the nudge burst are left alone here, but the drag
    // has ended all the same.
    if (!restored)
        return;
    // A nudge after undo or redo starts a new undo step; continuing the burst would keep the
    // redo entry and fold the new nudge into an undone one.
    m_keyboard.endBurst();
    m_selection.keepValidIn(*restored);
}

double LayoutEditorState::targetAspect(qsizetype idx) const
{
    // An aspect option with a ratio of its own wins; the others take the ratio from the layout's
    // display.
    if (const auto fixed = PreviewAspects::fixedRatio(m_options.previewAspect()))
        return *fixed;
    return m_bindings.displayAspect(idx);
}

void LayoutEditorState::tapEmptyCanvas()
{
    setSelectedZoneID(std::nullopt);
    setCanvasFocused(true);
}
