/*
 * Finds the lines where neighbouring zones meet and builds the new zone list when one of them is
 * dragged. Both finders run one search on begin, end and cross-axis span instead of x and y, so
 * the same code serves both axes. The search gathers the zone edges, reduces them to cluster
 * coordinates and makes a seam where zones end and begin at one coordinate and face each other. A
 * move first limits the target, then picks the zones to resize by the ids stored in the seam.
 */
#include "Window/ZoneSeams.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace ZoneSeams {
namespace {

// See the header: thresholds hold for the decimal values people write, not for their binary
// rounding.
constexpr double slack = 1e-9;

// The slack makes the tolerance inclusive: 0.504 against 0.5 counts as within 0.004. The strict
// tests below shift their limits the other way, so a value right on such a limit is out.
bool within(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance + slack;
}

// The edges of a zone on one axis, and its span on the other.
struct Edges
{
    double begin; // minimum x (vertical seams) or minimum y (horizontal seams)
    double end;
    double perpStart;
    double perpEnd;
};

Edges edges(const Zone &zone, Axis axis)
{
    // A negative width or height would swap begin and end, and the code below relies on begin
    // coming first.
    const QRectF r = zone.rect.normalized();
    if (axis == Axis::vertical)
        return {r.left(), r.right(), r.top(), r.bottom()};
    return {r.top(), r.bottom(), r.left(), r.right()};
}

// Cluster coordinates: each cluster is named by its first, smallest value, and later values join
// it while they are within the merge tolerance of that value (not of their neighbour).
QList<double> clusters(QList<double> candidates)
{
    QList<double> kept;
    for (double v : std::as_const(candidates)) {
        if (v > edgeWindowLow + slack && v < edgeWindowHigh - slack)
            kept.append(v);
    }
    // Comparing with the last cluster alone works because the values ascend. 0.500, 0.503 and
    // 0.506 give two clusters: 0.503 joins 0.500, while 0.506 lies 0.006 from it and starts its
    // own.
    std::sort(kept.begin(), kept.end());
    QList<double> result;
    for (double v : std::as_const(kept)) {
        if (result.isEmpty() || !within(v, result.last(), mergeTolerance))
            result.append(v);
    }
    return result;
}

// The side must not be empty, as the range starts from its first zone. The result is the outer
// span, so a gap between two zones of one side counts as covered.
std::pair<double, double> perpRange(const QList<const Zone *> &side, Axis axis)
{
    double start = edges(*side.first(), axis).perpStart;
    double end = edges(*side.first(), axis).perpEnd;
    for (const Zone *zone : side) {
        const Edges e = edges(*zone, axis);
        start = std::min(start, e.perpStart);
        end = std::max(end, e.perpEnd);
    }
    return {start, end};
}

QString seamID(Axis axis, const QList<QUuid> &before, const QList<QUuid> &after)
{
    auto joined = [](const QList<QUuid> &ids) {
        QStringList texts;
        for (const QUuid &id : ids)
            texts.append(id.toString(QUuid::WithoutBraces).toUpper());
        texts.sort();
        return texts.join(QLatin1Char(','));
    };
    return QString(axis == Axis::vertical ? QStringLiteral("v") : QStringLiteral("h")) + QLatin1Char('|')
        + joined(before) + QLatin1Char('|') + joined(after);
}

QList<Seam> seams(const QList<Zone> &in, Axis axis)
{
    QList<double> candidates;
    for (const Zone &zone : in) {
        const Edges e = edges(zone, axis);
        candidates.append(e.end);
        candidates.append(e.begin);
    }
    QList<Seam> result;
    for (double c : clusters(candidates)) {
        QList<const Zone *> before;
        QList<const Zone *> after;
        for (const Zone &zone : in) {
            const Edges e = edges(zone, axis);
            if (within(e.end, c, mergeTolerance))
                before.append(&zone);
            if (within(e.begin, c, mergeTolerance))
                after.append(&zone);
        }
        if (before.isEmpty() || after.isEmpty())
            continue;
        const auto [beforeStart, beforeEnd] = perpRange(before, axis);
        const auto [afterStart, afterEnd] = perpRange(after, axis);
        // A left side spanning 0 to 0.5 and a right side spanning 0.3 to 1 share 0.3 to 0.5. Sides
        // that touch at a corner give length 0 and sides further apart a negative one; both are
        // dropped below.
        const double start = std::max(beforeStart, afterStart);
        const double end = std::min(beforeEnd, afterEnd);
        if (!(end - start > minimumOverlap + slack))
            continue;
        Seam seam;
        seam.axis = axis;
        seam.coord = c;
        for (const Zone *zone : std::as_const(before))
            seam.beforeZoneIDs.append(zone->id);
        for (const Zone *zone : std::as_const(after))
            seam.afterZoneIDs.append(zone->id);
        seam.extentStart = start;
        seam.extentEnd = end;
        seam.id = seamID(axis, seam.beforeZoneIDs, seam.afterZoneIDs);
        result.append(seam);
    }
    return result;
}

} // namespace

