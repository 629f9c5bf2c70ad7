#pragma once

#include "Models/Layout.h"

#include <QString>
#include <QUuid>

#include <functional>

class EditorHistory;
class EditorSelection;
class LayoutStore;

// Whole layouts, from the list, its menu, the templates and the starters. Each change is one
// undo step.
class LayoutListEdits
{
public:
    LayoutListEdits(LayoutStore &store, EditorHistory &history, EditorSelection &selection);

    // A name no layout has now: the name itself, else "name (2)", "name (3)", ...
    QString uniquelyNamed(const QString &name) const;
    // "Untitled Layout", else "Untitled Layout 2", "... 3": the first no layout bears (exact text).
    QString nextUntitledName() const;
    // Appends a blank three-column layout and selects it.
    void addLayout();
    // Appends a copy (new ids, auto-fill off, the name not made unique) and selects it.
    void duplicate(const Layout &source);
    // Deletes the selected layout, then selects the first remaining one.
    void deleteSelected();
    // Deletes that layout; the selection moves only when it was the one deleted.
    void deleteLayout(const QUuid &layoutID);
    // A new layout from a starter, named uniquely, appended, saved and selected.
    void createLayoutFromStarter(const QString &name, const QList<Zone> &zones);
    // Replaces the zones of the layout at `idx`, keeping its id, name, auto-fill and bindings.
    void applyTemplate(qsizetype idx, const QList<Zone> &zones);
    // The auto-fill switch: off for an index that is no longer valid; a change is saved at once.
    bool autoFill(qsizetype idx) const;
    void setAutoFill(qsizetype idx, bool on);

private:
    // The first of `base`, then `numbered(2)`, `numbered(3)`, ... that no layout is named.
    QString firstFreeName(const QString &base, const std::function<QString(qint64)> &numbered) const;
    // Appends the layout, saved, and selects it.
    void appendAndSelect(const Layout &layout);

    LayoutStore &m_store;
    EditorHistory &m_history;
    EditorSelection &m_selection;
};
