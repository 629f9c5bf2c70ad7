/*
 * Builds the whole menu in its constructor and wires each action to one call on the editor state;
 * the menu itself changes no zone. The handlers keep the layout index and zone given at
 * construction, so a later change of selection does not redirect them.
 */
#include "Editor/ZoneContextMenu.h"

#include "Editor/LayoutEditorState.h"
#include "Editor/ZonePresets.h"
#include "Localization/L10n.h"
#include "Settings/DSMenuLook.h"

ZoneContextMenu::ZoneContextMenu(LayoutEditorState &state, const Zone &zone, qsizetype layoutIdx, QWidget *parent)
    : QMenu(parent)
{
    // A drag must not go on under a menu that took the pointer.
    connect(this, &QMenu::aboutToShow, &state, &LayoutEditorState::interruptZoneDrag);

    // The zone is captured by value, since the caller's reference may be gone when the action
    // fires.
    connect(addAction(L10n::text("Edit Name…")), &QAction::triggered, &state,
        [&state, zone, layoutIdx] { state.startRenamingZone(zone, layoutIdx); });
    addSeparator();
    m_resize = addMenu(L10n::text("Resize to"));
    for (const ZonePresets::Preset &preset : ZonePresets::all()) {
        // Only the id and the preset's rectangle are kept, copied per pass because the handler
        // outlives the loop.
        const QUuid zoneID = zone.id;
        const QRectF rect = preset.rect;
        connect(m_resize->addAction(L10n::text(preset.label)), &QAction::triggered, &state,
            [&state, layoutIdx, zoneID, rect] { state.applyZonePreset(layoutIdx, zoneID, rect); });
        if (preset.dividerAfter)
            m_resize->addSeparator();
    }
    connect(addAction(L10n::text("Duplicate Zone")), &QAction::triggered, &state,
        [&state, zone, layoutIdx] { state.duplicateZone(zone, layoutIdx); });
    addSeparator();
    QAction *remove = addAction(L10n::text("Delete"));
    DSMenuLook::markDestructive(remove);
    connect(remove, &QAction::triggered, &state,
        [&state, zoneID = zone.id, layoutIdx] { state.deleteZone(zoneID, layoutIdx); });
}
