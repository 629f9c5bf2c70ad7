/*
 * Adds, copies, deletes and edits layouts in the store and keeps the selection in step. Adding and
 * deleting run in a fixed order: history snapshot, store change, then selection, so the snapshot
 * holds the list from before the change. Edits to a layout already in the list go by index through
 * the history's editLayout.
 */
#include "Editor/LayoutListEdits.h"

#include "Editor/EditorHistory.h"
#include "Editor/EditorSelection.h"
#include "Editor/LayoutIndex.h"
#include "Localization/L10n.h"
#include "Models/LayoutTemplates.h"
#include "Persistence/LayoutStore.h"

#include <QSet>

LayoutListEdits::LayoutListEdits(LayoutStore &store, EditorHistory &history, EditorSelection &selection)
    : m_store(store)
    , m_history(history)
    , m_selection(selection)
{ }

// Tries `base` first, then numbers from 2 up: with "Grid" and "Grid (2)" taken,
// uniquelyNamed("Grid") gives "Grid (3)". `numbered` must give a different text for each number,
// or the search might not end.
QString LayoutListEdits::firstFreeName(const QString &base, const std::function<QString(qint64)> &numbered) const
{
    QSet<QString> taken;
    for (const Layout &layout : m_store.layouts())
        taken.insert(layout.name);
    if (!taken.contains(base))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = numbered(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

QString LayoutListEdits::uniquelyNamed(const QString &name) const
{
    return firstFreeName(
        name, [&](qint64 n) { return name + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'); });
}

QString LayoutListEdits::nextUntitledName() const
{
    const QString base = L10n::text("Untitled Layout");
    return firstFreeName(base, [&](qint64 n) { return base + QLatin1Char(' ') + QString::number(n); });
}

void LayoutListEdits::appendAndSelect(const Layout &layout)
{
    m_store.upsert(layout);
    m_selection.selectLayout(layout.id);
}

void LayoutListEdits::addLayout()
{
    m_history.snapshotBeforeChange();
    appendAndSelect(Layout{QUuid::createUuid(), nextUntitledName(), LayoutTemplates::columns(3), false});
}

void LayoutListEdits::duplicate(const Layout &source)
{
    m_history.snapshotBeforeChange();
    Layout copy{QUuid::createUuid(), L10n::text("Copy of %1").arg(source.name), source.zones, false};
    // The copied zones still carry the source's identifiers; without new ones, two layouts would
    // share them.
    for (Zone &zone : copy.zones)
        zone.id = QUuid::createUuid();
    appendAndSelect(copy);
}

void LayoutListEdits::deleteSelected()
{
    if (const std::optional<QUuid> selected = m_selection.layoutID())
        deleteLayout(*selected);
}

void LayoutListEdits::deleteLayout(const QUuid &layoutID)
{
    m_history.snapshotBeforeChange();
    m_store.deleteLayout(layoutID);
    // With another layout selected, or none, the selection stays as it is.
    if (m_selection.layoutID() != layoutID)
        return;
    // Read after the deletion, so the first entry is a layout that remains; an emptied list clears
    // the selection.
    const QList<Layout> &layouts = m_store.layouts();
    m_selection.selectLayout(layouts.isEmpty() ? std::nullopt : std::optional<QUuid>(layouts.first().id));
}

void LayoutListEdits::createLayoutFromStarter(const QString &name, const QList<Zone> &zones)
{
    m_history.snapshotBeforeChange();
    appendAndSelect(Layout{QUuid::createUuid(), uniquelyNamed(name), zones, false});
}

void LayoutListEdits::applyTemplate(qsizetype idx, const QList<Zone> &zones)
{
    // The selected zone may be among those just replaced, so its selection is dropped, but only
    // when editLayout returns true.
    if (m_history.editLayout(idx, [&](Layout &layout) { layout.zones = zones; }))
        m_selection.setZoneID(std::nullopt);
}

bool LayoutListEdits::autoFill(qsizetype idx) const
{
    const QList<Layout> &layouts = m_store.layouts();
    // The index is checked before the list is read, so a stale one counts as off.
    return LayoutIndex::valid(idx, layouts.size()) && layouts[idx].autoFill;
}

void LayoutListEdits::setAutoFill(qsizetype idx, bool on)
{
    // The save is what tells the rest of the program (automatic placement listens to it).
    m_history.editLayout(idx, [&](Layout &layout) { layout.autoFill = on; });
}
