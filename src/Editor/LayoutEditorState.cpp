#include "Editor/LayoutEditorState.h"

#include "Display/DisplayManager.h"
#include "Editor/LayoutExport.h"
#include "Editor/LayoutImport.h"
#include "Models/LayoutTemplates.h"
#include "Persistence/LayoutStore.h"
#include "Platform/Scheduler.h"

#include "Editor/InspectorValues.h"
#include "Editor/ZoneNudging.h"
#include "Localization/L10n.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

std::optional<double> frameRatio(const QRectF &frame)
{
    if (frame.width() > 0 && frame.height() > 0)
        return frame.width() / frame.height();
    return std::nullopt;
}

bool validIndex(qsizetype idx, qsizetype count)
{
    return idx >= 0 && idx < count;
}

} // namespace

LayoutEditorState::LayoutEditorState(
    LayoutStore &store, DisplayManager &displayManager, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_displays(displayManager)
    , m_scheduler(scheduler)
    , m_selectedLayoutID(firstSelection())
{
    // A name typed just before quitting is saved even when the page outlives the event loop.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LayoutEditorState::flushLayoutNameSave);
}

LayoutEditorState::~LayoutEditorState()
{
    // The page going away ends a drag like any other interruption: its edit is saved.
    interruptZoneDrag();
    flushLayoutNameSave();
}

std::optional<QUuid> LayoutEditorState::firstSelection() const
{
    // The system's own first screen, not the managed list: this is what the page opens on.
    const QList<Screen> screens = DisplayManager::currentScreens();
    if (!screens.isEmpty()) {
        if (const auto uuid = DisplayManager::displayUUID(screens.first())) {
            if (const auto layout = m_store.layoutForDisplayUUID(*uuid))
                return layout->id;
        }
    }
    if (!m_store.layouts().isEmpty())
        return m_store.layouts().first().id;
    return std::nullopt;
}

void LayoutEditorState::setSelectedLayoutID(std::optional<QUuid> id)
{
    if (id == m_selectedLayoutID)
        return;
    m_selectedLayoutID = id;
    m_selectedZoneID.reset();
    Q_EMIT selectionChanged();
}

void LayoutEditorState::setSelectedZoneID(std::optional<QUuid> id)
{
    if (id == m_selectedZoneID)
        return;
    m_selectedZoneID = id;
    Q_EMIT selectionChanged();
}

std::optional<qsizetype> LayoutEditorState::currentIndex() const
{
    if (!m_selectedLayoutID)
        return std::nullopt;
    const QList<Layout> &layouts = m_store.layouts();
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        if (layouts[i].id == *m_selectedLayoutID)
            return i;
    }
    return std::nullopt;
}

std::optional<Zone> LayoutEditorState::zone(qsizetype layoutIdx, const QUuid &zoneID) const
{
    const QList<Layout> &layouts = m_store.layouts();
    if (!validIndex(layoutIdx, layouts.size()))
        return std::nullopt;
    for (const Zone &z : layouts[layoutIdx].zones) {
        if (z.id == zoneID)
            return z;
    }
    return std::nullopt;
}

void LayoutEditorState::snapshotBeforeChange()
{
    m_history.snapshotBeforeChange(m_store.layouts());
    Q_EMIT historyChanged();
}

void LayoutEditorState::mutateZone(
    qsizetype layoutIdx, const QUuid &zoneID, bool persist, const std::function<void(Zone &)> &change)
{
    if (!validIndex(layoutIdx, m_store.layouts().size()))
        return;
    QList<Layout> layouts = m_store.layouts();
    QList<Zone> &zones = layouts[layoutIdx].zones;
    for (Zone &z : zones) {
        if (z.id != zoneID)
            continue;
        change(z);
        m_store.setLayouts(std::move(layouts));
        if (persist)
            m_store.save();
        return;
    }
}

QString LayoutEditorState::uniquelyNamed(const QString &name) const
{
    QSet<QString> taken;
    for (const Layout &layout : m_store.layouts())
        taken.insert(layout.name);
    if (!taken.contains(name))
        return name;
    for (qint64 n = 2;; ++n) {
        const QString candidate = name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        if (!taken.contains(candidate))
            return candidate;
    }
}

QString LayoutEditorState::layoutName(qsizetype idx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    return validIndex(idx, layouts.size()) ? layouts[idx].name : QString();
}

