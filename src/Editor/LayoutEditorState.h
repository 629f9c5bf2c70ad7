#pragma once

#include "Editor/ArrowDirection.h"
#include "Editor/Corner.h"
#include "Editor/ExportTarget.h"
#include "Editor/InspectorUnit.h"
#include "Editor/LayoutBundle.h"
#include "Editor/LayoutHistory.h"
#include "Editor/PreviewAspect.h"
#include "Editor/RectField.h"
#include "Editor/ZoneSnapping.h"
#include "Display/Screen.h"
#include "Models/Layout.h"
#include "Platform/Scheduler.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class DisplayManager;
class LayoutStore;
class Scheduler;

// The Layouts page's view state and every operation of the page. It lives exactly as long as
// the page: a new page starts with a fresh selection, an empty history and default options.
// Edits go straight into the store; the page's widgets only call in here and redraw on the
// signals (layout data changes arrive through the store's own layoutsChanged).
//
// Layouts are addressed by index into the store's list and zones by id; every index and id is
// checked against the current list, and an operation whose target is gone does nothing.
class LayoutEditorState : public QObject
{
    Q_OBJECT
public:
    static constexpr double snapThreshold = ZoneSnapping::snapThreshold; // display fraction
    static constexpr double minZoneSize = ZoneSnapping::minZoneSize; // display fraction
    static constexpr double tapMaxDistance = 4.0; // points
    static constexpr double resizeStartDistance = 1.0; // points
    static constexpr qsizetype undoLimit = LayoutHistory::undoLimit;
    static constexpr std::chrono::milliseconds nudgeBurstWindow{500};

    enum class DragKind { move, resize };

    // The display whose points the inspector shows and a nudge steps by.
    struct ReferenceDisplay
    {
        QSizeF size;
        QString label;
    };

    struct ZoneRenameTarget
    {
        qsizetype layoutIdx = -1;
        QUuid zoneID;
        friend bool operator==(const ZoneRenameTarget &, const ZoneRenameTarget &) = default;
    };

    LayoutEditorState(
        LayoutStore &store, DisplayManager &displayManager, Scheduler &scheduler, QObject *parent = nullptr);
    ~LayoutEditorState() override;

    LayoutStore &store() const { return m_store; }
    DisplayManager &displayManager() const { return m_displays; }
    Scheduler &scheduler() const { return m_scheduler; }

    // Selection. Selecting another layout clears the zone selection; re-selecting the same one
    // keeps it.
    const std::optional<QUuid> &selectedLayoutID() const { return m_selectedLayoutID; }
    void setSelectedLayoutID(std::optional<QUuid> id);
    const std::optional<QUuid> &selectedZoneID() const { return m_selectedZoneID; }
    void setSelectedZoneID(std::optional<QUuid> id);
    // The index of the selected layout in the store; none when nothing is selected or it is gone.
    std::optional<qsizetype> currentIndex() const;
    // The zone with that id in the layout at that index.
    std::optional<Zone> zone(qsizetype layoutIdx, const QUuid &zoneID) const;

    // Edit primitives.
    void snapshotBeforeChange();
    // Changes one zone in place as one change of the store's list; saves when `persist`. Takes
    // no snapshot.
    void mutateZone(qsizetype layoutIdx, const QUuid &zoneID, bool persist, const std::function<void(Zone &)> &change);
    // A name no layout has now: the name itself, else "name (2)", "name (3)", ...
    QString uniquelyNamed(const QString &name) const;
    // The header's name field: read, and write as typed (never snapshotted; saved once typing
    // pauses, see flushLayoutNameSave).
    QString layoutName(qsizetype idx) const;
    void setLayoutName(qsizetype idx, const QString &name);

    // The rename alerts: open while their target is set; every way of closing clears it.
    const std::optional<QUuid> &layoutRenameTarget() const { return m_layoutRenameTarget; }
    void setLayoutRenameTarget(std::optional<QUuid> target);
    const std::optional<ZoneRenameTarget> &zoneRenameTarget() const { return m_zoneRenameTarget; }
    void setZoneRenameTarget(std::optional<ZoneRenameTarget> target);
    const QString &renameDraft() const { return m_renameDraft; }
    void setRenameDraft(const QString &draft);
    void commitLayoutRename();
    void commitZoneRename();

    // History.
    const LayoutHistory &history() const { return m_history; }
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    void performUndo();
    void performRedo();

