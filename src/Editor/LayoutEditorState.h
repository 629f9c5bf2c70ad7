#pragma once

#include "Editor/ArrowDirection.h"
#include "Editor/CanvasOptions.h"
#include "Editor/Corner.h"
#include "Editor/DeferredSave.h"
#include "Editor/EditorHistory.h"
#include "Editor/EditorSelection.h"
#include "Editor/ExportTarget.h"
#include "Editor/InspectorUnit.h"
#include "Editor/LayoutBindings.h"
#include "Editor/LayoutBundle.h"
#include "Editor/LayoutExchange.h"
#include "Editor/LayoutListEdits.h"
#include "Editor/LayoutNameTyping.h"
#include "Editor/PreviewAspect.h"
#include "Editor/RectField.h"
#include "Editor/RenameAlerts.h"
#include "Editor/ZoneDragSession.h"
#include "Editor/ZoneEdits.h"
#include "Editor/ZoneKeyboard.h"
#include "Editor/ZoneSnapping.h"
#include "Models/Layout.h"

#include <QObject>

#include <chrono>

class DisplayManager;
class LayoutStore;
class Scheduler;

// The Layouts page's view state and every operation of the page. It lives exactly as long as
// the page: a new page starts with a fresh selection, an empty history and default options.
// Edits go straight into the store; the page's widgets only call in here and redraw on the
// signals (layout data changes arrive through the store's own layoutsChanged).
//
// Layouts are addressed by index into the store's list and zones by id; every index and id is
// checked against the current list, and an operation whose target is gone does nothing. Each
// concern lives in its own piece (see their headers for the rules); this class wires them
// together and is the one entry point the widgets use.
class LayoutEditorState : public QObject
{
    Q_OBJECT
public:
    static constexpr double snapThreshold = ZoneSnapping::snapThreshold; // display fraction
    static constexpr double minZoneSize = ZoneSnapping::minZoneSize; // display fraction
    static constexpr double tapMaxDistance = ZoneDragSession::tapMaxDistance; // px
    static constexpr double resizeStartDistance = ZoneDragSession::resizeStartDistance; // px
    static constexpr qsizetype undoLimit = LayoutHistory::undoLimit;
    static constexpr std::chrono::milliseconds nudgeBurstWindow = ZoneKeyboard::nudgeBurstWindow;
    static constexpr std::chrono::milliseconds saveDelay = DeferredSave::delay;

    using DragKind = ZoneDragSession::Kind;
    using ReferenceDisplay = LayoutBindings::ReferenceDisplay;
    using ZoneRenameTarget = RenameAlerts::ZoneTarget;
    using BoundScreen = LayoutBindings::BoundScreen;
    using DisplayChip = LayoutBindings::DisplayChip;

    LayoutEditorState(
        LayoutStore &store, DisplayManager &displayManager, Scheduler &scheduler, QObject *parent = nullptr);
    ~LayoutEditorState() override;

    LayoutStore &store() const { return m_store; }
    DisplayManager &displayManager() const { return m_displays; }
    Scheduler &scheduler() const { return m_scheduler; }

    // Selection.
    const std::optional<QUuid> &selectedLayoutID() const { return m_selection.layoutID(); }
    void setSelectedLayoutID(std::optional<QUuid> id) { m_selection.setLayoutID(id); }
    const std::optional<QUuid> &selectedZoneID() const { return m_selection.zoneID(); }
    void setSelectedZoneID(std::optional<QUuid> id) { m_selection.setZoneID(id); }
    std::optional<qsizetype> currentIndex() const { return m_selection.currentIndex(); }
    std::optional<Zone> zone(qsizetype layoutIdx, const QUuid &zoneID) const { return m_zones.zone(layoutIdx, zoneID); }

    // Edit primitives.
    void snapshotBeforeChange() { m_history.snapshotBeforeChange(); }
    void mutateZone(qsizetype layoutIdx, const QUuid &zoneID, bool persist, const std::function<void(Zone &)> &change)
    {
        m_zones.mutateZone(layoutIdx, zoneID, persist, change);
    }
    QString uniquelyNamed(const QString &name) const { return m_layouts.uniquelyNamed(name); }

    // The header's name field.
    QString layoutName(qsizetype idx) const { return m_nameTyping.name(idx); }
    void setLayoutName(qsizetype idx, const QString &name) { m_nameTyping.setName(idx, name); }
    // The save that typed names and arrow nudges put off: made now.
    void flushPendingSave() { m_pendingSave.flush(); }
    bool savePending() const { return m_pendingSave.pending(); }