void LayoutEditorState::setLayoutName(qsizetype idx, const QString &name)
{
    if (!validIndex(idx, m_store.layouts().size()))
        return;
    QList<Layout> layouts = m_store.layouts();
    layouts[idx].name = name;
    m_store.setLayouts(std::move(layouts));
    // A save rewrites the whole library, far slower than a keystroke on a large one: the
    // keystrokes of a burst share one save.
    if (m_nameSaveTimer)
        m_scheduler.cancel(*m_nameSaveTimer);
    m_nameSaveTimer = m_scheduler.after(nameSaveDelay, [this] {
        m_nameSaveTimer.reset();
        m_store.save();
    });
}

void LayoutEditorState::setLayoutRenameTarget(std::optional<QUuid> target)
{
    if (target == m_layoutRenameTarget)
        return;
    m_layoutRenameTarget = target;
    Q_EMIT renameTargetsChanged();
}

void LayoutEditorState::setZoneRenameTarget(std::optional<ZoneRenameTarget> target)
{
    if (target == m_zoneRenameTarget)
        return;
    m_zoneRenameTarget = target;
    Q_EMIT renameTargetsChanged();
}

void LayoutEditorState::setRenameDraft(const QString &draft)
{
    m_renameDraft = draft;
}

void LayoutEditorState::commitLayoutRename()
{
    if (m_layoutRenameTarget) {
        const QString trimmed = m_renameDraft.trimmed();
        QList<Layout> layouts = m_store.layouts();
        for (Layout &layout : layouts) {
            if (layout.id != *m_layoutRenameTarget)
                continue;
            if (!trimmed.isEmpty()) {
                snapshotBeforeChange();
                layout.name = trimmed;
                m_store.setLayouts(std::move(layouts));
                m_store.save();
            }
            break;
        }
    }
    setLayoutRenameTarget(std::nullopt);
}

void LayoutEditorState::commitZoneRename()
{
    if (m_zoneRenameTarget && zone(m_zoneRenameTarget->layoutIdx, m_zoneRenameTarget->zoneID)) {
        const QString trimmed = m_renameDraft.trimmed();
        snapshotBeforeChange();
        mutateZone(m_zoneRenameTarget->layoutIdx, m_zoneRenameTarget->zoneID, true,
            [&](Zone &z) { z.name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed); });
    }
    setZoneRenameTarget(std::nullopt);
}

void LayoutEditorState::performUndo()
{
    interruptZoneDrag();
    if (auto snapshot = m_history.takeUndo(m_store.layouts()))
        applyHistory(std::move(*snapshot));
}

void LayoutEditorState::performRedo()
{
    interruptZoneDrag();
    if (auto snapshot = m_history.takeRedo(m_store.layouts()))
        applyHistory(std::move(*snapshot));
}

void LayoutEditorState::applyHistory(QList<Layout> snapshot)
{
    m_store.setLayouts(snapshot);
    m_store.save();
    // A nudge after undo or redo starts a new undo step; continuing the burst would keep the
    // redo entry and fold the new nudge into an undone one.
    m_lastNudge.reset();
    Q_EMIT historyChanged();
    if (m_selectedLayoutID) {
        const Layout *selected = nullptr;
        for (const Layout &layout : snapshot) {
            if (layout.id == *m_selectedLayoutID) {
                selected = &layout;
                break;
            }
        }
        if (!selected) {
            // setSelectedLayoutID clears the zone selection with it.
            setSelectedLayoutID(snapshot.isEmpty() ? std::nullopt : std::optional<QUuid>(snapshot.first().id));
            setSelectedZoneID(std::nullopt);
            return;
        }
        if (m_selectedZoneID) {
            const bool kept = std::any_of(selected->zones.cbegin(), selected->zones.cend(),
                [&](const Zone &z) { return z.id == *m_selectedZoneID; });
            if (!kept)
                setSelectedZoneID(std::nullopt);
        }
    }
}

void LayoutEditorState::setSnapToGrid(bool on)
{
    if (on == m_snapToGrid)
        return;
    m_snapToGrid = on;
    Q_EMIT canvasOptionsChanged();
}

void LayoutEditorState::setGridDivisions(int divisions)
{
    if (divisions == m_gridDivisions)
        return;
    m_gridDivisions = divisions;
    Q_EMIT canvasOptionsChanged();
}