QList<Seam> verticalSeams(const QList<Zone> &in)
{
    return seams(in, Axis::vertical);
}

QList<Seam> horizontalSeams(const QList<Zone> &in)
{
    return seams(in, Axis::horizontal);
}

double clampedCoord(double proposed, const Seam &movingSeam, const QList<Zone> &in)
{
    std::optional<double> largestBeforeStart;
    std::optional<double> smallestAfterEnd;
    for (const Zone &zone : in) {
        const Edges e = edges(zone, movingSeam.axis);
        if (movingSeam.beforeZoneIDs.contains(zone.id))
            largestBeforeStart = std::max(largestBeforeStart.value_or(e.begin), e.begin);
        if (movingSeam.afterZoneIDs.contains(zone.id))
            smallestAfterEnd = std::min(smallestAfterEnd.value_or(e.end), e.end);
    }
    // Before zones starting at 0 and 0.2 and an after zone ending at 0.6 allow 0.25 to 0.55, so a
    // proposed 0.1 becomes 0.25.
    const double lower = largestBeforeStart ? *largestBeforeStart + minimumZoneSize : minimumZoneSize;
    const double upper = smallestAfterEnd ? *smallestAfterEnd - minimumZoneSize : 1 - minimumZoneSize;
    // std::clamp is undefined when the lower limit exceeds the upper, so this case has to return
    // first.
    if (!(upper >= lower))
        return movingSeam.coord;
    return std::clamp(proposed, lower, upper);
}

QList<Zone> zones(const QList<Zone> &zones, const Seam &movingSeam, double to)
{
    // Limited once, from the untouched list, so both sides get the same coordinate and stay
    // joined.
    const double c = clampedCoord(to, movingSeam, zones);
    const bool vertical = movingSeam.axis == Axis::vertical;
    QList<Zone> result;
    result.reserve(zones.size());
    for (const Zone &zone : zones) {
        Zone moved = zone;
        const Edges e = edges(zone, movingSeam.axis);
        QRectF &r = moved.rect;
        if (movingSeam.beforeZoneIDs.contains(zone.id)) {
            if (vertical) {
                // QRectF::setX moves the left edge and keeps the right one, which changes the
                // width, so the width has to be set last. The same holds for setY and setHeight.
                r.setX(e.begin);
                r.setWidth(c - e.begin);
            } else {
                r.setY(e.begin);
                r.setHeight(c - e.begin);
            }
        } else if (movingSeam.afterZoneIDs.contains(zone.id)) {
            if (vertical) {
                r.setX(c);
                r.setWidth(e.end - c);
            } else {
                r.setY(c);
                r.setHeight(e.end - c);
            }
        }
        result.append(moved);
    }
    return result;
}

} // namespace ZoneSeams
