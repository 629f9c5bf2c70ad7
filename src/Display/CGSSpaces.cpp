/*
 * Turns the desktop count into one entry with consecutive ids, so three desktops give 0, 1 and 2;
 * zero gives an empty list.
 */
#include "Display/CGSSpaces.h"

namespace CGSSpaces {

QList<DisplayEntry> snapshot(const DesktopSystem &desktops)
{
    const int count = desktops.desktopCount();
    if (count < 1)
        return {};
    DisplayEntry entry;
    entry.identifier = mainIdentifier;
    for (int i = 0; i < count; ++i)
        entry.spaceIDs.append(std::uint64_t(i));
    entry.currentSpaceID = desktops.currentDesktop();
    return {entry};
}

} // namespace CGSSpaces
