/*
 * Picks the zone sharing the largest area with a rectangle; ties keep the earlier zone, and no
 * overlap at all gives nullopt.
 */
#include "Hotkeys/WindowActionsSupport.h"

namespace WindowActionsSupport {

std::optional<Zone> bestMatchingZone(const QRectF &rect, const QList<Zone> &zones)
{
    std::optional<Zone> best;
    double bestArea = 0;
    for (const Zone &zone : zones) {
        const double area = overlapArea(zone.rect, rect);
        if (area > bestArea) {
            best = zone;
            bestArea = area;
        }
    }
    return best;
}

} // namespace WindowActionsSupport
