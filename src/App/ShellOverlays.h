#pragma once

#include "App/ShellInterfaces.h"
#include "App/SnapGridPopover.h"
#include "Overlay/FocusModeController.h"
#include "Overlay/SnapPaletteController.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class DisplayManager;
class DesktopSystem;
class FloatingPanels;
class LayoutStore;
class Preferences;
class PointerMonitor;
class Scheduler;
class WindowSystem;

class WindowActions;

// Focus mode, the snap palette and the tray's snap grid, as the application delegate drives
// them: its hot keys, the tray menu's items and its reaction to a lost window manager.
class ShellOverlays final : public QObject, public OverlayControls
{
    Q_OBJECT

public:
    ShellOverlays(Preferences &preferences, DisplayManager &displays, LayoutStore &layouts, Scheduler &scheduler,
        FloatingPanels &panels, PointerMonitor &pointer, WindowSystem &windows, DesktopSystem &desktops,
        QObject *parent = nullptr);
    ~ShellOverlays() override;

    FocusModeController &focusMode() { return m_focusMode; }
    SnapPaletteController &snapPalette() { return m_snapPalette; }

    // The window actions that place the picked window; none until launching made them (then
    // nothing opens).
    WindowActions *windowActions = nullptr;
    // Where the tray shows its icon; empty when it does not say. Default: nowhere.
    std::function<QRect()> trayIconGeometry;
    // Whether the desktop asks for less motion (the palette then shows without its entrance, and
    // focus mode's hole jumps). Unset: it does not.
    std::function<bool()> reducesMotion;

    // The snap grid under the tray item for the focused window (the tray's "Snap Focused
    // Window…"). A grid still open from before closes first.
    void showSnapGrid();
    SnapGridPopover *snapGridPopover() const { return m_snapGridPopover; }

    // OverlayControls
    bool isFocusModeOn() const override { return m_focusMode.isOn; }
    // Whether focus mode can dim now: only a compositor blends the dimming with the desktop.
    bool canFocusModeDim() const;
    void toggleFocusMode() override;
    void showSnapPalette() override;
    void closeSnapPalette() override;
    void applyFocusDimOpacity() override;

Q_SIGNALS:
    // Focus mode's new state after each toggle.
    void focusModeToggled(bool on);
    // Focus mode was turned on while it cannot dim: the user is to be told why nothing shows.
    void focusModeNeedsCompositor();

private:
    struct Target
    {
        WindowRef window;
        Screen screen;
        std::optional<Layout> layout;
    };
    // The focused window, its screen and the layout that governs it; none with `missing` logged
    // (when given) if there is no focused window.
    std::optional<Target> target(const char *missing, bool logUnreadable) const;
    std::optional<QColor> accent() const;
    // Snaps the window through the window actions, which play the snap animation.
    std::function<void(const QRectF &)> snapper(WindowRef window, const Screen &screen);

    Preferences &m_preferences;
    DisplayManager &m_displays;
    LayoutStore &m_layouts;
    FloatingPanels &m_panels;
    FocusModeController m_focusMode;
    SnapPaletteController m_snapPalette;
    QPointer<SnapGridPopover> m_snapGridPopover;
};
