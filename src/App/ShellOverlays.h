#pragma once

#include "App/ShellInterfaces.h"
#include "Overlay/FocusModeController.h"

#include <QObject>

class DisplayManager;
class FloatingPanels;
class LayoutStore;
class Preferences;
class Scheduler;

// Focus mode and the snap palette as the application delegate drives them: its hot keys, the
// tray menu's focus-mode item and its reaction to a lost window manager.
class ShellOverlays final : public QObject, public OverlayControls
{
    Q_OBJECT

public:
    ShellOverlays(Preferences &preferences, DisplayManager &displays, LayoutStore &layouts, Scheduler &scheduler,
        FloatingPanels &panels, QObject *parent = nullptr);
    ~ShellOverlays() override;

    FocusModeController &focusMode() { return m_focusMode; }

    // OverlayControls
    bool isFocusModeOn() const override { return m_focusMode.isOn; }
    void toggleFocusMode() override;
    void showSnapPalette() override;
    void closeSnapPalette() override;
    void applyFocusDimOpacity() override;

private:
    Preferences &m_preferences;
    DisplayManager &m_displays;
    LayoutStore &m_layouts;
    Scheduler &m_scheduler;
    FloatingPanels &m_panels;
    FocusModeController m_focusMode;
};
