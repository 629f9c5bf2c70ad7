/*
 * Stateless arithmetic between a client window and its outer frame. The decoration comes either
 * from the published property or from measuring the frame window; outerFrame adds it and the
 * border around the client, and clientRequest takes them off again for a request.
 */
#include "Platform/X11/X11Frames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace X11Frames {

QMarginsF extentsFromProperty(const std::vector<std::uint32_t> &values, const QSizeF &screen, bool *implausible)
{
    if (values.size() < 4)
        return {};
    // Summed wide enough that four 32-bit values cannot overflow.
    const std::uint64_t across = std::uint64_t(values[0]) + values[1];
    const std::uint64_t down = std::uint64_t(values[2]) + values[3];
    if (double(across) >= screen.width() || double(down) >= screen.height()) {
        // Set but never cleared here, so the caller must start it at false; too few values leave
        // it untouched.
        if (implausible)
            *implausible = true;
        return {};
    }
    // The property's order differs from that of QMarginsF (left, top, right, bottom): 4, 6, 30, 8
    // becomes left 4, top 30, right 6, bottom 8.
    return QMarginsF(values[0], values[2], values[1], values[3]);
}

QMarginsF extentsWithin(const QRect &frameWindow, const QPoint &clientOrigin, const QSize &clientSize, int borderWidth)
{
    if (frameWindow.isEmpty())
        return {};
    const QRect client(
        clientOrigin - QPoint(borderWidth, borderWidth), clientSize + QSize(2 * borderWidth, 2 * borderWidth));
    if (!frameWindow.contains(client))
        return {};
    // QRect::right() is one less than left plus width, in both rectangles, so the difference is
    // exact: a client 800 wide at 5 in a frame 810 wide at 0 gives 809 - 804 = 5.
    return QMarginsF(client.left() - frameWindow.left(), client.top() - frameWindow.top(),
        frameWindow.right() - client.right(), frameWindow.bottom() - client.bottom());
}

QRectF outerFrame(const QPointF &clientOrigin, const QSizeF &clientSize, double borderWidth, const QMarginsF &extents)
{
    return QRectF(clientOrigin.x() - borderWidth - extents.left(), clientOrigin.y() - borderWidth - extents.top(),
        clientSize.width() + 2 * borderWidth + extents.left() + extents.right(),
        clientSize.height() + 2 * borderWidth + extents.top() + extents.bottom());
}

ClientRequest clientRequest(const QRectF &outerFrame, const QMarginsF &extents, double borderWidth, bool positionOnly)
{
    const long left = std::lround(extents.left());
    const long right = std::lround(extents.right());
    const long top = std::lround(extents.top());
    const long bottom = std::lround(extents.bottom());
    const long border = 2 * std::lround(borderWidth);

    const QRectF f = outerFrame.normalized();
    const long x = std::lround(f.x());
    const long y = std::lround(f.y());
    // With extents 4 and 6 and a border of 1, a frame 800 wide leaves 788. One 8 wide gives -4,
    // clamped to 1, and `outer` then reports 1 + 12 = 13.
    const long width = std::lround(f.width()) - left - right - border;
    const long height = std::lround(f.height()) - top - bottom - border;

    ClientRequest r;
    r.x = std::clamp(x, -32768L, 32767L);
    r.y = std::clamp(y, -32768L, 32767L);
    r.width = std::clamp(width, 1L, 65535L);
    r.height = std::clamp(height, 1L, 65535L);
    r.clamped = r.x != x || r.y != y || (!positionOnly && (r.width != width || r.height != height));
    r.outer = positionOnly ? QRectF(double(r.x), double(r.y), f.width(), f.height())
                           : QRectF(double(r.x), double(r.y), double(r.width + left + right + border),
                               double(r.height + top + bottom + border));
    return r;
}

} // namespace X11Frames
