#pragma once

#include "Models/Layout.h"

#include <QList>

#include <optional>

// The layout editor's undo and redo history: whole copies of the store's layout list, oldest
// first. A copy shares its data with the list it was taken from, so taking one costs nothing
// until one side changes.
class LayoutHistory
{
public:
    static constexpr qsizetype undoLimit = 80;

    // Records `current` for undo, drops the oldest entry beyond the limit and empties redo.
    void snapshotBeforeChange(const QList<Layout> &current);
    // Takes the newest undo entry and records `current` for redo; none when there is nothing to
    // undo.
    std::optional<QList<Layout>> takeUndo(const QList<Layout> &current);
    // Takes the newest redo entry and records `current` for undo (no limit applies: the two
    // stacks together never outgrow it); none when there is nothing to redo.
    std::optional<QList<Layout>> takeRedo(const QList<Layout> &current);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    qsizetype undoCount() const { return m_undo.size(); }
    qsizetype redoCount() const { return m_redo.size(); }

private:
    QList<QList<Layout>> m_undo;
    QList<QList<Layout>> m_redo;
};
