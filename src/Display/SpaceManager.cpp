#include "Display/SpaceManager.h"

#include "Platform/DesktopSystem.h"
#include "Platform/WindowSystem.h"

namespace SpaceManager {

QSet<std::uint32_t> windowIDsOnActiveSpace(const WindowSystem &system, const DesktopSystem &desktops)
{
    const std::uint32_t current = desktops.currentDesktop();
    QSet<std::uint32_t> result;
    // The on-screen window list, with the desktop checked as well: not every window manager
    // unmaps the windows of the desktops it does not show.
    for (const WindowInfo &info :
        system.windowInfos(system.stackingOrder(), WindowInfo::State | WindowInfo::Type | WindowInfo::Desktop)) {
        if (info.viewable && !info.isDesktopElement() && info.isOnDesktop(current))
            result.insert(info.window.id);
    }
    return result;
}

} // namespace SpaceManager
