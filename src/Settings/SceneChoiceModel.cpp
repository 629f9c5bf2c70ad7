/*
 * Offers the saved scenes as a list with "None" on top, so scene i of the store sits at row i + 1.
 * One instance per store is made on demand, owned by the store, and reloaded inside a model reset
 * at each change of the scenes.
 */
#include "Settings/SceneChoiceModel.h"

#include "Localization/L10n.h"
#include "Persistence/SessionStore.h"

SceneChoiceModel *SceneChoiceModel::of(SessionStore &store)
{
    // The model is found as a direct child of the store, so no separate registry is needed.
    if (auto *model = store.findChild<SceneChoiceModel *>(QString(), Qt::FindDirectChildrenOnly))
        return model;
    return new SceneChoiceModel(store);
}

SceneChoiceModel::SceneChoiceModel(SessionStore &store)
    : QAbstractListModel(&store)
    , m_store(store)
{
    connect(&store, &SessionStore::sessionsChanged, this, [this] {
        beginResetModel();
        reload();
        endResetModel();
    });
    reload();
}

void SceneChoiceModel::reload()
{
    const QList<WindowSession> &scenes = m_store.sessions();
    m_ids.clear();
    m_names.clear();
    // Only emptied here; rowOf() fills it again on its first search for an id.
    m_rows.clear();
    m_ids.reserve(scenes.size());
    m_names.reserve(scenes.size());
    for (const WindowSession &scene : scenes) {
        m_ids.append(scene.id);
        m_names.append(scene.name);
    }
}

int SceneChoiceModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size()) + 1;
}

QVariant SceneChoiceModel::data(const QModelIndex &index, int role) const
{
    // Equality is allowed because of the extra row: with three scenes, rows 0 to 3 are valid.
    if (!index.isValid() || index.row() > m_ids.size())
        return {};
    const int scene = index.row() - 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        // Names are shown as they were typed.
        return scene < 0 ? L10n::text("None") : m_names.at(scene);
    case Qt::UserRole:
        return scene < 0 ? QVariant() : QVariant(m_ids.at(scene));
    default:
        return {};
    }
}

int SceneChoiceModel::rowOf(const std::optional<QUuid> &id) const
{
    if (!id)
        return 0;
    if (m_rows.isEmpty() && !m_ids.isEmpty()) {
        m_rows.reserve(m_ids.size());
        // The first of two scenes with the same id, as a search from the top would find it.
        for (int i = int(m_ids.size()) - 1; i >= 0; --i)
            m_rows.insert(m_ids.at(i), i + 1);
    }
    // An id that is not listed gives -1, which means no entry, as opposed to 0 for "None".
    return m_rows.value(*id, -1);
}
