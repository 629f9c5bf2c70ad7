#pragma once

#include "Models/Zone.h"

#include <QList>
#include <QString>
#include <QUuid>

// The seams of a layout: straight edges shared by adjacent zones (a vertical line where zones on
// the left end and zones on the right begin, or a horizontal line where zones above end and zones
// below begin), and the zone list that results from moving one seam, so that every zone on both
// sides grows or shrinks with it. Stateless; every value is a fraction of the display's visible
// frame, origin top-left.
//
//     for (const ZoneSeams::Seam &seam : ZoneSeams::verticalSeams(layout.zones))
//         ...                                            // a handle at x = seam.coord
//     live.zones = ZoneSeams::zones(layout.zones, seam, proposedX); // clamped
//
// Tolerances: zone edges strictly between 0.004 and 0.996 can form seams (edges at the display
// border never do); edges within 0.004 of a seam's coordinate (inclusive) belong to it; the two
// sides must face each other along more than 0.004; no zone beside a moving seam gets narrower or
// shorter than 0.05. Fractions are compared with a margin of 1e-9, so values written in decimal
// that sit exactly on a threshold (0.5 and 0.504) fall on the side the threshold names rather than
// on the side their binary rounding would pick.
namespace ZoneSeams {

enum class Axis {
    vertical, // a vertical line; its coordinate is an x value
    horizontal, // a horizontal line; its coordinate is a y value
};

struct Seam
{
    // "v" or "h", "|", the before zones' ids (upper case, sorted, joined by ","), "|", the after
    // zones' ids likewise: the same seam of the same zones has the same id across calls.
    QString id;
    Axis axis = Axis::vertical;
    double coord = 0;
    QList<QUuid> beforeZoneIDs; // zones ending at the seam (left of it, above it), in zone order
    QList<QUuid> afterZoneIDs; // zones beginning at it (right of it, below it), in zone order
    // The stretch of the seam along the other axis: where both sides face each other.
    double extentStart = 0;
    double extentEnd = 0;

    friend bool operator==(const Seam &, const Seam &) = default;
};

inline constexpr double edgeWindowLow = 0.004;
inline constexpr double edgeWindowHigh = 0.996;
inline constexpr double mergeTolerance = 0.004;
inline constexpr double minimumOverlap = 0.004;
inline constexpr double minimumZoneSize = 0.05;

// The seams of one axis, by coordinate ascending.
QList<Seam> verticalSeams(const QList<Zone> &in);
QList<Seam> horizontalSeams(const QList<Zone> &in);

// The coordinate the seam may take for a proposed one: limited so that no zone on either side
// (as they are in `in`; ids that are gone are ignored) becomes smaller than 0.05, a side without
// zones limiting it to 0.05 from that display border. A seam that cannot move at all keeps its
// coordinate.
double clampedCoord(double proposed, const Seam &movingSeam, const QList<Zone> &in);

// `zones` with the seam moved to the clamped coordinate: before zones keep their start and end at
// it, after zones start at it and keep their end; every other zone, and every id and name, stays.
// A zone listed on both sides counts as a before zone. The seams of the result are to be found
// again (the moved one keeps its id while its zone sets stay the same).
QList<Zone> zones(const QList<Zone> &zones, const Seam &movingSeam, double to);

} // namespace ZoneSeams
