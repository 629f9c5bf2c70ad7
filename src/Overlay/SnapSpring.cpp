#include "Overlay/SnapSpring.h"

#include "Overlay/SpringCurve.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double mass = 1.0;
constexpr double stiffness = 260.0;
constexpr double damping = 24.0;

} // namespace

double SnapSpring::value(double seconds)
{
    // The overlay's spring, given by its undamped period and damping ratio: ω₀ = √(k/m),
    // ζ = c / (2√(km)).
    const double naturalFrequency = std::sqrt(stiffness / mass);
    const SpringCurve spring{2 * std::numbers::pi / naturalFrequency, damping / (2 * std::sqrt(stiffness * mass))};
    return spring.valueAt(seconds);
}

qreal SnapSpring::easing(qreal progress)
{
    const double seconds = std::chrono::duration<double>(duration).count() * progress;
    return value(seconds);
}
