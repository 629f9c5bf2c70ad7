#pragma once

#include "Overlay/ZoneOverlayContent.h"

#include <QPalette>
#include <QRectF>

#include <chrono>
#include <optional>

// One display's zone overlay panel as the controller drives it: a click-through floating panel
// covering the display's frame. The widget is ZoneOverlayPanel; tests use a recording fake.
class ZoneOverlaySurface
{
public:
    virtual ~ZoneOverlaySurface() = default;

    // Window space (top-left origin, y down); does not repaint.
    virtual void setFrame(const QRectF &frame) = 0;
    virtual void setContent(const ZoneOverlayContent &content) = 0;
    // Shown, also while fading out.
    virtual bool isVisible() const = 0;
    virtual bool isFadingOut() const = 0;
    // Orders the panel front from fully transparent and fades it in.
    virtual void fadeIn(std::chrono::milliseconds duration) = 0;
    // Stops a fade-out under way and shows the panel at full opacity.
    virtual void restoreFullAlpha() = 0;
    // Fades the panel out and orders it out at the end.
    virtual void fadeOut(std::chrono::milliseconds duration) = 0;
    // Makes and paints the native window while hidden, so that the first show is quick.
    virtual void prepare() = 0;
    // Draws the content set last, while hidden, into pictures and window pixels the next show
    // then only puts on screen. What it draws stays for the shows that follow.
    virtual void drawAhead() = 0;
    // As drawAhead(), and each zone also as the one under the pointer: whichever zone the next
    // show finds there, it then draws nothing new. One piece a call (a zone's looks, or the
    // window's pixels), so that whoever calls it can let the main loop run in between; answers
    // whether pieces are left.
    virtual bool drawAheadForAnyZone() = 0;
    // None follows the application's appearance.
    virtual void setAppearance(const std::optional<QPalette> &palette) = 0;
};
