/*
 * Works out how much of a monitor is left for windows, in two steps. The first picks and checks
 * one desktop's rectangle from the raw property values; the second cuts a monitor by it. Neither
 * keeps state.
 */
#include "Platform/X11/X11WorkArea.h"

#include <algorithm>

namespace X11WorkArea {

std::optional<QRectF> forDesktop(const std::vector<std::uint32_t> &values, std::uint32_t currentDesktop,
    const QSizeF &root, bool *implausible)
{
    if (values.size() < 4)
        return std::nullopt;
    // With 8 values, desktop 1 starts at 4 and fits; desktop 2 would start at 8 and falls back to
    // 0.
    std::size_t at = std::size_t(currentDesktop) * 4;
    if (at + 4 > values.size())
        at = 0;
    // In doubles, so no sum of the 32-bit values overflows.
    const QRectF area(values[at], values[at + 1], values[at + 2], values[at + 3]);
    if (area.isEmpty() || !QRectF(QPointF(0, 0), root).contains(area)) {
        if (implausible)
            *implausible = true;
        return std::nullopt;
    }
    return area;
}

QRectF visibleFrame(const QRectF &monitor, const QRectF &strutVisible, const QMarginsF &clientStruts,
    const std::optional<QRectF> &workArea, const QSizeF &root)
{
    if (!workArea || strutVisible.isEmpty())
        return strutVisible;
    const QRectF &a = *workArea;
    double left = strutVisible.left(), top = strutVisible.top();
    double right = strutVisible.right(), bottom = strutVisible.bottom();
    // Whole pixels: a monitor on the edge of the screen starts or ends exactly there.
    constexpr double onEdge = 0.5;
    // A work area starting at y = 30 with no top strut cuts a monitor at y = 0 to 30, but leaves
    // one at y = 1080 alone.
    if (a.left() > clientStruts.left() && monitor.left() <= onEdge)
        left = std::max(left, a.left());
    if (a.top() > clientStruts.top() && monitor.top() <= onEdge)
        top = std::max(top, a.top());
    if (root.width() - a.right() > clientStruts.right() && monitor.right() >= root.width() - onEdge)
        right = std::min(right, a.right());
    if (root.height() - a.bottom() > clientStruts.bottom() && monitor.bottom() >= root.height() - onEdge)
        bottom = std::min(bottom, a.bottom());
    // Cuts that cross give an empty frame at the monitor's corner, never a negative size.
    if (right < left || bottom < top)
        return QRectF(monitor.topLeft(), QSizeF(0, 0));
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace X11WorkArea
