#pragma once

#include "Hotkeys/HotkeyAction.h"
#include "Models/Zone.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>

// Growing a block of zones by one zone in a direction. Everything is in zone fractions (top-left
// origin, y down: "up" is a smaller y).
namespace ZoneNavigation {

// Tolerance of every edge and centre comparison.
inline constexpr double tolerance = 0.001;

// The zone to grow `base` into: the nearest zone wholly beyond the base's edge that overlaps it
// across the direction; failing that, the zone whose centre lies nearest beyond the base's
// centre. Zones in `excluding` are skipped; ties go to the earlier zone.
std::optional<Zone> expansionNeighbor(
    const QRectF &of, const QList<Zone> &in, Direction direction, const QSet<QUuid> &excluding);

// `base` extended along the direction to the neighbour's far edge; the other axis is the base's.
QRectF expandedRect(const QRectF &base, const QRectF &neighbor, Direction direction);

} // namespace ZoneNavigation