void LayoutEditorState::setPreviewAspect(PreviewAspect aspect)
{
    if (aspect == m_previewAspect)
        return;
    m_previewAspect = aspect;
    Q_EMIT canvasOptionsChanged();
}

void LayoutEditorState::setInspectorUnit(InspectorUnit unit)
{
    if (unit == m_inspectorUnit)
        return;
    m_inspectorUnit = unit;
    Q_EMIT canvasOptionsChanged();
}

double LayoutEditorState::targetAspect(qsizetype idx) const
{
    if (const auto fixed = PreviewAspects::fixedRatio(m_previewAspect))
        return *fixed;
    const QList<Layout> &layouts = m_store.layouts();
    if (validIndex(idx, layouts.size())) {
        const QUuid layoutID = layouts[idx].id;
        const QList<DisplayBinding> bindings = m_store.bindings();
        const auto binding = std::find_if(
            bindings.cbegin(), bindings.cend(), [&](const DisplayBinding &b) { return b.layoutID == layoutID; });
        // Only the layout's first binding counts, even when it names a display that is away.
        if (binding != bindings.cend()) {
            for (const Screen &screen : m_displays.screens()) {
                if (DisplayManager::displayUUID(screen) == binding->displayUUID) {
                    if (const auto ratio = frameRatio(screen.frame))
                        return *ratio;
                    break;
                }
            }
        }
    }
    const QList<Screen> screens = DisplayManager::currentScreens();
    if (!screens.isEmpty()) {
        if (const auto ratio = frameRatio(screens.first().frame))
            return *ratio;
    }
    return 1.6;
}

void LayoutEditorState::setCanvasFocused(bool focused)
{
    if (focused == m_canvasFocused)
        return;
    m_canvasFocused = focused;
    Q_EMIT canvasFocusedChanged();
}

void LayoutEditorState::tapEmptyCanvas()
{
    setSelectedZoneID(std::nullopt);
    setCanvasFocused(true);
}

void LayoutEditorState::setExportTarget(std::optional<ExportTarget> target)
{
    if (target == m_exportTarget)
        return;
    m_exportTarget = target;
    Q_EMIT exchangeChanged();
}

void LayoutEditorState::requestExportSelected()
{
    if (currentIndex())
        setExportTarget(ExportTarget::selected);
}

void LayoutEditorState::setImporting(bool importing)
{
    if (importing == m_isImporting)
        return;
    if (importing)
        interruptZoneDrag();
    m_isImporting = importing;
    Q_EMIT exchangeChanged();
}

void LayoutEditorState::setImportErrorMessage(std::optional<QString> message)
{
    if (message == m_importErrorMessage)
        return;
    m_importErrorMessage = std::move(message);
    Q_EMIT exchangeChanged();
}

QString LayoutEditorState::exportFilename() const
{
    return LayoutExport::filename(m_exportTarget, m_store.layouts(), currentIndex());
}

LayoutBundle LayoutEditorState::exportDocument() const
{
    return LayoutExport::document(m_exportTarget, m_store.layouts(), currentIndex());
}

void LayoutEditorState::finishExport(const QString &path)
{
    const LayoutBundle document = exportDocument();
    setExportTarget(std::nullopt);
    if (path.isEmpty())
        return;
    if (const std::optional<QString> error = LayoutExport::write(path, document))
        setImportErrorMessage(*error);
}

void LayoutEditorState::finishImport(const QString &path)
{
    setImporting(false);
    if (path.isEmpty())
        return;
    interruptZoneDrag();
    const LayoutImport::Result result = LayoutImport::importFile(path, m_store, [this] { snapshotBeforeChange(); });
    if (!result.error.isEmpty()) {
        setImportErrorMessage(result.error);
        return;
    }
    setSelectedLayoutID(result.addedIDs.first());
    setSelectedZoneID(std::nullopt);
}

ZoneSnapping::Candidates LayoutEditorState::snapCandidates(qsizetype layoutIdx, const QUuid &excluding) const
{
    const QList<Layout> &layouts = m_store.layouts();
    const Layout *layout = validIndex(layoutIdx, layouts.size()) ? &layouts[layoutIdx] : nullptr;
    return ZoneSnapping::candidates(
        layout, excluding, m_snapToGrid ? std::optional<int>(m_gridDivisions) : std::nullopt);
}

