#pragma once

#include "Display/Screen.h"
#include "Models/Layout.h"

#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>

// The geometry the zone overlay draws and hit-tests with. Points and visible frames are in
// screen space (bottom-left origin, y up); zone rectangles are fractions of the visible frame
// with a top-left origin; tile rectangles are in the panel's own coordinates (top-left, y down).
namespace ZoneOverlayGeometry {

// The zone of `layout` under `point`, or none. Containment is half-open on both levels (the
// visible frame, then each zone): minimum edges inside, maximum edges outside; the first zone in
// stored order wins where zones overlap.
std::optional<QUuid> hitZone(const QPointF &point, const QRectF &visibleFrame, const Layout &layout);

// The smallest fraction rectangle enclosing the zones of `zones` whose ids are in `selected`;
// ids of no zone here are ignored; none when no zone is left.
std::optional<QRectF> unionRect(const QList<Zone> &zones, const QSet<QUuid> &selected);

// The screen's visible frame in the coordinates of a panel covering the screen's frame.
QRectF visibleFrameInPanel(const Screen &screen);

// A zone's tile in panel coordinates: the zone scaled into `visibleFrameInPanel`, then inset by
// at least 6 at the display's edges (the screen margin when larger) and by half of at least 12
// between zones (the zone gap when larger); never thinner than 1.
QRectF tileRect(const QRectF &zoneRect, const QRectF &visibleFrameInPanel, double zoneGap, double screenMargin);

} // namespace ZoneOverlayGeometry