    // The rename alerts.
    const std::optional<QUuid> &layoutRenameTarget() const { return m_renames.layoutTarget(); }
    void setLayoutRenameTarget(std::optional<QUuid> target) { m_renames.setLayoutTarget(target); }
    const std::optional<ZoneRenameTarget> &zoneRenameTarget() const { return m_renames.zoneTarget(); }
    void setZoneRenameTarget(std::optional<ZoneRenameTarget> target) { m_renames.setZoneTarget(target); }
    const QString &renameDraft() const { return m_renames.draft(); }
    void setRenameDraft(const QString &draft) { m_renames.setDraft(draft); }
    void commitLayoutRename() { m_renames.commitLayoutRename(); }
    void commitZoneRename() { m_renames.commitZoneRename(); }
    void beginLayoutRename(const Layout &layout) { m_renames.beginLayoutRename(layout); }
    void startRenamingZone(const Zone &zone, qsizetype layoutIdx) { m_renames.startRenamingZone(zone, layoutIdx); }

    // History. Undo and redo end a drag and a nudge burst, and keep the selection on what is
    // still there.
    const LayoutHistory &history() const { return m_history.steps(); }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    void performUndo();
    void performRedo();

    // Canvas options and focus.
    bool snapToGrid() const { return m_options.snapToGrid(); }
    void setSnapToGrid(bool on) { m_options.setSnapToGrid(on); }
    int gridDivisions() const { return m_options.gridDivisions(); }
    void setGridDivisions(int divisions) { m_options.setGridDivisions(divisions); }
    PreviewAspect previewAspect() const { return m_options.previewAspect(); }
    void setPreviewAspect(PreviewAspect aspect) { m_options.setPreviewAspect(aspect); }
    InspectorUnit inspectorUnit() const { return m_options.inspectorUnit(); }
    void setInspectorUnit(InspectorUnit unit) { m_options.setInspectorUnit(unit); }
    // Width over height of the card for the layout at `idx`.
    double targetAspect(qsizetype idx) const;
    bool canvasFocused() const { return m_options.canvasFocused(); }
    void setCanvasFocused(bool focused) { m_options.setCanvasFocused(focused); }
    // A tap on the canvas outside every zone.
    void tapEmptyCanvas();

    // Zone drags.
    void beginZoneDrag(qsizetype layoutIdx, const QUuid &zoneID, DragKind kind, Corner corner, const QRectF &canvasRect)
    {
        m_drag.begin(layoutIdx, zoneID, kind, corner, canvasRect);
    }
    void updateZoneDrag(const QPointF &translation) { m_drag.update(translation); }
    void endZoneDrag(const QPointF &translation) { m_drag.end(translation); }
    void interruptZoneDrag() { m_drag.interrupt(); }
    bool isDragging() const { return m_drag.isActive(); }
    std::optional<QRectF> dragOriginalRect() const { return m_drag.originalRect(); }

    // Keys on the canvas.
    // `pressedAt`: the key event's own time (ZoneKeyboard::handleArrowKey).
    bool handleArrowKey(ArrowDirection direction, Qt::KeyboardModifiers modifiers, qsizetype layoutIdx,
        std::optional<std::uint32_t> pressedAt = std::nullopt)
    {
        return m_keyboard.handleArrowKey(direction, modifiers, layoutIdx, pressedAt);
    }
    bool handleDeleteKey(qsizetype layoutIdx) { return m_keyboard.handleDeleteKey(layoutIdx); }
    ReferenceDisplay visibleFrameForInspector(qsizetype layoutIdx) const
    {
        return m_bindings.referenceDisplay(layoutIdx);
    }

    // File exchange.
    const std::optional<ExportTarget> &exportTarget() const { return m_exchange.exportTarget(); }
    void setExportTarget(std::optional<ExportTarget> target) { m_exchange.setExportTarget(target); }
    void requestExportSelected() { m_exchange.requestExportSelected(); }
    bool isImporting() const { return m_exchange.isImporting(); }
    void setImporting(bool importing) { m_exchange.setImporting(importing); }
    const std::optional<QString> &importErrorMessage() const { return m_exchange.importErrorMessage(); }
    void setImportErrorMessage(std::optional<QString> message) { m_exchange.setImportErrorMessage(std::move(message)); }
    bool errorFromExport() const { return m_exchange.errorFromExport(); }
    QString exportFilename() const { return m_exchange.exportFilename(); }
    LayoutBundle exportDocument() const { return m_exchange.exportDocument(); }
    void finishExport(const QString &path) { m_exchange.finishExport(path); }
    void finishImport(const QString &path) { m_exchange.finishImport(path); }
    bool isImportRunning() const { return m_exchange.isImportRunning(); }

