#pragma once

#include <QRectF>

#include <cmath>

// Frames the platform can carry at all. The X protocol holds positions in 16 bits and sizes in
// 16 unsigned bits; a value beyond ±2^31 cannot even be converted to an integer, and NaN or an
// infinity is nobody's frame.
namespace FrameLimits {

inline constexpr double maxMagnitude = 2147483647.0;

inline bool isUsable(double v)
{
    return std::isfinite(v) && std::abs(v) <= maxMagnitude;
}

inline bool isUsable(const QRectF &frame)
{
    return isUsable(frame.x()) && isUsable(frame.y()) && isUsable(frame.width()) && isUsable(frame.height());
}

} // namespace FrameLimits
