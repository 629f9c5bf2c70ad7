#pragma once

#include "Models/Layout.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUuid>

class LayoutEditorState;

// The layouts of the store as list rows, with the displays the active profile binds each to.
//
// The store says only "layouts changed", once per write, and a zone drag writes at every pointer
// move; so the model compares its previous list with the new one, where every layout the write
// did not touch still shares its data and compares equal at once: same ids in the same order
// give dataChanged for the rows that differ, one insertion or removal gives that row, anything
// else a reset. A drag therefore never resets the list (which would lose its scroll position and
// repaint every card).
class LayoutListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ZoneCountRole = Qt::UserRole + 1, // qsizetype
        BoundDisplaysRole, // QList<int>: display numbers (from 1), ascending
        LayoutIDRole, // QUuid
    };

    explicit LayoutListModel(LayoutEditorState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The layout of a valid row.
    const Layout &layoutAt(int row) const { return m_layouts.at(row); }
    // Screen positions (from 0) of the connected displays bound to the layout of a valid row.
    QList<int> boundDisplays(int row) const;
    // The row of that layout; -1 when it is not listed.
    int row(const QUuid &layoutID) const;
    // True while the rows are being changed: selection changes then are the model's, not the user's.
    bool isUpdating() const { return m_updating; }

Q_SIGNALS:
    // The rows match the store again.
    void updated();

private:
    void followLayouts();
    void followBindings();
    void emitChanged(const QList<Layout> &previous);

    LayoutEditorState &m_state;
    QList<Layout> m_layouts;
    QHash<QUuid, QList<int>> m_bound;
    bool m_updating = false;
};