    // Whole layouts.
    QString nextUntitledName() const { return m_layouts.nextUntitledName(); }
    void addLayout() { m_layouts.addLayout(); }
    void duplicate(const Layout &source) { m_layouts.duplicate(source); }
    void deleteSelected() { m_layouts.deleteSelected(); }
    void deleteLayout(const QUuid &layoutID) { m_layouts.deleteLayout(layoutID); }
    bool autoFill(qsizetype idx) const { return m_layouts.autoFill(idx); }
    void setAutoFill(qsizetype idx, bool on) { m_layouts.setAutoFill(idx, on); }
    void applyTemplate(qsizetype idx, const QList<Zone> &zones) { m_layouts.applyTemplate(idx, zones); }
    void createLayoutFromStarter(const QString &name, const QList<Zone> &zones)
    {
        m_layouts.createLayoutFromStarter(name, zones);
    }

    // Display bindings.
    QList<int> assignedDisplayIndices(const Layout &layout) const { return m_bindings.assignedDisplayIndices(layout); }
    QHash<QUuid, QList<int>> assignedDisplayIndicesByLayout() const
    {
        return m_bindings.assignedDisplayIndicesByLayout();
    }
    static QString layoutRowValue(qsizetype zoneCount, const QList<int> &boundDisplays)
    {
        return LayoutBindings::layoutRowValue(zoneCount, boundDisplays);
    }
    void toggleBinding(const QString &uuid, const QUuid &layoutID) { m_bindings.toggleBinding(uuid, layoutID); }
    bool hasAnyBinding(const QUuid &layoutID) const { return m_bindings.hasAnyBinding(layoutID); }
    void removeAllBindings(const QUuid &layoutID) { m_bindings.removeAllBindings(layoutID); }
    QList<BoundScreen> boundScreens(const QUuid &layoutID) const { return m_bindings.boundScreens(layoutID); }
    QList<DisplayChip> displayChips(qsizetype layoutIdx) const { return m_bindings.displayChips(layoutIdx); }

    // Zone edits from the inspector and the zone menu.
    void setRect(qsizetype layoutIdx, const QUuid &zoneID, double value, RectField field)
    {
        m_zones.setRect(layoutIdx, zoneID, value, field);
    }
    bool commitInspectorValue(qsizetype layoutIdx, const QUuid &zoneID, RectField field, double typed,
        InspectorUnit unit, const QSizeF &reference)
    {
        return m_zones.commitInspectorValue(layoutIdx, zoneID, field, typed, unit, reference);
    }
    void addZone(qsizetype layoutIdx) { m_zones.addZone(layoutIdx); }
    void applyZonePreset(qsizetype layoutIdx, const QUuid &zoneID, const QRectF &rect)
    {
        m_zones.applyZonePreset(layoutIdx, zoneID, rect);
    }
    void duplicateZone(const Zone &zone, qsizetype layoutIdx) { m_zones.duplicateZone(zone, layoutIdx); }
    void deleteZone(const QUuid &zoneID, qsizetype layoutIdx) { m_zones.deleteZone(zoneID, layoutIdx); }
    void deleteSelectedZone(qsizetype layoutIdx) { m_zones.deleteSelectedZone(layoutIdx); }

Q_SIGNALS:
    void selectionChanged();
    void historyChanged();
    void canvasOptionsChanged();
    void canvasFocusedChanged();
    void renameTargetsChanged();
    void exchangeChanged();

private:
    // Puts the store back to a recorded list: ends the drag before and the nudge burst after.
    void restore(std::optional<QList<Layout>> (EditorHistory::*take)());

    LayoutStore &m_store;
    DisplayManager &m_displays;
    Scheduler &m_scheduler;

    EditorHistory m_history;
    EditorSelection m_selection;
    CanvasOptions m_options;
    LayoutBindings m_bindings;
    ZoneEdits m_zones;
    ZoneDragSession m_drag;
    DeferredSave m_pendingSave;
    ZoneKeyboard m_keyboard;
    RenameAlerts m_renames;
    LayoutNameTyping m_nameTyping;
    LayoutExchange m_exchange;
    LayoutListEdits m_layouts;
};
