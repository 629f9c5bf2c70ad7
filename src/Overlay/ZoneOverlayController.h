#pragma once

#include "Display/Screen.h"
#include "Models/Layout.h"
#include "Overlay/ZoneOverlaySurface.h"
#include "Platform/Scheduler.h"

#include <QObject>
#include <QPalette>
#include <QPointF>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class DisplayManager;
class LayoutStore;
class Preferences;
class ReducedMotion;

// The zones of a display's layout drawn over that display while the user snaps a window, and the
// questions snapping asks of them: the zone under the pointer, the zones collected for a span,
// and the rectangle they cover together. One click-through panel per display, made on first use
// and kept for the life of the program. The drag monitor, the hold-to-preview monitor and the
// main window's layout preview drive it; the application passes it the appearance.
//
// Points are in screen space (bottom-left origin, y up); zone rectangles are fractions of a
// display's visible frame with a top-left origin.
class ZoneOverlayController : public QObject
{
    Q_OBJECT

public:
    // Makes the panel of a display, the first time that display's overlay is shown.
    using SurfaceFactory = std::function<std::unique_ptr<ZoneOverlaySurface>(const Screen &screen)>;

    // With `reducedMotion` the tiles show at once.
    ZoneOverlayController(LayoutStore &layoutStore, DisplayManager &displayManager, const Preferences &preferences,
        const ReducedMotion &reducedMotion, Scheduler &scheduler, SurfaceFactory makeSurface,
        QObject *parent = nullptr);
    ~ZoneOverlayController() override;

    // Shows the effective layout of the display under `point` with the zone under it highlighted.
    void show(const QPointF &point);
    // Follows the pointer during a snap. True when the pointer left the active display (the
    // overlay then moved to the display now under it, or hid).
    bool updateHover(const QPointF &point);
    // The zone under `point` in the effective layout of the display under it, with that display.
    std::optional<std::pair<Zone, Screen>> zoneAtCursor(const QPointF &point) const;
    std::optional<QUuid> zoneIDAtCursor(const QPointF &point) const;
    // The fraction rectangle enclosing the selected zones of the display under `point`.
    std::optional<std::pair<QRectF, Screen>> unionRectForSelection(const QPointF &point) const;
    // Shows one highlighted rectangle (fractions of the visible frame) on `screen`: an edge-snap
    // target.
    void showFractionHint(const QRectF &rect, const Screen &screen);
    // Shows `layout` on `screen` and hides it when `duration` seconds have passed.
    void previewLayout(const Layout &layout, const Screen &screen, double duration);
    // Fades out every visible panel and forgets the active display, layout, hover and selection.
    void hide();
    // Redraws the active display's panel; the drag monitor calls it after changing the selection.
    void refreshActivePanel();
    // None follows the application's appearance. Also reaches panels made later.
    void applyAppearance(const std::optional<QPalette> &appearance);

    // Makes the panels of every display now and paints them once, so that the first show does
    // not wait for a window to be made.
    void preparePanels();
    // Draws each hidden panel with its display's layout, every zone in the looks a show may give
    // it, so that the first show after a start costs no more than a later one. For an idle
    // moment: it takes a while, the first time, so it goes one piece a turn of the main loop.
    void drawPanelsAhead();
    // Draws, while the panel is hidden, what show(point) will draw, so that the show that follows
    // waits for nothing: the hold-to-preview monitor spends its delay on it. Nothing is shown and
    // nothing of the controller's state changes.
    void prepareShow(const QPointF &point);

    // The zones collected for a multi-zone snap; the drag monitor reads and writes them.
    QSet<QUuid> selectedZoneIDs;

    // For observers and tests.
    const std::optional<Screen> &activeScreen() const { return m_activeScreen; }
    const std::optional<Layout> &activeLayout() const { return m_activeLayout; }
    const std::optional<QUuid> &hoveredZoneID() const { return m_hoveredZoneID; }
    int entranceID() const { return m_entranceID; }
    bool isPreviewHidePending() const { return m_previewHide != 0; }

private:
    struct Lookup
    {
        Screen screen;
        QString uuid;
        Layout layout;
    };
    std::optional<Lookup> lookUp(const QPointF &point) const;
    ZoneOverlaySurface &panel(const Screen &screen, const QString &uuid);
    void update(ZoneOverlaySurface &panel, const Screen &screen, const Layout &layout);
    ZoneOverlayContent content(const Screen &screen, const Layout &layout, const std::optional<QUuid> &hovered,
        const QSet<QUuid> &selected) const;
    // Shows the panel with the active state: an entrance from hidden, a plain redraw otherwise.
    void present(const Screen &screen, const QString &uuid);
    void cancelPreviewHide();
    void drawNextPieceAhead();

    LayoutStore &m_layoutStore;
    DisplayManager &m_displayManager;
    const Preferences &m_preferences;
    const ReducedMotion &m_reducedMotion;
    Scheduler &m_scheduler;
    SurfaceFactory m_makeSurface;

    // By display UUID; never removed.
    std::map<QString, std::unique_ptr<ZoneOverlaySurface>> m_panels;
    std::optional<QPalette> m_pendingAppearance;
    std::optional<Screen> m_activeScreen;
    std::optional<Layout> m_activeLayout;
    std::optional<QUuid> m_hoveredZoneID;
    Scheduler::TimerId m_previewHide = 0;
    // The displays whose panels drawPanelsAhead() is still drawing, and its next turn.
    QStringList m_drawnAhead;
    Scheduler::TimerId m_drawingAhead = 0;
    int m_entranceID = 0;
};
