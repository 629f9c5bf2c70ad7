#pragma once

#include <QRectF>
#include <QRegion>

#include <chrono>
#include <optional>

// One display's focus-mode dimming as the focus mode controller drives it: black at an opacity
// over its dimmed area (the whole display unless told otherwise), less a rounded cut-out. The
// shell makes it a click-through panel.
class FocusDimSurface
{
public:
    virtual ~FocusDimSurface() = default;

    // The cut-out in the surface's own coordinates (its top-left corner is 0,0); none dims the
    // whole display. Animated, the cut-out glides from where it is drawn now.
    virtual void setHole(const std::optional<QRectF> &hole, bool animated) = 0;
    virtual void setDimOpacity(double opacity) = 0;
    // What of the surface is dimmed, in its own coordinates; the rest is left as it is.
    virtual void setDimArea(const QRegion &area) = 0;
    // Fades out over `duration`, then deletes itself. The caller gives up its ownership.
    virtual void retire(std::chrono::milliseconds duration) = 0;
};
