#pragma once

#include <QRectF>

#include <chrono>
#include <optional>

// One display's focus-mode dimming as the focus mode controller drives it: black at an opacity
// over the whole display, less a rounded cut-out. The shell makes it a click-through panel.
class FocusDimSurface
{
public:
    virtual ~FocusDimSurface() = default;

    // The cut-out in the surface's own coordinates (its top-left corner is 0,0); none dims the
    // whole display. Animated, the cut-out glides from where it is drawn now.
    virtual void setHole(const std::optional<QRectF> &hole, bool animated) = 0;
    virtual void setDimOpacity(double opacity) = 0;
    // Fades out over `duration`, then deletes itself. The caller gives up its ownership.
    virtual void retire(std::chrono::milliseconds duration) = 0;
};
