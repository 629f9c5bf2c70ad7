#pragma once

#include "Display/Screen.h"
#include "Models/Zone.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>
#include <utility>

// The zone overlay as the drag monitor drives it: what it shows during a snap, the questions it
// answers and the span selection it holds. Points are in screen space (bottom-left origin, y up);
// rectangles are fractions of a display's visible frame. The zone overlay controller implements
// it; tests use a recording fake.
class DragOverlay
{
public:
    virtual ~DragOverlay() = default;

    // Shows the zones of the display under the point, the zone under it highlighted.
    virtual void show(const QPointF &at) = 0;
    // Follows the pointer; true when it left the active display.
    virtual bool updateHover(const QPointF &at) = 0;
    virtual std::optional<std::pair<Zone, Screen>> zoneAtCursor(const QPointF &at) = 0;
    virtual std::optional<QUuid> zoneIDAtCursor(const QPointF &at) = 0;
    // The smallest fraction rectangle enclosing the selected zones of the display under the point.
    virtual std::optional<std::pair<QRectF, Screen>> unionRectForSelection(const QPointF &at) = 0;
    // Shows one rectangle highlighted on that display.
    virtual void showFractionHint(const QRectF &rect, const Screen &on) = 0;
    // Hides every panel and forgets the display, layout, hover and selection.
    virtual void hide() = 0;
    // Redraws the active display after a change of the selection.
    virtual void refreshActivePanel() = 0;
    // The zones collected for a span; the drag monitor empties it and adds to it.
    virtual QSet<QUuid> &selectedZoneIDs() = 0;
};
