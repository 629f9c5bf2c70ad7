/*
 * Moves whole layout lists between two stacks: an undo or redo takes one list off and puts the
 * current one on the other, so only a new snapshot changes their combined size.
 */
#include "Editor/LayoutHistory.h"

void LayoutHistory::snapshotBeforeChange(const QList<Layout> &current)
{
    m_undo.append(current);
    while (m_undo.size() > undoLimit)
        m_undo.removeFirst();
    // The undone lists no longer follow from the state this change leads to.
    m_redo.clear();
}

std::optional<QList<Layout>> LayoutHistory::takeUndo(const QList<Layout> &current)
{
    if (m_undo.isEmpty())
        return std::nullopt;
    QList<Layout> snapshot = m_undo.takeLast();
    m_redo.append(current);
    return snapshot;
}

std::optional<QList<Layout>> LayoutHistory::takeRedo(const QList<Layout> &current)
{
    if (m_redo.isEmpty())
        return std::nullopt;
    QList<Layout> snapshot = m_redo.takeLast();
    m_undo.append(current);
    return snapshot;
}