void LayoutEditorState::beginZoneDrag(
    qsizetype layoutIdx, const QUuid &zoneID, DragKind kind, Corner corner, const QRectF &canvasRect)
{
    interruptZoneDrag();
    m_drag = DragSession{layoutIdx, zoneID, kind, corner, canvasRect, std::nullopt, false};
}

std::optional<QRectF> LayoutEditorState::dragOriginalRect() const
{
    return m_drag ? m_drag->originalRect : std::nullopt;
}

void LayoutEditorState::updateZoneDrag(const QPointF &translation)
{
    if (!m_drag)
        return;
    DragSession &d = *m_drag;
    const double distance = std::hypot(translation.x(), translation.y());
    if (d.kind == DragKind::move && distance < tapMaxDistance)
        return;
    if (d.kind == DragKind::resize && !d.started && distance < resizeStartDistance)
        return;
    d.started = true;
    if (!d.originalRect) {
        const auto z = zone(d.layoutIdx, d.zoneID);
        if (!z)
            return;
        snapshotBeforeChange();
        d.originalRect = z->rect;
    }
    const QPointF fraction(d.canvasRect.width() > 0 ? translation.x() / d.canvasRect.width() : 0,
        d.canvasRect.height() > 0 ? translation.y() / d.canvasRect.height() : 0);
    const ZoneSnapping::Candidates candidates = snapCandidates(d.layoutIdx, d.zoneID);
    const QRectF rect = d.kind == DragKind::move
        ? ZoneSnapping::moveStep(*d.originalRect, fraction, candidates)
        : ZoneSnapping::resizeStep(*d.originalRect, d.corner, fraction, candidates);
    setSelectedZoneID(d.zoneID);
    mutateZone(d.layoutIdx, d.zoneID, false, [&](Zone &z) { z.rect = rect; });
}

void LayoutEditorState::endZoneDrag(const QPointF &translation)
{
    if (!m_drag)
        return;
    const DragSession d = *m_drag;
    m_drag.reset();
    if (d.kind == DragKind::move && std::hypot(translation.x(), translation.y()) < tapMaxDistance) {
        setSelectedZoneID(d.zoneID);
        setCanvasFocused(true);
    }
    if (d.originalRect)
        m_store.save();
}

void LayoutEditorState::interruptZoneDrag()
{
    if (!m_drag)
        return;
    const bool changed = m_drag->originalRect.has_value();
    m_drag.reset();
    if (changed)
        m_store.save();
}

LayoutEditorState::ReferenceDisplay LayoutEditorState::visibleFrameForInspector(qsizetype layoutIdx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    if (validIndex(layoutIdx, layouts.size())) {
        const QUuid layoutID = layouts[layoutIdx].id;
        const QList<DisplayBinding> bindings = m_store.bindings();
        const auto binding = std::find_if(
            bindings.cbegin(), bindings.cend(), [&](const DisplayBinding &b) { return b.layoutID == layoutID; });
        if (binding != bindings.cend()) {
            for (const Screen &screen : m_displays.screens()) {
                if (DisplayManager::displayUUID(screen) == binding->displayUUID)
                    return {screen.visibleFrame.size(), screen.name};
            }
        }
    }
    const QList<Screen> screens = DisplayManager::currentScreens();
    if (!screens.isEmpty())
        return {screens.first().visibleFrame.size(), L10n::text("primary display")};
    return {QSizeF(1920, 1080), L10n::text("1920×1080 (assumed)")};
}

void LayoutEditorState::deleteSelectedZone(qsizetype layoutIdx)
{
    if (!m_selectedZoneID || !validIndex(layoutIdx, m_store.layouts().size()))
        return;
    snapshotBeforeChange();
    QList<Layout> layouts = m_store.layouts();
    const QUuid selected = *m_selectedZoneID;
    layouts[layoutIdx].zones.removeIf([&](const Zone &z) { return z.id == selected; });
    m_store.setLayouts(std::move(layouts));
    m_store.save();
    setSelectedZoneID(std::nullopt);
}

