/*
 * Compares and joins two frames by plain arithmetic, keeping no state.
 */
#include "Overlay/SnapGhostGeometry.h"

#include <cmath>

bool SnapGhostGeometry::isWorthAGhost(const QRectF &from, const QRectF &to)
{
    // A shift of exactly 4 does not count; 4.5 in a single value does.
    return std::abs(to.x() - from.x()) > threshold || std::abs(to.y() - from.y()) > threshold
        || std::abs(to.width() - from.width()) > threshold || std::abs(to.height() - from.height()) > threshold;
}

QRectF SnapGhostGeometry::panelFrame(const QRectF &from, const QRectF &to)
{
    // Frames spanning 0 to 100 and 200 to 300 across give a panel from -12 to 312.
    return from.united(to).adjusted(-margin, -margin, margin, margin);
}
