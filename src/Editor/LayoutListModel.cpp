#include "Editor/LayoutListModel.h"

#include "Display/DisplayManager.h"
#include "Editor/LayoutEditorState.h"
#include "Persistence/LayoutStore.h"

namespace {

bool sameIDs(const QList<Layout> &a, const QList<Layout> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id)
            return false;
    }
    return true;
}

// The row at which `longer` holds one layout more than `shorter`, with the rest in the same
// order; -1 when the lists differ otherwise.
qsizetype singleInsertion(const QList<Layout> &shorter, const QList<Layout> &longer)
{
    if (longer.size() != shorter.size() + 1)
        return -1;
    qsizetype at = 0;
    while (at < shorter.size() && shorter[at].id == longer[at].id)
        ++at;
    for (qsizetype i = at; i < shorter.size(); ++i) {
        if (shorter[i].id != longer[i + 1].id)
            return -1;
    }
    return at;
}

// Equal layouts, found at once for the layouts a write left alone: they still share their name's
// and their zones' data with the previous list.
bool same(const Layout &a, const Layout &b)
{
    if (a.id == b.id && a.autoFill == b.autoFill && a.name.constData() == b.name.constData()
        && a.name.size() == b.name.size() && a.zones.constData() == b.zones.constData()
        && a.zones.size() == b.zones.size())
        return true;
    return a == b;
}

} // namespace

LayoutListModel::LayoutListModel(LayoutEditorState &state, QObject *parent)
    : QAbstractListModel(parent)
    , m_state(state)
    , m_layouts(state.store().layouts())
    , m_bound(state.assignedDisplayIndicesByLayout())
{
    LayoutStore &store = state.store();
    connect(&store, &LayoutStore::layoutsChanged, this, &LayoutListModel::followLayouts);
    connect(&store, &LayoutStore::profilesChanged, this, &LayoutListModel::followBindings);
    connect(&store, &LayoutStore::activeProfileIDChanged, this, &LayoutListModel::followBindings);
    connect(&state.displayManager(), &DisplayManager::screensChanged, this, &LayoutListModel::followBindings);
}

int LayoutListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_layouts.size());
}

QList<int> LayoutListModel::boundDisplays(int row) const
{
    return m_bound.value(m_layouts.at(row).id);
}

int LayoutListModel::row(const QUuid &layoutID) const
{
    for (qsizetype i = 0; i < m_layouts.size(); ++i) {
        if (m_layouts[i].id == layoutID)
            return int(i);
    }
    return -1;
}

QVariant LayoutListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Layout &layout = m_layouts.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return layout.name;
    case Qt::AccessibleDescriptionRole:
        // Item views have no value of their own; the card's value is its description.
        return LayoutEditorState::layoutRowValue(layout.zones.size(), boundDisplays(index.row()));
    case ZoneCountRole:
        return QVariant::fromValue(layout.zones.size());
    case BoundDisplaysRole: {
        QList<int> numbers = boundDisplays(index.row());
        for (int &n : numbers)
            ++n;
        return QVariant::fromValue(numbers);
    }
    case LayoutIDRole:
        return layout.id;
    default:
        return {};
    }
}

void LayoutListModel::followLayouts()
{
    const QList<Layout> previous = m_layouts;
    const QList<Layout> &next = m_state.store().layouts();
    m_updating = true;
    if (sameIDs(previous, next)) {
        m_layouts = next;
        emitChanged(previous);
    } else if (const qsizetype at = singleInsertion(previous, next); at >= 0) {
        beginInsertRows({}, int(at), int(at));
        m_layouts = next;
        endInsertRows();
        QList<Layout> aligned = previous;
        aligned.insert(at, next[at]);
        emitChanged(aligned);
    } else if (const qsizetype at = singleInsertion(next, previous); at >= 0) {
        beginRemoveRows({}, int(at), int(at));
        m_layouts = next;
        endRemoveRows();
        QList<Layout> aligned = previous;
        aligned.remove(at);
        emitChanged(aligned);
    } else {
        beginResetModel();
        m_layouts = next;
        endResetModel();
    }
    m_updating = false;
    Q_EMIT updated();
}

// One dataChanged per run of rows that differ from `previous` (of the same length).
void LayoutListModel::emitChanged(const QList<Layout> &previous)
{
    // Read through a const reference: the rows share the store's list, and a non-const access
    // would copy all of it at every drag step.
    const QList<Layout> &rows = m_layouts;
    qsizetype i = 0;
    while (i < rows.size()) {
        if (same(previous[i], rows[i])) {
            ++i;
            continue;
        }
        const qsizetype first = i;
        while (i < rows.size() && !same(previous[i], rows[i]))
            ++i;
        Q_EMIT dataChanged(index(int(first)), index(int(i - 1)));
    }
}

void LayoutListModel::followBindings()
{
    QHash<QUuid, QList<int>> bound = m_state.assignedDisplayIndicesByLayout();
    if (bound == m_bound)
        return;
    std::swap(m_bound, bound);
    for (qsizetype i = 0; i < m_layouts.size(); ++i) {
        const QUuid &id = m_layouts.at(i).id;
        if (bound.value(id) != m_bound.value(id))
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}
