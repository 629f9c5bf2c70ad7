#pragma once

#include "Editor/InspectorUnit.h"
#include "Editor/RectField.h"
#include "Models/Layout.h"

#include <QSizeF>
#include <QUuid>

#include <functional>
#include <optional>

class EditorHistory;
class EditorSelection;
class LayoutStore;

// Changes to the zones of one layout, addressed by layout index and zone id; a target that is
// gone makes an edit do nothing. Every edit but mutateZone is one undo step and one save.
class ZoneEdits
{
public:
    ZoneEdits(LayoutStore &store, EditorHistory &history, EditorSelection &selection);

    // The zone with that id in the layout at that index.
    std::optional<Zone> zone(qsizetype layoutIdx, const QUuid &zoneID) const;
    // Changes one zone in place as one change of the store's list; saves when `persist`. Takes
    // no snapshot.
    void mutateZone(qsizetype layoutIdx, const QUuid &zoneID, bool persist, const std::function<void(Zone &)> &change);

    // A commit is one undo step and one save, even when the clamped value equals the current one.
    // A position moves only as far as the zone's size allows and a size grows only up to the
    // display's edge, never below the minimum zone size. A value that is not finite is refused:
    // the library file could not hold it.
    void setRect(qsizetype layoutIdx, const QUuid &zoneID, double value, RectField field);
    // An entry typed into a field, in `unit` against the `reference` size the inspector showed.
    // False when it is dropped (not finite, or px against a size that is not positive):
    // then nothing is recorded, changed or saved.
    bool commitInspectorValue(qsizetype layoutIdx, const QUuid &zoneID, RectField field, double typed,
        InspectorUnit unit, const QSizeF &reference);
    // Appends a centred half-size zone named "Zone n" (n: the zone count before, plus one) and
    // selects it.
    void addZone(qsizetype layoutIdx);
    // Sets the rectangle exactly: no snapping, rounding or clamping.
    void applyZonePreset(qsizetype layoutIdx, const QUuid &zoneID, const QRectF &rect);
    // Appends a copy 0.04 further right and down (kept on the display), named "<name> Copy", and
    // selects it.
    void duplicateZone(const Zone &zone, qsizetype layoutIdx);
    // Removes that zone; the selection is cleared only when it was this zone.
    void deleteZone(const QUuid &zoneID, qsizetype layoutIdx);
    // Removes the selected zone, which need not be in the layout any more, and clears the
    // selection.
    void deleteSelectedZone(qsizetype layoutIdx);

private:
    LayoutStore &m_store;
    EditorHistory &m_history;
    EditorSelection &m_selection;
};