bool LayoutEditorState::handleArrowKey(ArrowDirection direction, Qt::KeyboardModifiers modifiers, qsizetype layoutIdx)
{
    if (!m_selectedZoneID)
        return false;
    const auto selected = zone(layoutIdx, *m_selectedZoneID);
    if (!selected)
        return false;
    const InspectorAxis axis = ZoneNudging::axis(direction);
    const QSizeF reference = visibleFrameForInspector(layoutIdx).size;
    const ZoneNudging::Modifiers held{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
        modifiers.testFlag(Qt::AltModifier)};
    const std::optional<int> grid = m_snapToGrid ? std::optional<int>(m_gridDivisions) : std::nullopt;
    const double step = ZoneNudging::step(
        direction, axis == InspectorAxis::horizontal ? reference.width() : reference.height(), grid, held);

    const std::chrono::milliseconds now = m_scheduler.monotonicNow();
    if (!m_lastNudge || now - *m_lastNudge > nudgeBurstWindow)
        snapshotBeforeChange();
    m_lastNudge = now;

    QRectF rect = ZoneNudging::nudged(selected->rect, direction, step, held.alt);
    if (grid)
        rect = ZoneNudging::applyGridSnap(rect, held.alt, axis, *grid);
    mutateZone(layoutIdx, selected->id, false, [&](Zone &z) { z.rect = rect; });
    m_store.save();
    return true;
}

bool LayoutEditorState::handleDeleteKey(qsizetype layoutIdx)
{
    if (!m_selectedZoneID)
        return false;
    deleteSelectedZone(layoutIdx);
    return true;
}

