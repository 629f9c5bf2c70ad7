#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QUuid>

// The records a card list shows, one row each: the record's id (IdRole) and its name (the
// display role). The records themselves stay in their store; a page looks a row's record up by
// its id when it makes or updates the row's card.
class CardListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Lists these records. The same ids in the same order only change the rows' data, so cards
    // stay (with their focus); other ids reset the model.
    void setRecords(const QList<QUuid> &ids, const QStringList &names);

    const QList<QUuid> &ids() const { return m_ids; }
    QUuid idAt(int row) const { return m_ids.value(row); }

private:
    QList<QUuid> m_ids;
    QStringList m_names;
};
