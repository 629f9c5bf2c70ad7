#pragma once

#include "Platform/DesktopSystem.h"
#include "Platform/Scheduler.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

// The active Space ordinal (counted from 1) and the number of Spaces of each display, kept for the
// whole program. It refreshes once when created and again whenever the window manager reports a
// desktop switch or a new number of desktops (root PropertyNotify, via DesktopSystem), on a later
// turn of the event loop. activeSpaceChanged is emitted only when an ordinal changed: a change of the
// counts alone is silent.
//
// Desktops span all monitors here, so the only key is "Main" (CGSSpaces) and every display's
// lookup falls back to it.
//
//     SpaceTracker spaces(desktops, scheduler);
//     connect(&spaces, &SpaceTracker::activeSpaceChanged, context, [&] { ... spaces.activeOrdinal(uuid) ... });
class SpaceTracker : public QObject
{
    Q_OBJECT

public:
    // The desktops are read and followed; the scheduler runs the handling of a switch. Both must
    // outlive the tracker.
    SpaceTracker(DesktopSystem &desktops, Scheduler &scheduler, QObject *parent = nullptr);

    const QMap<QString, int> &activeOrdinals() const { return m_activeOrdinals; }
    const QMap<QString, int> &spaceCounts() const { return m_spaceCounts; }

    // Rebuilds both maps from a new snapshot (the Spaces settings page calls it too).
    void refresh();
    // The display's ordinal, else that of "Main", else none.
    std::optional<int> activeOrdinal(const QString &forDisplayUUID) const;
    // The display's count, else that of "Main", else 0.
    int spaceCount(const QString &forDisplayUUID) const;
    // Whether some display has at least one Space.
    bool hasSnapshot() const;

Q_SIGNALS:
    void activeSpaceChanged();
    void activeOrdinalsChanged();
    void spaceCountsChanged();

private:
    void setActiveOrdinals(const QMap<QString, int> &value);
    void setSpaceCounts(const QMap<QString, int> &value);
    void handleSpaceSwitch();

    DesktopSystem &m_desktops;
    Scheduler &m_scheduler;
    QMap<QString, int> m_activeOrdinals;
    QMap<QString, int> m_spaceCounts;
};
