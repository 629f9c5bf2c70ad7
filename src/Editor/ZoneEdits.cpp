/*
 * Changes zones in the store's layout list by two routes. Rectangle edits check that the zone
 * exists, take the undo snapshot and go through mutateZone; adding, duplicating and deleting pass
 * a change to the history's editLayout and touch the selection only when it reports a change.
 * Typed values become fractions first and then take the rectangle route.
 */
#include "Editor/ZoneEdits.h"

#include "Editor/EditorHistory.h"
#include "Editor/EditorSelection.h"
#include "Editor/InspectorValues.h"
#include "Editor/LayoutIndex.h"
#include "Editor/ZoneSnapping.h"
#include "Localization/L10n.h"
#include "Persistence/LayoutStore.h"

#include <algorithm>
#include <cmath>

ZoneEdits::ZoneEdits(LayoutStore &store, EditorHistory &history, EditorSelection &selection)
    : m_store(store)
    , m_history(history)
    , m_selection(selection)
{ }

std::optional<Zone> ZoneEdits::zone(qsizetype layoutIdx, const QUuid &zoneID) const
{
    const QList<Layout> &layouts = m_store.layouts();
    if (!LayoutIndex::valid(layoutIdx, layouts.size()))
        return std::nullopt;
    for (const Zone &z : layouts[layoutIdx].zones) {
        if (z.id == zoneID)
            return z;
    }
    return std::nullopt;
}

void ZoneEdits::mutateZone(
    qsizetype layoutIdx, const QUuid &zoneID, bool persist, const std::function<void(Zone &)> &change)
{
    if (!LayoutIndex::valid(layoutIdx, m_store.layouts().size()))
        return;
    // The edit is made on a copy of the list, which is then handed back whole. An id that is not
    // found leaves the store untouched.
    QList<Layout> layouts = m_store.layouts();
    QList<Zone> &zones = layouts[layoutIdx].zones;
    for (Zone &z : zones) {
        if (z.id != zoneID)
            continue;
        change(z);
        m_store.setLayouts(std::move(layouts));
        if (persist)
            m_store.save();
        // Leaving here is required: the loop runs over the list that was just moved away.
        return;
    }
}

void ZoneEdits::setRect(qsizetype layoutIdx, const QUuid &zoneID, double value, RectField field)
{
    // Checked before the snapshot, so a refused value or a missing zone leaves no empty undo step.
    if (!std::isfinite(value) || !zone(layoutIdx, zoneID))
        return;
    m_history.snapshotBeforeChange();
    constexpr double minSize = ZoneSnapping::minZoneSize;
    // The upper bound first and the lower bound last, so the lower bound wins where they cross.
    mutateZone(layoutIdx, zoneID, true, [&](Zone &z) {
        QRectF &r = z.rect;
        switch (field) {
        case RectField::x:
            // Moves the zone without changing its width: at width 0.5, a value of 0.8 is held to
            // 0.5.
            r.moveLeft(std::max(0.0, std::min(value, 1 - r.width())));
            break;
        case RectField::y:
            r.moveTop(std::max(0.0, std::min(value, 1 - r.height())));
            break;
        case RectField::width:
            // The left edge stays put: at x 0.7, a value of 0.5 is held to 0.3.
            r.setWidth(std::max(minSize, std::min(value, 1 - r.x())));
            break;
        case RectField::height:
            r.setHeight(std::max(minSize, std::min(value, 1 - r.y())));
            break;
        }
    });
}

bool ZoneEdits::commitInspectorValue(qsizetype layoutIdx, const QUuid &zoneID, RectField field, double typed,
    InspectorUnit unit, const QSizeF &reference)
{
    const auto f = InspectorValues::fraction(typed, unit, InspectorValues::axis(field), reference);
    if (!f)
        return false;
    setRect(layoutIdx, zoneID, *f, field);
    // True means the entry was usable as a number; setRect may still have found no zone to change.
    return true;
}

void ZoneEdits::addZone(qsizetype layoutIdx)
{
    // Made outside the change so the same id can be selected afterwards.
    QUuid added = QUuid::createUuid();
    // The name follows the count, not the names in use: with Zone 1 to 3, deleting Zone 1 and
    // adding again gives a second "Zone 3".
    const bool changed = m_history.editLayout(layoutIdx, [&](Layout &layout) {
        layout.zones.append(
            Zone{added, QRectF(0.25, 0.25, 0.5, 0.5), L10n::text("Zone %1").arg(layout.zones.size() + 1)});
    });
    if (changed)
        m_selection.setZoneID(added);
}

void ZoneEdits::applyZonePreset(qsizetype layoutIdx, const QUuid &zoneID, const QRectF &rect)
{
    if (!zone(layoutIdx, zoneID))
        return;
    m_history.snapshotBeforeChange();
    mutateZone(layoutIdx, zoneID, true, [&](Zone &z) { z.rect = rect; });
}

void ZoneEdits::duplicateZone(const Zone &source, qsizetype layoutIdx)
{
    const QRectF r = source.rect;
    // Near the edge the shift shrinks: x 0.48 at width 0.5 goes to 0.5, not 0.52. A zone of full
    // width stays at 0.
    const QRectF rect(std::max(0.0, std::min(r.x() + 0.04, 1 - r.width())),
        std::max(0.0, std::min(r.y() + 0.04, 1 - r.height())), r.width(), r.height());
    // An unnamed zone gives an unnamed copy.
    const std::optional<QString> name
        = source.name ? std::optional<QString>(*source.name + QStringLiteral(" Copy")) : std::nullopt;
    const Zone copy{QUuid::createUuid(), rect, name};
    if (m_history.editLayout(layoutIdx, [&](Layout &layout) { layout.zones.append(copy); }))
        m_selection.setZoneID(copy.id);
}

void ZoneEdits::deleteZone(const QUuid &zoneID, qsizetype layoutIdx)
{
    const bool changed = m_history.editLayout(
        layoutIdx, [&](Layout &layout) { layout.zones.removeIf([&](const Zone &z) { return z.id == zoneID; }); });
    if (changed && m_selection.zoneID() == zoneID)
        m_selection.setZoneID(std::nullopt);
}

void ZoneEdits::deleteSelectedZone(qsizetype layoutIdx)
{
    // Kept in a local, since deleteZone takes the id by reference and may clear the selection it
    // came from.
    if (const std::optional<QUuid> selected = m_selection.zoneID())
        deleteZone(*selected, layoutIdx);
}
