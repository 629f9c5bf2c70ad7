#include "App/ZoneResizeService.h"

ZoneResizeService::ZoneResizeService(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
    FloatingPanels &panels, Scheduler &scheduler)
    : m_handles(panels, scheduler)
    , m_controller(layoutStore, displayManager, preferences, m_handles, scheduler)
{ }