QString LayoutEditorState::nextUntitledName() const
{
    QSet<QString> taken;
    for (const Layout &layout : m_store.layouts())
        taken.insert(layout.name);
    const QString base = L10n::text("Untitled Layout");
    if (!taken.contains(base))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

void LayoutEditorState::addLayout()
{
    snapshotBeforeChange();
    const Layout layout{QUuid::createUuid(), nextUntitledName(), LayoutTemplates::columns(3), false};
    m_store.upsert(layout);
    setSelectedLayoutID(layout.id);
    setSelectedZoneID(std::nullopt);
}

void LayoutEditorState::duplicate(const Layout &source)
{
    snapshotBeforeChange();
    Layout copy{QUuid::createUuid(), L10n::text("Copy of %1").arg(source.name), source.zones, false};
    for (Zone &zone : copy.zones)
        zone.id = QUuid::createUuid();
    m_store.upsert(copy);
    setSelectedLayoutID(copy.id);
    setSelectedZoneID(std::nullopt);
}

void LayoutEditorState::deleteSelected()
{
    if (!m_selectedLayoutID)
        return;
    deleteLayout(*m_selectedLayoutID);
}

void LayoutEditorState::deleteLayout(const QUuid &layoutID)
{
    snapshotBeforeChange();
    m_store.deleteLayout(layoutID);
    if (m_selectedLayoutID != layoutID)
        return;
    const QList<Layout> &layouts = m_store.layouts();
    setSelectedLayoutID(layouts.isEmpty() ? std::nullopt : std::optional<QUuid>(layouts.first().id));
    setSelectedZoneID(std::nullopt);
}

void LayoutEditorState::beginLayoutRename(const Layout &layout)
{
    setRenameDraft(layout.name);
    setLayoutRenameTarget(layout.id);
}

QList<int> LayoutEditorState::assignedDisplayIndices(const Layout &layout) const
{
    return assignedDisplayIndicesByLayout().value(layout.id);
}

QHash<QUuid, QList<int>> LayoutEditorState::assignedDisplayIndicesByLayout() const
{
    QHash<QUuid, QList<int>> positions;
    const auto index = m_store.activeProfileIndex();
    if (!index)
        return positions;
    const QList<Screen> &screens = m_displays.screens();
    for (const DisplayBinding &binding : m_store.profiles().at(*index).bindings) {
        for (int i = 0; i < screens.size(); ++i) {
            // A screen without a readable UUID matches nothing; a display not connected adds nothing.
            if (DisplayManager::displayUUID(screens[i]) == binding.displayUUID) {
                positions[binding.layoutID].append(i);
                break;
            }
        }
    }
    for (QList<int> &list : positions)
        std::sort(list.begin(), list.end());
    return positions;
}

QString LayoutEditorState::layoutRowValue(qsizetype zoneCount, const QList<int> &boundDisplays)
{
    const QString zones = L10n::plural("%n zone", "%n zones", zoneCount);
    if (boundDisplays.isEmpty())
        return zones;
    QStringList numbers;
    for (int position : boundDisplays)
        numbers.append(QString::number(position + 1));
    const QString list = numbers.join(QStringLiteral(", "));
    return boundDisplays.size() == 1 ? L10n::text("%1, bound to display %2").arg(zones, list)
                                     : L10n::text("%1, bound to displays %2").arg(zones, list);
}

void LayoutEditorState::toggleBinding(const QString &uuid, const QUuid &layoutID)
{
    QList<DisplayBinding> bindings = m_store.bindings();
    const bool boundHere = std::any_of(bindings.cbegin(), bindings.cend(),
        [&](const DisplayBinding &b) { return b.displayUUID == uuid && b.layoutID == layoutID; });
    if (!boundHere) {
        m_store.bind(uuid, layoutID);
        return;
    }
    bindings.removeIf([&](const DisplayBinding &b) { return b.displayUUID == uuid; });
    m_store.setBindings(std::move(bindings));
    m_store.save();
}

bool LayoutEditorState::hasAnyBinding(const QUuid &layoutID) const
{
    const QList<DisplayBinding> bindings = m_store.bindings();
    return std::any_of(
        bindings.cbegin(), bindings.cend(), [&](const DisplayBinding &b) { return b.layoutID == layoutID; });
}

void LayoutEditorState::removeAllBindings(const QUuid &layoutID)
{
    QList<DisplayBinding> bindings = m_store.bindings();
    bindings.removeIf([&](const DisplayBinding &b) { return b.layoutID == layoutID; });
    m_store.setBindings(std::move(bindings));
    m_store.save();
}

void LayoutEditorState::setRect(qsizetype layoutIdx, const QUuid &zoneID, double value, RectField field)
{
    if (!std::isfinite(value) || !zone(layoutIdx, zoneID))
        return;
    snapshotBeforeChange();
    // The upper bound first and the lower bound last, so the lower bound wins where they cross.
    mutateZone(layoutIdx, zoneID, true, [&](Zone &z) {
        QRectF &r = z.rect;
        switch (field) {
        case RectField::x:
            r.moveLeft(std::max(0.0, std::min(value, 1 - r.width())));
            break;
        case RectField::y:
            r.moveTop(std::max(0.0, std::min(value, 1 - r.height())));
            break;
        case RectField::width:
            r.setWidth(std::max(minZoneSize, std::min(value, 1 - r.x())));
            break;
        case RectField::height:
            r.setHeight(std::max(minZoneSize, std::min(value, 1 - r.y())));
            break;
        }
    });
}

bool LayoutEditorState::commitInspectorValue(qsizetype layoutIdx, const QUuid &zoneID, RectField field, double typed,
    InspectorUnit unit, const QSizeF &reference)
{
    const auto f = InspectorValues::fraction(typed, unit, InspectorValues::axis(field), reference);
    if (!f)
        return false;
    setRect(layoutIdx, zoneID, *f, field);
    return true;
}

void LayoutEditorState::addZone(qsizetype layoutIdx)
{
    if (!validIndex(layoutIdx, m_store.layouts().size()))
        return;
    snapshotBeforeChange();
    QList<Layout> layouts = m_store.layouts();
    QList<Zone> &zones = layouts[layoutIdx].zones;
    const Zone added{QUuid::createUuid(), QRectF(0.25, 0.25, 0.5, 0.5), L10n::text("Zone %1").arg(zones.size() + 1)};
    zones.append(added);
    m_store.setLayouts(std::move(layouts));
    m_store.save();
    setSelectedZoneID(added.id);
}

void LayoutEditorState::applyZonePreset(qsizetype layoutIdx, const QUuid &zoneID, const QRectF &rect)
{
    if (!zone(layoutIdx, zoneID))
        return;
    snapshotBeforeChange();
    mutateZone(layoutIdx, zoneID, true, [&](Zone &z) { z.rect = rect; });
}

void LayoutEditorState::startRenamingZone(const Zone &zone, qsizetype layoutIdx)
{
    setRenameDraft(zone.name.value_or(QString()));
    setZoneRenameTarget(ZoneRenameTarget{layoutIdx, zone.id});
}

void LayoutEditorState::duplicateZone(const Zone &source, qsizetype layoutIdx)
{
    if (!validIndex(layoutIdx, m_store.layouts().size()))
        return;
    snapshotBeforeChange();
    const QRectF r = source.rect;
    const QRectF rect(std::max(0.0, std::min(r.x() + 0.04, 1 - r.width())),
        std::max(0.0, std::min(r.y() + 0.04, 1 - r.height())), r.width(), r.height());
    const std::optional<QString> name
        = source.name ? std::optional<QString>(*source.name + QStringLiteral(" Copy")) : std::nullopt;
    const Zone copy{QUuid::createUuid(), rect, name};
    QList<Layout> layouts = m_store.layouts();
    layouts[layoutIdx].zones.append(copy);
    m_store.setLayouts(std::move(layouts));
    m_store.save();
    setSelectedZoneID(copy.id);
}

void LayoutEditorState::deleteZone(const QUuid &zoneID, qsizetype layoutIdx)
{
    if (!validIndex(layoutIdx, m_store.layouts().size()))
        return;
    snapshotBeforeChange();
    QList<Layout> layouts = m_store.layouts();
    layouts[layoutIdx].zones.removeIf([&](const Zone &z) { return z.id == zoneID; });
    m_store.setLayouts(std::move(layouts));
    m_store.save();
    if (m_selectedZoneID == zoneID)
        setSelectedZoneID(std::nullopt);
}

QList<LayoutEditorState::BoundScreen> LayoutEditorState::boundScreens(const QUuid &layoutID) const
{
    QList<BoundScreen> bound;
    const QList<Screen> &screens = m_displays.screens();
    for (const DisplayBinding &binding : m_store.bindings()) {
        if (binding.layoutID != layoutID)
            continue;
        for (qsizetype i = 0; i < screens.size(); ++i) {
            if (DisplayManager::displayUUID(screens[i]) == binding.displayUUID) {
                bound.append(BoundScreen{i, screens[i]});
                break;
            }
        }
    }
    std::stable_sort(bound.begin(), bound.end(),
        [](const BoundScreen &a, const BoundScreen &b) { return a.displayIdx < b.displayIdx; });
    return bound;
}

void LayoutEditorState::flushLayoutNameSave()
{
    if (!m_nameSaveTimer)
        return;
    m_scheduler.cancel(*m_nameSaveTimer);
    m_nameSaveTimer.reset();
    m_store.save();
}

QList<LayoutEditorState::DisplayChip> LayoutEditorState::displayChips(qsizetype layoutIdx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    const std::optional<QUuid> layoutID
        = validIndex(layoutIdx, layouts.size()) ? std::optional<QUuid>(layouts[layoutIdx].id) : std::nullopt;
    const QList<DisplayBinding> bindings = m_store.bindings();
    QList<DisplayChip> chips;
    const QList<Screen> screens = m_displays.screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const std::optional<QString> uuid = DisplayManager::displayUUID(screens[i]);
        if (!uuid)
            continue;
        const bool active = layoutID && std::any_of(bindings.cbegin(), bindings.cend(), [&](const DisplayBinding &b) {
            return b.displayUUID == *uuid && b.layoutID == *layoutID;
        });
        chips.append(DisplayChip{i, screens[i].name, *uuid, active});
    }
    return chips;
}

