#pragma once

#include <QMarginsF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <vector>

// Between a client window's geometry and the outer frame the rest of the program speaks of: the
// window manager's decorations (_NET_FRAME_EXTENTS) and the X border lie around the client.
namespace X11Frames {

// Left, right, top, bottom as _NET_FRAME_EXTENTS lists them; none with fewer than four values.
// Any client may write the property: decorations as wide or as tall as the screen (`screen`), or
// more, leave no room for a window on it and cannot be real. They count as none too, and
// `implausible` (when given) is set.
QMarginsF extentsFromProperty(
    const std::vector<std::uint32_t> &values, const QSizeF &screen, bool *implausible = nullptr);

// The decoration a window manager that publishes no extents draws around a client: what lies
// between the client (at `clientOrigin` in root coordinates, with its X border) and the frame
// window holding it (`frameWindow`, its outer rectangle). None when the frame window is null or
// does not hold the client.
QMarginsF extentsWithin(const QRect &frameWindow, const QPoint &clientOrigin, const QSize &clientSize, int borderWidth);

// The outer frame of a client whose inside starts at `clientOrigin` (root coordinates).
QRectF outerFrame(const QPointF &clientOrigin, const QSizeF &clientSize, double borderWidth, const QMarginsF &extents);

// What goes into a _NET_MOVERESIZE_WINDOW request for an outer frame: the position of the outer
// frame and the client size inside it, clamped to what the protocol carries (positions in 16
// signed bits, sizes in 16 unsigned bits, at least one pixel).
struct ClientRequest
{
    long x = 0;
    long y = 0;
    long width = 1;
    long height = 1;
    // Whether clamping changed the request (for a position-only request, only x and y count).
    bool clamped = false;
    // The outer frame the request asks for after clamping.
    QRectF outer;
};
ClientRequest clientRequest(const QRectF &outerFrame, const QMarginsF &extents, double borderWidth, bool positionOnly);

} // namespace X11Frames
