#pragma once

#include "App/ShellInterfaces.h"
#include "Overlay/SeamHandlePanels.h"
#include "Overlay/ZoneResizeController.h"

// The seam handles as one piece of the input machinery: owns the controller and the panels it
// makes.
class ZoneResizeService final : public SeamHandleService
{
public:
    ZoneResizeService(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
        FloatingPanels &panels, WindowSystem &windows, DesktopSystem &desktops, DisplaySystem &displays,
        Scheduler &scheduler);

    void start() override { m_controller.start(); }
    void stop() override { m_controller.stop(); }
    void refresh() override { m_controller.refresh(); }
    ZoneResizeController &controller() { return m_controller; }

private:
    // Declared first: the controller's handles are made by it and must go before it.
    SeamHandlePanels m_handles;
    ZoneResizeController m_controller;
};
