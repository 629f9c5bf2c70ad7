/*
 * Holds the state of two rename dialogs and writes the result to the stored layouts. A begin
 * method fills the draft and sets a target, the draft is edited from outside, and a commit applies
 * it and clears the target. Setting a target emits the change signal only when the value differs.
 */
#include "Editor/RenameAlerts.h"

#include "Editor/EditorHistory.h"
#include "Editor/ZoneEdits.h"
#include "Persistence/LayoutStore.h"

RenameAlerts::RenameAlerts(LayoutStore &store, EditorHistory &history, ZoneEdits &zones, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_history(history)
    , m_zones(zones)
{ }

void RenameAlerts::setLayoutTarget(std::optional<QUuid> target)
{
    if (target == m_layoutTarget)
        return;
    m_layoutTarget = target;
    Q_EMIT targetsChanged();
}

void RenameAlerts::setZoneTarget(std::optional<ZoneTarget> target)
{
    if (target == m_zoneTarget)
        return;
    m_zoneTarget = target;
    Q_EMIT targetsChanged();
}

void RenameAlerts::beginLayoutRename(const Layout &layout)
{
    // The draft goes first: setting the target emits the signal, and a directly connected listener
    // may read the draft at once.
    setDraft(layout.name);
    setLayoutTarget(layout.id);
}

void RenameAlerts::startRenamingZone(const Zone &zone, qsizetype layoutIdx)
{
    setDraft(zone.name.value_or(QString()));
    setZoneTarget(ZoneTarget{layoutIdx, zone.id});
}

void RenameAlerts::commitLayoutRename()
{
    if (m_layoutTarget) {
        const QString trimmed = m_draft.trimmed();
        QList<Layout> layouts = m_store.layouts();
        for (Layout &layout : layouts) {
            if (layout.id != *m_layoutTarget)
                continue;
            if (!trimmed.isEmpty()) {
                // Taken before the store changes, so that the undo step holds the old name.
                m_history.snapshotBeforeChange();
                layout.name = trimmed;
                m_store.setLayouts(std::move(layouts));
                m_store.save();
            }
            // The list was moved from above, so the loop must not go on over it.
            break;
        }
    }
    setLayoutTarget(std::nullopt);
}

void RenameAlerts::commitZoneRename()
{
    // A zone that no longer exists leaves no undo step behind; the alert still closes.
    if (m_zoneTarget && m_zones.zone(m_zoneTarget->layoutIdx, m_zoneTarget->zoneID)) {
        const QString trimmed = m_draft.trimmed();
        m_history.snapshotBeforeChange();
        m_zones.mutateZone(m_zoneTarget->layoutIdx, m_zoneTarget->zoneID, true,
            [&](Zone &z) { z.name = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed); });
    }
    setZoneTarget(std::nullopt);
}