    // Canvas options (nothing of them is stored).
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool on);
    int gridDivisions() const { return m_gridDivisions; }
    void setGridDivisions(int divisions);
    PreviewAspect previewAspect() const { return m_previewAspect; }
    void setPreviewAspect(PreviewAspect aspect);
    InspectorUnit inspectorUnit() const { return m_inspectorUnit; }
    void setInspectorUnit(InspectorUnit unit);
    // Width over height of the card for the layout at `idx`.
    double targetAspect(qsizetype idx) const;

    // Keyboard focus of the canvas, as the page should show it.
    bool canvasFocused() const { return m_canvasFocused; }
    void setCanvasFocused(bool focused);
    // A tap on the canvas outside every zone.
    void tapEmptyCanvas();

    // Zone drags. A session starts at the press on a zone's body (move) or on a handle of the
    // selected zone (resize) and ends at the release or at any interruption (lost pointer, a
    // dialog or menu, deactivation, the page going away, undo, redo, import). The first update
    // that counts takes the undo snapshot and records the zone's starting rectangle; the end
    // saves once when anything changed. Only a released move shorter than a tap selects the
    // zone and focuses the canvas. Updates without a session do nothing.
    void beginZoneDrag(
        qsizetype layoutIdx, const QUuid &zoneID, DragKind kind, Corner corner, const QRectF &canvasRect);
    // `translation` is the total pointer movement since the press, in canvas points.
    void updateZoneDrag(const QPointF &translation);
    void endZoneDrag(const QPointF &translation);
    void interruptZoneDrag();
    bool isDragging() const { return m_drag.has_value(); }
    // The zone's rectangle when the current drag took effect; none before that and between drags.
    std::optional<QRectF> dragOriginalRect() const;

    // Keyboard nudging of the selected zone. True when the key is handled.
    bool handleArrowKey(ArrowDirection direction, Qt::KeyboardModifiers modifiers, qsizetype layoutIdx);
    bool handleDeleteKey(qsizetype layoutIdx);
    ReferenceDisplay visibleFrameForInspector(qsizetype layoutIdx) const;
    void deleteSelectedZone(qsizetype layoutIdx);

    // File exchange requests; the page opens the panels while these are set.
    const std::optional<ExportTarget> &exportTarget() const { return m_exportTarget; }
    void setExportTarget(std::optional<ExportTarget> target);
    // Ctrl+Shift+E: export the current layout; nothing without one.
    void requestExportSelected();
    bool isImporting() const { return m_isImporting; }
    void setImporting(bool importing);
    const std::optional<QString> &importErrorMessage() const { return m_importErrorMessage; }
    void setImportErrorMessage(std::optional<QString> message);
    // What the export panel proposes and writes for the current exportTarget.
    QString exportFilename() const;
    LayoutBundle exportDocument() const;
    // The export panel closed: writes there (nothing for an empty path, a cancelled panel); a
    // failure becomes the alert's message. The request ends either way.
    void finishExport(const QString &path);
    // The import panel closed: imports the file (nothing for an empty path). A good file is one
    // undo step, saved once, with its first layout selected; a bad one changes nothing but the
    // alert's message.
    void finishImport(const QString &path);

    // Whole layouts, from the list, its menu and the starters. Each is one undo step.
    // "Untitled Layout", else "Untitled Layout 2", "... 3": the first no layout bears (exact text).
    QString nextUntitledName() const;
    // Appends a blank three-column layout and selects it.
    void addLayout();
    // Appends a copy (new ids, auto-fill off, the name not made unique) and selects it.
    void duplicate(const Layout &source);
    // Deletes the selected layout, then selects the first remaining one.
    void deleteSelected();
    // Deletes that layout; the selection moves only when it was the one deleted.
    void deleteLayout(const QUuid &layoutID);
    // Opens the layout rename alert on that layout.
    void beginLayoutRename(const Layout &layout);

    // The active profile's display bindings. None of these is an undo step: bindings are outside
    // the history, so undoing a deletion brings a layout back without them.
    // Sorted positions in the screen list of the connected displays bound to the layout.
    QList<int> assignedDisplayIndices(const Layout &layout) const;
    // The same for every layout that has any, by layout id, worked out in one pass.
    QHash<QUuid, QList<int>> assignedDisplayIndicesByLayout() const;
    // "3 zones, bound to displays 1, 3" for the positions (0-based) given.
    static QString layoutRowValue(qsizetype zoneCount, const QList<int> &boundDisplays);
    // Unbinds the display when it is bound to the layout (every binding of that display goes),
    // else binds it there, taking it from any other layout.
    void toggleBinding(const QString &uuid, const QUuid &layoutID);
    bool hasAnyBinding(const QUuid &layoutID) const;
    void removeAllBindings(const QUuid &layoutID);

    // Zone inspector. A commit is one undo step and one save, even when the clamped value
    // equals the current one. A position moves only as far as the zone's size allows and a size
    // grows only up to the display's edge, never below minZoneSize. A value that is not finite
    // is refused: the library file could not hold it.
    void setRect(qsizetype layoutIdx, const QUuid &zoneID, double value, RectField field);
    // An entry typed into a field, in `unit` against the `reference` size the inspector showed.
    // False when it is dropped (not finite, or points against a size that is not positive):
    // then nothing is recorded, changed or saved.
    bool commitInspectorValue(qsizetype layoutIdx, const QUuid &zoneID, RectField field, double typed,
        InspectorUnit unit, const QSizeF &reference);
    // Appends a centred half-size zone named "Zone n" (n: the zone count before, plus one) and
    // selects it.
    void addZone(qsizetype layoutIdx);

    // Zone menu. Each command acts on the zone it was opened on, selected or not.
    // Sets the rectangle exactly: no snapping, rounding or clamping.
    void applyZonePreset(qsizetype layoutIdx, const QUuid &zoneID, const QRectF &rect);
    // Opens the zone rename alert with the zone's name (empty without one).
    void startRenamingZone(const Zone &zone, qsizetype layoutIdx);
    // Appends a copy 0.04 further right and down (kept on the display), named "<name> Copy", and
    // selects it.
    void duplicateZone(const Zone &zone, qsizetype layoutIdx);
    // Removes that zone; the selection is cleared only when it was this zone.
    void deleteZone(const QUuid &zoneID, qsizetype layoutIdx);

    // A connected display the active profile binds a layout to.
    struct BoundScreen
    {
        qsizetype displayIdx = 0; // position in the display manager's list; shown as +1
        Screen screen;
        friend bool operator==(const BoundScreen &, const BoundScreen &) = default;
    };
    // The connected displays the active profile binds the layout to, by display position.
    QList<BoundScreen> boundScreens(const QUuid &layoutID) const;

    // The header's name field writes every keystroke into the store at once (see setLayoutName);
    // the save follows once typing pauses for nameSaveDelay, or at once through this call
    // (Return, focus leaving the field, the page going away, quit).
    static constexpr std::chrono::milliseconds nameSaveDelay{300};
    void flushLayoutNameSave();
    bool layoutNameSavePending() const { return m_nameSaveTimer.has_value(); }

    // Apply bar, templates and starters.

    // One display of the apply bar: its position among the connected screens (the chip shows
    // position + 1), its name and UUID, and whether the active profile binds it to the layout.
    struct DisplayChip
    {
        qsizetype index = 0;
        QString name;
        QString displayUUID;
        bool isActive = false;
        friend bool operator==(const DisplayChip &, const DisplayChip &) = default;
    };
    // The chips for the layout at `layoutIdx`, in screen order; a screen without a UUID has none
    // but keeps its number. All inactive for an index that is no longer valid.
    QList<DisplayChip> displayChips(qsizetype layoutIdx) const;
    // The auto-fill switch: off for an index that is no longer valid; a change is one undo step
    // and is saved at once.
    bool autoFill(qsizetype idx) const;
    void setAutoFill(qsizetype idx, bool on);
    // Replaces the zones of the layout at `idx`, keeping its id, name, auto-fill and bindings.
    void applyTemplate(qsizetype idx, const QList<Zone> &zones);
    // A new layout from a starter, named uniquely, appended, saved and selected.
    void createLayoutFromStarter(const QString &name, const QList<Zone> &zones);

