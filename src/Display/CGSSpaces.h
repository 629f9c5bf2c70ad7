#pragma once

#include "Platform/DesktopSystem.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The desktop's Spaces as one snapshot. The window manager's virtual desktops span every
// monitor, so there is a single entry, "Main", under which every display's lookups fall back
// (SpaceTracker): its Spaces are the desktops 0 .. _NET_NUMBER_OF_DESKTOPS − 1 (the index is the
// Space id) and its current Space is _NET_CURRENT_DESKTOP. Without a window manager that
// publishes desktops the snapshot is empty.
namespace CGSSpaces {

inline const QString mainIdentifier = QStringLiteral("Main");

struct DisplayEntry
{
    QString identifier;
    QList<std::uint64_t> spaceIDs; // in the window manager's order
    std::optional<std::uint64_t> currentSpaceID;

    friend bool operator==(const DisplayEntry &, const DisplayEntry &) = default;
};

QList<DisplayEntry> snapshot(const DesktopSystem &desktops);

} // namespace CGSSpaces
