#pragma once

#include "App/ShellInterfaces.h"
#include "Drag/DragOverlay.h"

// Stand-in for focus mode and the snap palette until they exist: focus mode stays off and the
// palette never opens.
class InterimOverlays final : public OverlayControls
{
public:
    bool isFocusModeOn() const override { return false; }
    void toggleFocusMode() override { }
    void showSnapPalette() override { }
    void closeSnapPalette() override { }
};

// Stand-in for the zone overlay until it exists: it shows nothing and finds no zone, so drags
// snap only to screen edges.
class InterimZoneOverlay final : public DragOverlay
{
public:
    void show(const QPointF &) override { }
    bool updateHover(const QPointF &) override { return false; }
    std::optional<std::pair<Zone, Screen>> zoneAtCursor(const QPointF &) override { return std::nullopt; }
    std::optional<QUuid> zoneIDAtCursor(const QPointF &) override { return std::nullopt; }
    std::optional<std::pair<QRectF, Screen>> unionRectForSelection(const QPointF &) override { return std::nullopt; }
    void showFractionHint(const QRectF &, const Screen &) override { }
    void hide() override { m_selection.clear(); }
    void refreshActivePanel() override { }
    QSet<QUuid> &selectedZoneIDs() override { return m_selection; }

private:
    QSet<QUuid> m_selection;
};