bool LayoutEditorState::autoFill(qsizetype idx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    return validIndex(idx, layouts.size()) && layouts[idx].autoFill;
}

void LayoutEditorState::setAutoFill(qsizetype idx, bool on)
{
    if (!validIndex(idx, m_store.layouts().size()))
        return;
    snapshotBeforeChange();
    QList<Layout> layouts = m_store.layouts();
    layouts[idx].autoFill = on;
    m_store.setLayouts(std::move(layouts));
    // The save is what tells the rest of the program (automatic placement listens to it).
    m_store.save();
}

void LayoutEditorState::applyTemplate(qsizetype idx, const QList<Zone> &zones)
{
    if (!validIndex(idx, m_store.layouts().size()))
        return;
    snapshotBeforeChange();
    QList<Layout> layouts = m_store.layouts();
    layouts[idx].zones = zones;
    m_store.setLayouts(std::move(layouts));
    setSelectedZoneID(std::nullopt);
    m_store.save();
}

void LayoutEditorState::createLayoutFromStarter(const QString &name, const QList<Zone> &zones)
{
    snapshotBeforeChange();
    const Layout layout{QUuid::createUuid(), uniquelyNamed(name), zones, false};
    m_store.upsert(layout);
    setSelectedLayoutID(layout.id);
    setSelectedZoneID(std::nullopt);
}
