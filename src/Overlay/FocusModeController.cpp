#include "Overlay/FocusModeController.h"

#include "Display/DisplayManager.h"
#include "Display/ScreenSpace.h"
#include "Logging/Log.h"
#include "Platform/FloatingPanels.h"
#include "Platform/ReducedMotion.h"
#include "Settings/Preferences.h"
#include "Window/AXWindow.h"

#include <algorithm>

FocusModeController::FocusModeController(Preferences &preferences, const ReducedMotion &reducedMotion,
    DisplayManager &displayManager, WindowSystem &windows, DesktopSystem &desktops, Scheduler &scheduler,
    FloatingPanels &panels, SurfaceFactory makeSurface, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_reducedMotion(reducedMotion)
    , m_displayManager(displayManager)
    , m_windows(windows)
    , m_desktops(desktops)
    , m_scheduler(scheduler)
    , m_panels(panels)
    , m_makeSurface(std::move(makeSurface))
{ }

FocusModeController::~FocusModeController()
{
    stopObserving();
}

void FocusModeController::start()
{
    if (!m_panels.isCompositorRunning())
        Log::app().notice(QStringLiteral("Focus dimming needs a compositing manager"));
    rebuildPanels();
    observe();
    refresh();
}

void FocusModeController::observe()
{
    stopObserving();
    // Each of these may move the cut-out; refreshing on a report that changed nothing costs one
    // read of the focused window.
    WindowSystem &windows = m_windows;
    const auto refreshNow = [this] { refresh(); };
    m_connections << connect(&windows, &WindowSystem::activeWindowChanged, this, refreshNow)
                  << connect(&windows, &WindowSystem::windowFrameChanged, this, &FocusModeController::frameChanged)
                  << connect(&windows, &WindowSystem::windowPropertiesChanged, this, refreshNow)
                  << connect(&windows, &WindowSystem::stackingOrderChanged, this, refreshNow)
                  << connect(&windows, &WindowSystem::managedWindowsChanged, this,
                         [this] {
                             updateDimAreas();
                             refresh();
                         })
                  << connect(&m_desktops, &DesktopSystem::desktopsChanged, this, refreshNow);
    const auto rebuild = [this] {
        rebuildPanels();
        refresh();
    };
    m_connections << connect(&m_displayManager, &DisplayManager::screensChanged, this, rebuild)
                  << connect(&m_panels, &FloatingPanels::compositorChanged, this, rebuild);
    m_pollTimer = m_scheduler.every(pollInterval, refreshNow);
}

void FocusModeController::stopObserving()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_pollTimer) {
        m_scheduler.cancel(*m_pollTimer);
        m_pollTimer.reset();
    }
}

void FocusModeController::stop()
{
    stopObserving();
    for (std::unique_ptr<FocusDimSurface> &surface : m_surfaces)
        surface.release()->retire(fadeOutDuration);
    m_surfaces.clear();
    m_panelFrames.clear();
    m_dimAreas.clear();
    m_screenAreas.clear();
    m_lastWindowID.reset();
    m_lastHoleAX.reset();
}

void FocusModeController::rebuildPanels()
{
    // The old panels go at once, without a fade.
    m_surfaces.clear();
    m_panelFrames.clear();
    m_dimAreas.clear();
    m_screenAreas.clear();
    m_lastHoleAX.reset();
    // Without a compositor a translucent panel paints opaque black: no dimming at all is better.
    if (!m_panels.isCompositorRunning() || !m_makeSurface)
        return;
    const double opacity = m_preferences.focusDimOpacity();
    const QList<QRegion> areas = desktopAreas();
    m_screenAreas = areas;
    for (qsizetype i = 0; i < areas.size(); ++i) {
        // A display that shows only what displays before it show (a mirror) has nothing to dim.
        if (areas[i].isEmpty())
            continue;
        const QRectF frameAX = ScreenSpace::cocoaRect(m_displayManager.displaySystem(), m_displayManager.screens().at(i).frame);
        std::unique_ptr<FocusDimSurface> surface = m_makeSurface(frameAX, opacity);
        if (!surface)
            continue;
        surface->setDimArea(areas[i].translated(-frameAX.topLeft().toPoint()));
        m_surfaces.push_back(std::move(surface));
        m_panelFrames << frameAX;
        m_dimAreas << areas[i];
    }
}

