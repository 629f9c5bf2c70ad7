/*
 * Keeps ids and names as two parallel lists and tells attached views of a change either as new row
 * data or as a full reset.
 */
#include "Settings/CardListModel.h"

int CardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // value() gives an empty name where there are fewer names than ids.
        return m_names.value(index.row());
    case IdRole:
        return m_ids.at(index.row());
    default:
        return {};
    }
}

void CardListModel::setRecords(const QList<QUuid> &ids, const QStringList &names)
{
    if (ids == m_ids) {
        m_names = names;
        if (!m_ids.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_ids.size()) - 1));
        return;
    }
    beginResetModel();
    m_ids = ids;
    m_names = names;
    endResetModel();
}
