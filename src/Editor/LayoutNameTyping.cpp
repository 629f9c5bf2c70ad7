/*
 * Reads and writes a layout's name by its index; a write first puts a whole new list into the
 * store and only then asks for the deferred save.
 */
#include "Editor/LayoutNameTyping.h"

#include "Editor/DeferredSave.h"
#include "Editor/LayoutIndex.h"
#include "Persistence/LayoutStore.h"

LayoutNameTyping::LayoutNameTyping(LayoutStore &store, DeferredSave &save)
    : m_store(store)
    , m_save(save)
{ }

QString LayoutNameTyping::name(qsizetype idx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    return LayoutIndex::valid(idx, layouts.size()) ? layouts[idx].name : QString();
}

void LayoutNameTyping::setName(qsizetype idx, const QString &name)
{
    if (!LayoutIndex::valid(idx, m_store.layouts().size()))
        return;
    // A copy to edit: the store keeps the old name until setLayouts hands it the new list.
    QList<Layout> layouts = m_store.layouts();
    layouts[idx].name = name;
    m_store.setLayouts(std::move(layouts));
    m_save.later();
}
