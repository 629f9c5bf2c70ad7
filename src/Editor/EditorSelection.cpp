/*
 * Keeps the selected layout and zone as ids rather than indexes, so reordering the list does not
 * shift the selection. The two setters ignore an unchanged value and otherwise emit changed; later
 * changes to the selection go through them. currentIndex searches the store afresh on every call.
 */
#include "Editor/EditorSelection.h"

#include "Display/DisplayManager.h"
#include "Persistence/LayoutStore.h"

#include <algorithm>

namespace {

std::optional<QUuid> firstSelection(const LayoutStore &store, DisplayManager &displays)
{
    // The system's own first screen now, not the managed list: this is what the page opens on.
    const QList<Screen> screens = displays.currentScreens();
    // No screen, no id for it or no layout bound to it each fall through to the first layout.
    if (!screens.isEmpty()) {
        if (const auto uuid = DisplayManager::displayUUID(screens.first())) {
            if (const auto layout = store.layoutForDisplayUUID(*uuid))
                return layout->id;
        }
    }
    if (!store.layouts().isEmpty())
        return store.layouts().first().id;
    return std::nullopt;
}

} // namespace

EditorSelection::EditorSelection(LayoutStore &store, DisplayManager &displays, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_layoutID(firstSelection(store, displays))
{ }

void EditorSelection::setLayoutID(std::optional<QUuid> id)
{
    if (id == m_layoutID)
        return;
    m_layoutID = id;
    // Reset directly rather than through setZoneID, so switching layouts emits changed once.
    m_zoneID.reset();
    Q_EMIT changed();
}

void EditorSelection::setZoneID(std::optional<QUuid> id)
{
    if (id == m_zoneID)
        return;
    m_zoneID = id;
    Q_EMIT changed();
}

void EditorSelection::selectLayout(std::optional<QUuid> id)
{
    setLayoutID(id);
    // Matters when the layout was already selected; otherwise setLayoutID has cleared the zone and
    // this does nothing.
    setZoneID(std::nullopt);
}

std::optional<qsizetype> EditorSelection::currentIndex() const
{
    if (!m_layoutID)
        return std::nullopt;
    const QList<Layout> &layouts = m_store.layouts();
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        if (layouts[i].id == *m_layoutID)
            return i;
    }
    return std::nullopt;
}

void EditorSelection::keepValidIn(const QList<Layout> &layouts)
{
    if (!m_layoutID)
        return;
    const auto selected
        = std::find_if(layouts.cbegin(), layouts.cend(), [&](const Layout &l) { return l.id == *m_layoutID; });
    if (selected == layouts.cend()) {
        selectLayout(layouts.isEmpty() ? std::nullopt : std::optional<QUuid>(layouts.first().id));
        return;
    }
    if (m_zoneID) {
        const bool kept = std::any_of(
            selected->zones.cbegin(), selected->zones.cend(), [&](const Zone &z) { return z.id == *m_zoneID; });
        if (!kept)
            setZoneID(std::nullopt);
    }
}
