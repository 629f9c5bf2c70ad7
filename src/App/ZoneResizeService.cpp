/*
 * Builds the panels from the floating panels and the scheduler first, then hands them to the
 * controller with the stores and systems it needs.
 */
#include "App/ZoneResizeService.h"

ZoneResizeService::ZoneResizeService(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
    FloatingPanels &panels, WindowSystem &windows, DesktopSystem &desktops, DisplaySystem &displays,
    Scheduler &scheduler)
    : m_handles(panels, scheduler)
    , m_controller(layoutStore, displayManager, preferences, m_handles, windows, desktops, displays, scheduler)
{ }
