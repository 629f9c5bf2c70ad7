#pragma once

#include <QtGlobal>

#include <chrono>

// The spring a snap ghost's frame follows from the old frame to the new one: mass 1, stiffness
// 260, damping 24. It is underdamped, so it overshoots a little (about 3 %) before it settles;
// the motion is cut at `duration`, where the frame rests on the target.
namespace SnapSpring {

inline constexpr std::chrono::milliseconds duration{320};

// The spring's position at `seconds` after release, 0 at the start and 1 at rest.
double value(double seconds);

// value() over `duration`, as a progress of 0 to 1 (a QEasingCurve's custom function).
qreal easing(qreal progress);

} // namespace SnapSpring
