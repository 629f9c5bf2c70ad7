#include "Window/LandingCheck.h"

#include <algorithm>
#include <cmath>

namespace {

// The sizes nearest to `target` (client size, one axis) that a client with these hints can take:
// base + n × increment, within minimum and maximum. Without an increment every size in the range.
std::pair<double, double> nearestSizes(double target, double minimum, double maximum, double base, double increment)
{
    // A hint that is absent counts as the other one (as window managers read WM_NORMAL_HINTS).
    if (!(base > 0))
        base = minimum > 0 ? minimum : 0;
    if (!(minimum > 0))
        minimum = std::max(base, 1.0);
    const auto clamp = [&](double v) {
        v = std::max(v, minimum);
        return maximum > 0 ? std::min(v, maximum) : v;
    };
    if (!(increment > 0))
        return {clamp(target), clamp(target)};
    const double below = base + std::floor((target - base) / increment) * increment;
    return {clamp(below), clamp(below + increment)};
}

double sizeDeviation(
    double landed, double target, double decoration, double minimum, double maximum, double base, double increment)
{
    const auto [below, above] = nearestSizes(target - decoration, minimum, maximum, base, increment);
    return std::min(std::abs(landed - (below + decoration)), std::abs(landed - (above + decoration)));
}

double width(const QSizeF &s)
{
    return s.isValid() ? s.width() : 0;
}

double height(const QSizeF &s)
{
    return s.isValid() ? s.height() : 0;
}

} // namespace

namespace LandingCheck {

double deviation(
    const QRectF &landed, const QRectF &target, const QMarginsF &extents, const WindowInfo::SizeHints &hints)
{
    const QRectF l = landed.normalized();
    const QRectF t = target.normalized();
    const double dw = sizeDeviation(l.width(), t.width(), extents.left() + extents.right(), width(hints.minimum),
        width(hints.maximum), width(hints.base), width(hints.increment));
    const double dh = sizeDeviation(l.height(), t.height(), extents.top() + extents.bottom(), height(hints.minimum),
        height(hints.maximum), height(hints.base), height(hints.increment));
    return std::max({std::abs(l.x() - t.x()), std::abs(l.y() - t.y()), dw, dh});
}

std::optional<QPointF> gravityOffset(
    const QRectF &landed, const QRectF &target, const QMarginsF &extents, const WindowInfo::SizeHints &hints)
{
    // Whole pixels on the server against fractional targets.
    constexpr double tolerance = 1.0;
    const QRectF l = landed.normalized();
    const QRectF t = target.normalized();
    if (extents.isNull())
        return std::nullopt;
    if (deviation(QRectF(t.topLeft(), l.size()), t, extents, hints) > tolerance)
        return std::nullopt;
    const QPointF offset = l.topLeft() - t.topLeft();
    const bool offByDecoration
        = std::abs(offset.x() + extents.left()) <= tolerance && std::abs(offset.y() + extents.top()) <= tolerance;
    if (!offByDecoration)
        return std::nullopt;
    return offset;
}

} // namespace LandingCheck
