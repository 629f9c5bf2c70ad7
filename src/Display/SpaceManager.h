#pragma once

#include <QSet>

#include <cstdint>

class DesktopSystem;
class WindowSystem;

// The windows of the current Space, for queries that must leave out the windows of other
// desktops (pass the set to WindowOccupancy as `restrictedTo`).
namespace SpaceManager {

// The window numbers (XIDs) of the windows shown now: mapped, not minimised, not docks or the
// desktop, and on the current desktop (_NET_WM_DESKTOP is the current one or all desktops). Empty
// when nothing is shown.
QSet<std::uint32_t> windowIDsOnActiveSpace(const WindowSystem &system, const DesktopSystem &desktops);

} // namespace SpaceManager
