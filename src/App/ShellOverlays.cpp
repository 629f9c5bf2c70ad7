/*
 * Turns focus mode on and off and opens the two pickers, the snap palette and the snap grid. Both
 * pickers take the same path: target() reads the focused window, its screen and its layout,
 * snapper() binds window and screen into a callback, and a pick leaves as snapRequested, so no
 * window is moved here. Focus mode's state is the isOn flag of its controller, which is changed
 * first and then followed by start() or stop() and the focusModeToggled signal.
 */
#include "App/ShellOverlays.h"

#include "App/SnapGridPopover.h"
#include "Display/DisplayManager.h"
#include "Hotkeys/HotkeyBindings.h"
#include "Hotkeys/HotkeyRecorder.h"
#include "Logging/Log.h"
#include "Overlay/FocusDimPanel.h"
#include "Overlay/SnapGridView.h"
#include "Persistence/LayoutStore.h"
#include "Platform/DesktopSystem.h"
#include "Platform/FloatingPanels.h"
#include "Platform/PointerMonitor.h"
#include "Platform/ReducedMotion.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowSystem.h"
#include "Settings/Preferences.h"
#include "Window/AXWindow.h"
#include "Window/ZoneGeometry.h"

#include <QCursor>

ShellOverlays::ShellOverlays(Preferences &preferences, const ReducedMotion &reducedMotion,
    const HotkeyBindings &bindings, DisplayManager &displays, LayoutStore &layouts, Scheduler &scheduler,
    FloatingPanels &panels, PointerMonitor &pointer, WindowSystem &windows, DesktopSystem &desktops,
    const KeyboardLayout *keyboardLayout, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_reducedMotion(reducedMotion)
    , m_displays(displays)
    , m_layouts(layouts)
    , m_panels(panels)
    , m_windows(windows)
    , m_desktops(desktops)
    , m_focusMode(preferences, reducedMotion, displays, windows, desktops, scheduler, panels,
          [&panels, &scheduler](const QRectF &frameAX, double dimOpacity) -> std::unique_ptr<FocusDimSurface> {
              // Runs when focus mode needs a surface, which can be after the constructor has
              // returned, so the panels and scheduler it refers to must outlive this object.
              auto panel = std::make_unique<FocusDimPanel>(panels, scheduler, frameAX, dimOpacity);
              panel->fadeIn(FocusModeController::fadeInDuration);
              return panel;
          })
    , m_snapPalette(panels, scheduler, pointer, windows, displays.displaySystem(),
          [&bindings, keyboardLayout](const QKeyEvent &event) {
        // The binding is looked up at each press, so a changed hot key counts at once. A press
        // that makes no chord does not match.
        const std::optional<Hotkey> chord = HotkeyRecorder::chord(event, keyboardLayout);
        return chord && bindings.action(*chord) == HotkeyAction::showSnapPalette();
    })
{
    // A compositor that stops takes the dimming with it; focus mode goes off too, so that the tray
    // and the hot key treat it as they do where no compositor ever ran.
    connect(&panels, &FloatingPanels::compositorChanged, this, [this](bool running) {
        if (running || !m_focusMode.isOn)
            return;
        Log::app().notice(QStringLiteral("The compositing manager stopped: focus mode is turned off"));
        m_focusMode.isOn = false;
        m_focusMode.stop();
        Q_EMIT focusModeToggled(false);
    });
}

ShellOverlays::~ShellOverlays()
{
    // The popover gets no parent here, so it is deleted by hand. If it is already gone the
    // QPointer gives null, which delete ignores.
    delete m_snapGridPopover.data();
}

void ShellOverlays::toggleFocusMode()
{
    // Where nothing can be dimmed, asking for focus mode only tells why: it stays off, so the tray
    // shows it off and a compositor that starts later dims nothing until the user asks again.
    if (!m_focusMode.isOn && !canFocusModeDim()) {
        Log::app().notice(QStringLiteral("Focus dimming needs a compositing manager; focus mode stays off"));
        Q_EMIT focusModeNeedsCompositor();
        return;
    }
    // Switching off is allowed without a compositor. The signal comes last, so a listener that
    // asks isFocusModeOn() gets the new state.
    m_focusMode.isOn = !m_focusMode.isOn;
    if (m_focusMode.isOn)
        m_focusMode.start();
    else
        m_focusMode.stop();
    Q_EMIT focusModeToggled(m_focusMode.isOn);
}

bool ShellOverlays::canFocusModeDim() const
{
    return m_panels.isCompositorRunning();
}

void ShellOverlays::applyFocusDimOpacity()
{
    m_focusMode.setDimOpacity(m_preferences.focusDimOpacity());
}

std::optional<ShellOverlays::Target> ShellOverlays::target(const char *missing, bool logUnreadable) const
{
    const std::optional<WindowRef> window = AXWindow::focusedWindow(m_windows, m_desktops);
    if (!window) {
        Log::app().debug(QString::fromUtf8(missing));
        return std::nullopt;
    }
    // A window without a readable frame gets no screen, not even the first one, and so ends in the
    // branch that returns none.
    const std::optional<QRectF> frame = AXWindow::frame(m_windows, *window);
    std::optional<Screen> screen;
    if (frame) {
        // The screen the window overlaps most, else the first.
        screen = ZoneGeometry::screenOverlappingMost(m_displays.screens(), ZoneGeometry::cocoaRect(m_displays.displaySystem(), *frame));
        if (!screen && !m_displays.screens().isEmpty())
            screen = m_displays.screens().first();
    }
    if (!screen) {
        // The palette passes true and logs this case too; the grid passes false and gives up
        // silently.
        if (logUnreadable)
            Log::app().debug(QString::fromUtf8(missing));
        return std::nullopt;
    }
    std::optional<Layout> layout;
    // A screen without a UUID still makes a target, only without a layout.
    if (screen->displayUUID)
        layout = m_layouts.effectiveLayout(*screen->displayUUID);
    return Target{*window, *screen, layout};
}

std::optional<QColor> ShellOverlays::accent() const
{
    if (!m_preferences.useCustomAccent())
        return std::nullopt;
    return m_preferences.customAccent();
}

std::function<void(const QRectF &)> ShellOverlays::snapper(WindowRef window, const Screen &screen)
{
    // The window and screen of the moment the picker opened, not read again at the pick.
    QPointer<ShellOverlays> self(this);
    // Window and screen are captured as copies. The QPointer turns a pick that comes after this
    // object is gone into nothing.
    return [self, window, screen](const QRectF &rect) {
        if (self)
            Q_EMIT self->snapRequested(window, rect, screen);
    };
}

void ShellOverlays::showSnapPalette()
{
    if (m_snapPalette.isOpen()) {
        Log::app().info(QStringLiteral("Snap palette closed by its hot key"));
        m_snapPalette.close();
        return;
    }
    // Taken before the palette shows: while it has the keyboard no window is active.
    const std::optional<Target> t = target("Snap palette: no focused window to arrange", true);
    if (!t)
        return;
    const bool motion = m_preferences.animateSnaps() && !m_reducedMotion.isReduced();
    m_snapPalette.show(t->layout, accent(), motion, snapper(t->window, t->screen), t->window);
}

void ShellOverlays::closeSnapPalette()
{
    m_snapPalette.close();
}

void ShellOverlays::showSnapGrid(const QRect &trayIcon)
{
    // Closed before the target is read, so a request that finds no window still takes the old grid
    // away.
    if (m_snapGridPopover)
        m_snapGridPopover->close();
    const std::optional<Target> t = target("Snap grid: no focused window to arrange", false);
    if (!t)
        return;
    auto snap = snapper(t->window, t->screen);
    // The view's callback must close a popover that can be built only around the finished view.
    // The shared holder breaks the circle: it is null while the view is made and filled once the
    // popover exists.
    auto holder = std::make_shared<QPointer<SnapGridPopover>>();
    auto *view = new SnapGridView(t->layout ? std::optional<QString>(t->layout->name) : std::nullopt,
        t->layout ? t->layout->zones : QList<Zone>(), accent(), false, [snap, holder](const QRectF &rect) {
            snap(rect);
            if (*holder)
                (*holder)->close();
        });
    m_snapGridPopover = new SnapGridPopover(view);
    *holder = m_snapGridPopover;
    m_snapGridPopover->popUp(trayIcon, QCursor::pos());
}
