#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <optional>

class SessionStore;

// The choices of a scene picker: "None", then every saved scene in the store's order (newest
// first), with the scene's id as the item's data (none for "None"). One model serves every picker
// over the same store, so a page with many pickers holds the list of scenes once, however many
// scenes there are, and a picker made while the page scrolls costs the same for ten scenes as for
// a hundred thousand.
class SceneChoiceModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The model of `store`, made with its first use and kept as long as the store.
    static SceneChoiceModel *of(SessionStore &store);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The row of the scene with this id, 0 for none, -1 for a scene the store does not hold.
    int rowOf(const std::optional<QUuid> &id) const;

private:
    explicit SceneChoiceModel(SessionStore &store);
    void reload();

    SessionStore &m_store;
    QList<QUuid> m_ids;
    QStringList m_names;
    mutable QHash<QUuid, int> m_rows; // made when first asked
};