Q_SIGNALS:
    void selectionChanged();
    void historyChanged();
    void canvasOptionsChanged();
    void canvasFocusedChanged();
    void renameTargetsChanged();
    void exchangeChanged();

private:
    std::optional<QUuid> firstSelection() const;
    void applyHistory(QList<Layout> snapshot);
    ZoneSnapping::Candidates snapCandidates(qsizetype layoutIdx, const QUuid &excluding) const;

    struct DragSession
    {
        qsizetype layoutIdx = -1;
        QUuid zoneID;
        DragKind kind = DragKind::move;
        Corner corner;
        QRectF canvasRect;
        std::optional<QRectF> originalRect;
        bool started = false; // a resize counts from its first point of movement
    };

    LayoutStore &m_store;
    DisplayManager &m_displays;
    Scheduler &m_scheduler;

    std::optional<QUuid> m_selectedLayoutID;
    std::optional<QUuid> m_selectedZoneID;
    std::optional<QUuid> m_layoutRenameTarget;
    std::optional<ZoneRenameTarget> m_zoneRenameTarget;
    QString m_renameDraft;
    LayoutHistory m_history;
    InspectorUnit m_inspectorUnit = InspectorUnit::percent;
    bool m_snapToGrid = false;
    int m_gridDivisions = 12;
    PreviewAspect m_previewAspect = PreviewAspect::matchDisplay;
    std::optional<ExportTarget> m_exportTarget;
    bool m_isImporting = false;
    std::optional<QString> m_importErrorMessage;
    bool m_canvasFocused = false;
    std::optional<DragSession> m_drag;
    // Monotonic time of the last nudge; none before the first and after undo or redo.
    std::optional<std::chrono::milliseconds> m_lastNudge;
    // The save that typing in the name field has put off.
    std::optional<Scheduler::TimerId> m_nameSaveTimer;
};