QList<QRegion> FocusModeController::desktopAreas() const
{
    // The desktop's docks and panels are part of the desktop around the work, not of it, and stay
    // as bright as ever: dock windows where they are, and where a display keeps a band for the
    // desktop with no dock window in it, a panel the window manager draws itself, known only by
    // the space it keeps.
    QList<QRect> docks;
    for (const WindowInfo &info :
        m_windows.windowInfos(m_windows.managedWindows(), WindowInfo::Frame | WindowInfo::State | WindowInfo::Type)) {
        if (info.type == WindowType::Dock && info.viewable && !info.minimized)
            docks << info.frame.toAlignedRect();
    }
    QList<QRegion> areas;
    QRegion shownBefore;
    for (const Screen &screen : m_displayManager.screens()) {
        const QRect frame = ScreenSpace::cocoaRect(m_displayManager.displaySystem(), screen.frame).toAlignedRect();
        const QRect visible = ScreenSpace::cocoaRect(m_displayManager.displaySystem(), screen.visibleFrame).toAlignedRect() & frame;
        QRegion kept;
        for (const QRect &band : QRegion(frame) - QRegion(visible)) {
            const bool hasDock
                = std::any_of(docks.cbegin(), docks.cend(), [&](const QRect &dock) { return dock.intersects(band); });
            if (!hasDock)
                kept += band;
        }
        for (const QRect &dock : std::as_const(docks))
            kept += dock & frame;
        areas << (QRegion(frame) - shownBefore - kept);
        shownBefore += frame;
    }
    return areas;
}

void FocusModeController::updateDimAreas()
{
    // Docks come and go far more rarely than windows: panels made afresh for them.
    if (!m_surfaces.empty() && desktopAreas() != m_screenAreas)
        rebuildPanels();
}

void FocusModeController::setDimOpacity(double opacity)
{
    for (const std::unique_ptr<FocusDimSurface> &surface : m_surfaces)
        surface->setDimOpacity(opacity);
}

void FocusModeController::refresh()
{
    if (!isOn)
        return;
    cutOut(AXWindow::focusedWindow(m_windows, m_desktops));
}

void FocusModeController::frameChanged(WindowRef window)
{
    // Which window has the focus never depends on where windows are, and every report that may
    // change it refreshes in full. So only the focused window's own frame counts, and asking the
    // server for no more than that frame keeps the cut-out close behind a window being dragged.
    if (!isOn || window.id != m_lastWindowID)
        return;
    cutOut(window);
}

void FocusModeController::cutOut(const std::optional<WindowRef> &window)
{
    std::optional<QRectF> hole;
    std::optional<std::uint32_t> windowID;
    if (window) {
        const std::optional<WindowInfo> info
            = m_windows.windowInfo(*window, WindowInfo::Frame | WindowInfo::State);
        if (info) {
            windowID = info->window.id;
            if (!info->minimized && info->frame.width() > 1 && info->frame.height() > 1)
                hole = info->frame;
        }
    }

    // The window is noted even when the cut-out stays: the focus may pass between two windows
    // on the same spot, and the next move of the new one must not glide.
    const bool otherWindow = windowID != m_lastWindowID;
    m_lastWindowID = windowID;
    if (hole == m_lastHoleAX)
        return;

    // Only the focus passing from one window to another glides; a window that moves or resizes,
    // or a cut-out that goes, follows at once.
    const bool motion = m_preferences.animateSnaps() && !m_reducedMotion.isReduced();
    const bool animated = motion && otherWindow && m_lastHoleAX && hole;
    m_lastHoleAX = hole;
    if (animated)
        Log::app().debug(QStringLiteral("Focus cut-out glides to the newly focused window"));

    for (std::size_t i = 0; i < m_surfaces.size(); ++i) {
        std::optional<QRectF> local;
        if (hole)
            local = hole->translated(-m_panelFrames.at(qsizetype(i)).topLeft());
        m_surfaces[i]->setHole(local, animated);
    }
}
