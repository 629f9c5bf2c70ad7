#pragma once

#include "Models/Zone.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QUuid>

#include <optional>

// What one zone overlay panel draws: the controller builds it afresh on every redraw, the panel's
// view paints it.
struct ZoneOverlayContent
{
    QList<Zone> zones; // in layout order; a zone's number is its index plus one
    std::optional<QUuid> hoveredZoneID;
    QSet<QUuid> selectedZoneIDs;
    QRectF visibleFrameInPanel; // panel coordinates: top-left origin, y down
    bool showNumbers = true;
    double opacity = 1.0;
    double zoneGap = 0;
    double screenMargin = 0;
    // The user's custom accent; none draws in the appearance's own accent.
    std::optional<QColor> accent;
    bool motion = false;
    // Changes each time the panel is shown from hidden; the view plays its entrance then.
    int entranceID = 0;

    friend bool operator==(const ZoneOverlayContent &, const ZoneOverlayContent &) = default;
};
