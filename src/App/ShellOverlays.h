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
class HotkeyBindings;
class KeyboardLayout;
class LayoutStore;
class Preferences;
class PointerMonitor;
class ReducedMotion;
class Scheduler;
class WindowSystem;

// Focus mode, the snap palette and the tray's snap grid, as the application delegate drives
// them: its hot keys, the tray menu's items and its reaction to a lost window manager. A zone or
// half picked in the palette or the grid is placed by the window actions (snapRequested).
class ShellOverlays final : public QObject, public OverlayControls
{
    Q_OBJECT

public:
    // With `reducedMotion` the palette shows without its entrance and focus mode's hole jumps.
    // The palette closes on its own hot key, as `bindings` hold it and `keyboardLayout` reads
    // the press.
    ShellOverlays(Preferences &preferences, const ReducedMotion &reducedMotion, const HotkeyBindings &bindings,
        DisplayManager &displays, LayoutStore &layouts, Scheduler &scheduler, FloatingPanels &panels,
        PointerMonitor &pointer, WindowSystem &windows, DesktopSystem &desktops,
        const KeyboardLayout *keyboardLayout, QObject *parent = nullptr);
    ~ShellOverlays() override;

    FocusModeController &focusMode() { return m_focusMode; }
    SnapPaletteController &snapPalette() { return m_snapPalette; }

    // The snap grid for the focused window (the tray's "Snap Focused Window…"), under the tray
    // icon at `trayIcon` (empty when the tray does not say: at the pointer). A grid still open
    // from before closes first.
    void showSnapGrid(const QRect &trayIcon);
    SnapGridPopover *snapGridPopover() const { return m_snapGridPopover; }

    // OverlayControls
    bool isFocusModeOn() const override { return m_focusMode.isOn; }
    bool canFocusModeDim() const override;
    void toggleFocusMode() override;
    void showSnapPalette() override;
    void closeSnapPalette() override;
    void applyFocusDimOpacity() override;

Q_SIGNALS:
    // Focus mode's new state after each toggle.
    void focusModeToggled(bool on);
    // A zone or half was picked for `window`: it goes into `toNormalizedRect` (fractions of the
    // visible frame, top-left origin) of `on` (WindowActions::snap). The window and the screen
    // are those of the moment the palette or the grid opened.
    void snapRequested(WindowRef window, const QRectF &toNormalizedRect, const Screen &on);
    // Focus mode was asked for while it cannot dim, and stays off: the user is to be told why.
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
    // Asks for the window to be snapped into a picked rectangle.
    std::function<void(const QRectF &)> snapper(WindowRef window, const Screen &screen);

    Preferences &m_preferences;
    const ReducedMotion &m_reducedMotion;
    DisplayManager &m_displays;
    LayoutStore &m_layouts;
    FloatingPanels &m_panels;
    const WindowSystem &m_windows;
    const DesktopSystem &m_desktops;
    FocusModeController m_focusMode;
    SnapPaletteController m_snapPalette;
    QPointer<SnapGridPopover> m_snapGridPopover;
};
