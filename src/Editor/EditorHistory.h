#pragma once

#include "Editor/LayoutHistory.h"

#include <QObject>

#include <functional>
#include <optional>

class LayoutStore;

// The editor's undo and redo over the store's layout list. Every edit records a step before it
// changes anything; undo and redo put a recorded list back into the store and save it.
class EditorHistory : public QObject
{
    Q_OBJECT
public:
    explicit EditorHistory(LayoutStore &store, QObject *parent = nullptr);

    const LayoutHistory &steps() const { return m_steps; }
    bool canUndo() const { return m_steps.canUndo(); }
    bool canRedo() const { return m_steps.canRedo(); }

    // Records the store's list as it is now.
    void snapshotBeforeChange();
    // One undo step: records, then applies `change` to the layout at `layoutIdx` and saves. False,
    // with nothing recorded, for an index that is no longer valid.
    bool editLayout(qsizetype layoutIdx, const std::function<void(Layout &)> &change);
    // Put the newest step back into the store and save; return the list now in the store, none
    // when there was nothing to take.
    std::optional<QList<Layout>> undo();
    std::optional<QList<Layout>> redo();

Q_SIGNALS:
    void changed();

private:
    std::optional<QList<Layout>> restore(std::optional<QList<Layout>> snapshot);

    LayoutStore &m_store;
    LayoutHistory m_steps;
};
