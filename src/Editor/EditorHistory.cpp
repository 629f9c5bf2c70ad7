/*
 * Makes changes to the store's layouts reversible: the current list is recorded first, then the
 * new one is set and saved. Undo and redo both end in restore, which touches nothing when there is
 * no step to take.
 */
#include "Editor/EditorHistory.h"

#include "Editor/LayoutIndex.h"
#include "Persistence/LayoutStore.h"

EditorHistory::EditorHistory(LayoutStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{ }

void EditorHistory::snapshotBeforeChange()
{
    m_steps.snapshotBeforeChange(m_store.layouts());
    Q_EMIT changed();
}

bool EditorHistory::editLayout(qsizetype layoutIdx, const std::function<void(Layout &)> &change)
{
    if (!LayoutIndex::valid(layoutIdx, m_store.layouts().size()))
        return false;
    snapshotBeforeChange();
    // The change runs on a copy, so the store receives the finished list in one call.
    QList<Layout> layouts = m_store.layouts();
    change(layouts[layoutIdx]);
    m_store.setLayouts(std::move(layouts));
    m_store.save();
    return true;
}

std::optional<QList<Layout>> EditorHistory::undo()
{
    return restore(m_steps.takeUndo(m_store.layouts()));
}

std::optional<QList<Layout>> EditorHistory::redo()
{
    return restore(m_steps.takeRedo(m_store.layouts()));
}

std::optional<QList<Layout>> EditorHistory::restore(std::optional<QList<Layout>> snapshot)
{
    if (!snapshot)
        return std::nullopt;
    m_store.setLayouts(*snapshot);
    m_store.save();
    Q_EMIT changed();
    return snapshot;
}
