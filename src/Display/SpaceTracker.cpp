/*
 * Keeps two maps, active ordinal and Space count, built from CGSSpaces snapshots. A desktop change
 * schedules handleSpaceSwitch(), which calls refresh() and compares the ordinals before and after.
 * refresh() hands the new maps to the setters, which store and signal only real differences; the
 * lookups read the stored maps and never query the desktops.
 */
#include "Display/SpaceTracker.h"

#include "Display/CGSSpaces.h"
#include "Logging/Log.h"

#include <QPointer>
#include <QStringList>

namespace {

// ["Main": 3]
QString describe(const QMap<QString, int> &ordinals)
{
    // An empty map prints as [:].
    QStringList parts;
    for (auto it = ordinals.cbegin(); it != ordinals.cend(); ++it)
        parts.append(QStringLiteral("\"%1\": %2").arg(it.key()).arg(it.value()));
    return QLatin1Char('[') + (parts.isEmpty() ? QStringLiteral(":") : parts.join(QStringLiteral(", ")))
        + QLatin1Char(']');
}

} // namespace

SpaceTracker::SpaceTracker(DesktopSystem &desktops, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_desktops(desktops)
    , m_scheduler(scheduler)
{
    refresh();
    connect(&m_desktops, &DesktopSystem::desktopsChanged, this, [this] {
        // The tracker may be destroyed before the scheduled call runs; the guarded pointer is then
        // null and the call does nothing.
        QPointer<SpaceTracker> self(this);
        m_scheduler.after(Scheduler::Duration(0), [self] {
            if (self)
                self->handleSpaceSwitch();
        });
    });
}

void SpaceTracker::refresh()
{
    QMap<QString, int> ordinals;
    QMap<QString, int> counts;
    for (const CGSSpaces::DisplayEntry &entry : CGSSpaces::snapshot(m_desktops)) {
        if (entry.currentSpaceID) {
            const qsizetype index = entry.spaceIDs.indexOf(*entry.currentSpaceID);
            // Ordinals count from 1, so current id 2 among 0 to 3 gives 3. A current id that is
            // not in the list leaves the display without an ordinal, though its count is still
            // recorded below.
            if (index >= 0)
                ordinals.insert(entry.identifier, int(index + 1));
        }
        counts.insert(entry.identifier, int(entry.spaceIDs.size()));
    }
    // The maps are built afresh, so a display missing from the snapshot drops out of both.
    setActiveOrdinals(ordinals);
    setSpaceCounts(counts);
}

std::optional<int> SpaceTracker::activeOrdinal(const QString &forDisplayUUID) const
{
    if (auto it = m_activeOrdinals.constFind(forDisplayUUID); it != m_activeOrdinals.cend())
        return *it;
    if (auto it = m_activeOrdinals.constFind(CGSSpaces::mainIdentifier); it != m_activeOrdinals.cend())
        return *it;
    return std::nullopt;
}

int SpaceTracker::spaceCount(const QString &forDisplayUUID) const
{
    if (auto it = m_spaceCounts.constFind(forDisplayUUID); it != m_spaceCounts.cend())
        return *it;
    return m_spaceCounts.value(CGSSpaces::mainIdentifier, 0);
}

bool SpaceTracker::hasSnapshot() const
{
    // An empty snapshot leaves no counts, so the loop finds nothing and the answer is false.
    for (int count : m_spaceCounts) {
        if (count > 0)
            return true;
    }
    return false;
}

void SpaceTracker::setActiveOrdinals(const QMap<QString, int> &value)
{
    if (value == m_activeOrdinals)
        return;
    // Assigned before the signal, so that slots read the new ordinals.
    m_activeOrdinals = value;
    Q_EMIT activeOrdinalsChanged();
}

void SpaceTracker::setSpaceCounts(const QMap<QString, int> &value)
{
    if (value == m_spaceCounts)
        return;
    m_spaceCounts = value;
    Q_EMIT spaceCountsChanged();
}

void SpaceTracker::handleSpaceSwitch()
{
    // A copy, because refresh() overwrites the member and the old ordinals are needed for the
    // comparison.
    const QMap<QString, int> before = m_activeOrdinals;
    refresh();
    if (m_activeOrdinals == before)
        return;
    Log::profile().debug(
        [this] { return QStringLiteral("Active Space ordinals: %1").arg(describe(m_activeOrdinals)); });
    Q_EMIT activeSpaceChanged();
}
