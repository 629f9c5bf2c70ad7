#pragma once

#include "Display/Screen.h"
#include "Models/Zone.h"
#include "Overlay/SeamHandle.h"
#include "Platform/DesktopSystem.h"
#include "Platform/DisplaySystem.h"
#include "Platform/Scheduler.h"
#include "Platform/WindowRef.h"
#include "Platform/WindowSystem.h"
#include "Window/WindowOccupancy.h"
#include "Window/ZoneSeams.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRectF>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class DisplayManager;
class LayoutStore;
class Preferences;

// Live seam handles: a grab handle over every seam of a display's layout that has a snapped
// window on both sides. Dragging one moves the seam: the display's layout is replaced by a
// resized copy held as its live layout (never saved), the snapped windows follow while the mouse
// moves and are placed with a verifying move at the release.
//
// Handles are rebuilt at start, every 0.75 s, 0.15 s after a burst of window events (the active
// window, the managed windows or a window's state changed), 0.16 s after a drag ends and when
// asked. A rebuild that finds the same seams keeps their handles and only moves or recolours
// them. Nothing is rebuilt while a seam is being dragged.
//
// What a rebuild reads (windows, screens, layouts, preferences) announces its changes, so a
// rebuild after none of them reads nothing and keeps everything.
class ZoneResizeController : public QObject
{
    Q_OBJECT

public:
    static constexpr double grabThickness = 14;
    static constexpr double extentInset = 6;
    static constexpr Scheduler::Duration applyInterval{33};
    static constexpr Scheduler::Duration refreshInterval{750};
    static constexpr Scheduler::Duration debounceDelay{150};
    static constexpr Scheduler::Duration settleDelay{160};
    // How far a window may be off its zone frame and still count as snapped into it (px).
    static constexpr double snapPositionTolerance = 12;
    static constexpr double snapSizeTolerance = 28;
    // How far past a seam a window must reach on both sides to cover it (fractions).
    static constexpr double straddleReach = 0.08;

    // The desktop's windows, desktops and displays are followed for the controller's life; they
    // and the scheduler must outlive it.
    ZoneResizeController(LayoutStore &layoutStore, DisplayManager &displayManager, Preferences &preferences,
        SeamHandleFactory &handles, WindowSystem &windows, DesktopSystem &desktops, DisplaySystem &displays,
        Scheduler &scheduler, QObject *parent = nullptr);
    ~ZoneResizeController() override;

    // Starting a running controller does nothing, so observers and the timer exist once.
    void start();
    // Removes every handle and drops a drag under way without placing its windows. Live
    // layouts stay.
    void stop();
    void refresh();

    bool isEnabled() const { return m_enabled; }
    bool isDragging() const { return m_drag.has_value(); }
    // The handles on screen, in the order the seams were found.
    const std::vector<std::unique_ptr<SeamHandle>> &panels() const { return m_panels; }

    // The handle's frame for a seam at `coord` on a visible frame (screen space), in screen
    // space: grabThickness across the seam, shortened by extentInset at each end, never shorter
    // than 1.
    static QRectF handleFrame(const ZoneSeams::Seam &seam, double coord, const QRectF &visibleFrame);

private:
    struct Occupant
    {
        WindowRef element;
        QUuid zoneID;
    };
    struct DragContext
    {
        Screen screen;
        QString uuid;
        QRectF visibleFrame; // screen space, at drag begin
        ZoneSeams::Seam seam;
        QList<Zone> baseZones;
        QUuid layoutID;
        QString layoutName;
        QList<Occupant> occupants;
        double gap = 0;
        double margin = 0;
    };
    struct HandlePlacement
    {
        ZoneSeams::Seam seam;
        Screen screen;
        QString uuid;
        QRect frame; // window space
    };

    void installObservers();
    void watchForChanges();
    bool unchangedSinceLastRefresh() const;
    void removeObservers();
    void tearDownPanels();
    void scheduleRefresh();
    void placeHandles(const QList<HandlePlacement> &placements, const SeamHandle::Look &look);
    void beginDrag(const ZoneSeams::Seam &seam, const Screen &on, const QString &uuid);
    void updateDrag();
    void endDrag();
    QList<Occupant> snappedOccupants(const QList<Zone> &in, const Screen &on,
        const QList<WindowOccupancy::OccupantWindow> &occ, double gap, double margin) const;
    static bool seamIsStraddled(const ZoneSeams::Seam &seam, const QList<WindowOccupancy::OccupantWindow> &by);
    double clampedCoord(const QPointF &forMouse, const DragContext &ctx) const;
    void storeLiveLayout(const QList<Zone> &zones, const DragContext &ctx);
    void applyOccupants(const QList<Zone> &zones, const DragContext &ctx, bool verifying);

    LayoutStore &m_layoutStore;
    DisplayManager &m_displayManager;
    Preferences &m_preferences;
    SeamHandleFactory &m_handles;
    WindowSystem &m_windows;
    DesktopSystem &m_desktops;
    DisplaySystem &m_displays;
    Scheduler &m_scheduler;

    bool m_enabled = false;
    std::vector<std::unique_ptr<SeamHandle>> m_panels;
    std::optional<Scheduler::TimerId> m_refreshTimer;
    QList<QMetaObject::Connection> m_workspaceObservers;
    std::optional<Scheduler::TimerId> m_pendingRefresh;
    std::optional<DragContext> m_drag;
    SeamHandle *m_activePanel = nullptr;
    // None: the distant past, so the first movement of a drag writes the windows at once.
    std::optional<Scheduler::Duration> m_lastApply;
    // Whether anything a refresh reads announced a change since the last one, and the look the
    // last one gave the handles.
    bool m_changed = true;
    SeamHandle::Look m_lastLook;
};
