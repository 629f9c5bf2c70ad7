#include "Platform/X11/X11Struts.h"

#include <algorithm>

namespace X11Struts {

std::vector<Strut> fromProperties(
    const std::vector<std::uint32_t> &partial, const std::vector<std::uint32_t> &plain, const QSizeF &rootSize)
{
    std::vector<std::uint32_t> v = partial;
    if (v.size() < 12) {
        if (plain.size() < 4)
            return {};
        const auto w = std::uint32_t(rootSize.width()) - 1;
        const auto h = std::uint32_t(rootSize.height()) - 1;
        v = {plain[0], plain[1], plain[2], plain[3], 0, h, 0, h, 0, w, 0, w};
    }
    std::vector<Strut> struts;
    if (v[0])
        struts.push_back({QRectF(0, v[4], v[0], double(v[5]) - v[4] + 1), Side::Left});
    if (v[1])
        struts.push_back({QRectF(rootSize.width() - v[1], v[6], v[1], double(v[7]) - v[6] + 1), Side::Right});
    if (v[2])
        struts.push_back({QRectF(v[8], 0, double(v[9]) - v[8] + 1, v[2]), Side::Top});
    if (v[3])
        struts.push_back({QRectF(v[10], rootSize.height() - v[3], double(v[11]) - v[10] + 1, v[3]), Side::Bottom});
    return struts;
}

QRectF visibleFrame(const QRectF &frame, const std::vector<Strut> &struts)
{
    double left = frame.left(), right = frame.right(), top = frame.top(), bottom = frame.bottom();
    for (const Strut &s : struts) {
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

QMarginsF rootEdges(const std::vector<Strut> &struts, const QSizeF &rootSize)
{
    QMarginsF edges;
    for (const Strut &s : struts) {
        switch (s.side) {
        case Side::Left:
            edges.setLeft(std::max(edges.left(), s.reserved.right()));
            break;
        case Side::Right:
            edges.setRight(std::max(edges.right(), rootSize.width() - s.reserved.left()));
            break;
        case Side::Top:
            edges.setTop(std::max(edges.top(), s.reserved.bottom()));
            break;
        case Side::Bottom:
            edges.setBottom(std::max(edges.bottom(), rootSize.height() - s.reserved.top()));
            break;
        }
    }
    return edges;
}

} // namespace X11Struts
