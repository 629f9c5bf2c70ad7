/*
 * Turns a window's strut values into rectangles of the root window and works out what they leave
 * free. fromProperties checks and converts the raw numbers, all or nothing per window;
 * visibleFrame and reservedMargins take such lists, which may join the struts of several windows,
 * and keep the deepest reach per side. Nothing is stored between calls.
 */
#include "Platform/X11/X11Struts.h"

#include <algorithm>

namespace X11Struts {

std::vector<Strut> fromProperties(const std::vector<std::uint32_t> &partial, const std::vector<std::uint32_t> &plain,
    const QSizeF &rootSize, bool *implausible)
{
    if (rootSize.isEmpty())
        return {};
    std::vector<std::uint32_t> v = partial;
    // The last pixel, not the size: a 1920 x 1080 root gives 1919 and 1079, since strut spans
    // include their end.
    const auto w = std::uint32_t(rootSize.width()) - 1;
    const auto h = std::uint32_t(rootSize.height()) - 1;
    if (v.size() < 12) {
        if (plain.size() < 4)
            return {};
        v = {plain[0], plain[1], plain[2], plain[3], 0, h, 0, h, 0, w, 0, w};
    }
    // Each edge: how deep the strut reaches in, the span along the edge, and the root's extent
    // across and along that edge (last pixel).
    struct Edge
    {
        std::uint32_t depth, start, end, across, along;
    };
    const Edge edges[] = {{v[0], v[4], v[5], w, h}, {v[1], v[6], v[7], w, h}, {v[2], v[8], v[9], h, w},
        {v[3], v[10], v[11], h, w}};
    for (const Edge &edge : edges) {
        // An edge of depth 0 reserves nothing, so its span is not checked. On a 1920 wide root a
        // left depth of 1919 passes and 1920 fails. One bad edge discards the window's other edges
        // too.
        if (edge.depth && (edge.depth > edge.across || edge.start > edge.along || edge.end < edge.start)) {
            if (implausible)
                *implausible = true;
            return {};
        }
    }
    // All in doubles: no sum of 32-bit values can overflow.
    const auto span = [&](int edge) {
        // Both ends count, hence the 1: on an edge whose last pixel is 1079, a span from 100 to
        // 5000 is cut to a length of 980.
        return std::min(double(edges[edge].end), double(edges[edge].along)) - edges[edge].start + 1;
    };
    std::vector<Strut> struts;
    if (v[0])
        struts.push_back({QRectF(0, v[4], v[0], span(0)), Side::Left});
    if (v[1])
        struts.push_back({QRectF(rootSize.width() - v[1], v[6], v[1], span(1)), Side::Right});
    if (v[2])
        struts.push_back({QRectF(v[8], 0, span(2), v[2]), Side::Top});
    if (v[3])
        struts.push_back({QRectF(v[10], rootSize.height() - v[3], span(3), v[3]), Side::Bottom});
    return struts;
}

QRectF visibleFrame(const QRectF &frame, const std::vector<Strut> &struts)
{
    double left = frame.left(), right = frame.right(), top = frame.top(), bottom = frame.bottom();
    for (const Strut &s : struts) {
        // A dock on another monitor must not shrink this one; rectangles that only share a border
        // do not intersect.
        if (!s.reserved.intersects(frame))
            continue;
        switch (s.side) {
        case Side::Left:
            left = std::max(left, s.reserved.right());
            break;
        case Side::Right:
            right = std::min(right, s.reserved.left());
            break;
        case Side::Top:
            top = std::max(top, s.reserved.bottom());
            break;
        case Side::Bottom:
            bottom = std::min(bottom, s.reserved.top());
            break;
        }
    }
    if (right < left || bottom < top)
        return QRectF(frame.topLeft(), QSizeF(0, 0));
    return QRectF(left, top, right - left, bottom - top);
}

QMarginsF reservedMargins(const std::vector<Strut> &struts, const QSizeF &rootSize)
{
    QMarginsF m;
    for (const Strut &s : struts) {
        switch (s.side) {
        case Side::Left:
            m.setLeft(std::max(m.left(), s.reserved.right()));
            break;
        case Side::Right:
            // Measured back from the root's far edge: a strut starting at 1880 on a 1920 wide root
            // gives 40.
            m.setRight(std::max(m.right(), rootSize.width() - s.reserved.left()));
            break;
        case Side::Top:
            m.setTop(std::max(m.top(), s.reserved.bottom()));
            break;
        case Side::Bottom:
            m.setBottom(std::max(m.bottom(), rootSize.height() - s.reserved.top()));
            break;
        }
    }
    return m;
}

} // namespace X11Struts
