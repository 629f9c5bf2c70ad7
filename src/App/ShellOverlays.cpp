#include "App/ShellOverlays.h"

#include "Overlay/FocusDimPanel.h"
#include "Settings/Preferences.h"

ShellOverlays::ShellOverlays(Preferences &preferences, DisplayManager &displays, LayoutStore &layouts,
    Scheduler &scheduler, FloatingPanels &panels, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_displays(displays)
    , m_layouts(layouts)
    , m_scheduler(scheduler)
    , m_panels(panels)
    , m_focusMode(preferences, displays, scheduler, panels,
          [&panels, &scheduler](const QRectF &frameAX, double dimOpacity) -> std::unique_ptr<FocusDimSurface> {
              auto panel = std::make_unique<FocusDimPanel>(panels, scheduler, frameAX, dimOpacity);
              panel->fadeIn(FocusModeController::fadeInDuration);
              return panel;
          })
{ }

ShellOverlays::~ShellOverlays() = default;

void ShellOverlays::toggleFocusMode()
{
    m_focusMode.isOn = !m_focusMode.isOn;
    if (m_focusMode.isOn)
        m_focusMode.start();
    else
        m_focusMode.stop();
    if (m_focusMode.onChange)
        m_focusMode.onChange(m_focusMode.isOn);
}

void ShellOverlays::applyFocusDimOpacity()
{
    m_focusMode.setDimOpacity(m_preferences.focusDimOpacity());
}

void ShellOverlays::showSnapPalette() { }

void ShellOverlays::closeSnapPalette() { }
