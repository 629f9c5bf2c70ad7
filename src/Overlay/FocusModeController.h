#pragma once

#include "Overlay/FocusDimSurface.h"
#include "Platform/DesktopSystem.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowSystem.h"
#include "Platform/WindowRef.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRectF>
#include <QRegion>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DisplayManager;
class FloatingPanels;
class Preferences;
class ReducedMotion;

// Focus mode: the whole desktop dimmed (all but its docks and panels) except a rounded cut-out
// over the focused window, which follows that window as it moves, resizes or is minimised and
// glides to the next window when the focus changes. The owner flips `isOn` and calls start() or
// stop(). Each display's panel dims the part of the desktop that no display before it shows, so
// where displays overlap (mirrored or overlapping monitors) the desktop is dimmed once.
//
// While on, the cut-out is worked out again whenever the desktop reports something that may move
// it (the active window, a window's frame or state, the stacking order, the desktop), and every
// 0.5 s besides; a refresh that finds the same cut-out draws nothing. Translucent dimming needs a
// compositing manager: without one there are no panels (a dimming panel would paint the screen
// black), and they are built as soon as one appears.
class FocusModeController : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollInterval{500};
    static constexpr std::chrono::milliseconds fadeInDuration{250};
    static constexpr std::chrono::milliseconds fadeOutDuration{200};

    // Makes the dimming of one display, covering `frameAX` (window space), at `dimOpacity`,
    // fading in.
    using SurfaceFactory = std::function<std::unique_ptr<FocusDimSurface>(const QRectF &frameAX, double dimOpacity)>;

    // The window system and the desktops are followed while on; like the scheduler and the
    // panels, they must outlive the controller.
    // With `reducedMotion` the hole jumps instead of gliding.
    FocusModeController(Preferences &preferences, const ReducedMotion &reducedMotion, DisplayManager &displayManager,
        WindowSystem &windows, DesktopSystem &desktops, Scheduler &scheduler, FloatingPanels &panels,
        SurfaceFactory makeSurface, QObject *parent = nullptr);
    ~FocusModeController() override;

    // Set by the owner; start() and stop() neither read nor change it.
    bool isOn = false;

    void start();
    void stop();
    void refresh();
    void rebuildPanels();
    // Recolours every dimming panel.
    void setDimOpacity(double opacity);

    // What the panels show now, for inspection: their frames (window space), what each dims
    // (window space) and the cut-out last made (window space).
    const QList<QRectF> &panelFrames() const { return m_panelFrames; }
    const QList<QRegion> &dimAreas() const { return m_dimAreas; }
    const std::optional<QRectF> &lastHoleAX() const { return m_lastHoleAX; }

private:
    void observe();
    void stopObserving();
    void frameChanged(WindowRef window);
    // Cuts out the frame of `window` (the focused window), or dims everything without one.
    void cutOut(const std::optional<WindowRef> &window);
    // What each display of the display manager's list dims now (window space): its frame less
    // the docks on it and less what a display before it dims.
    QList<QRegion> desktopAreas() const;
    // Follows docks that come, go or move.
    void updateDimAreas();

    Preferences &m_preferences;
    const ReducedMotion &m_reducedMotion;
    DisplayManager &m_displayManager;
    WindowSystem &m_windows;
    DesktopSystem &m_desktops;
    Scheduler &m_scheduler;
    FloatingPanels &m_panels;
    SurfaceFactory m_makeSurface;

    std::vector<std::unique_ptr<FocusDimSurface>> m_surfaces;
    QList<QRectF> m_panelFrames;
    QList<QRegion> m_dimAreas;
    // What each display dimmed when the panels were made, empty ones included.
    QList<QRegion> m_screenAreas;
    QList<QMetaObject::Connection> m_connections;
    std::optional<Scheduler::TimerId> m_pollTimer;
    // The window the cut-out was last worked out for: the focused one.
    std::optional<std::uint32_t> m_lastWindowID;
    std::optional<QRectF> m_lastHoleAX;
};
