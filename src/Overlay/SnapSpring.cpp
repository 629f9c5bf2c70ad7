#include "Overlay/SnapSpring.h"

#include <cmath>

namespace {

constexpr double mass = 1.0;
constexpr double stiffness = 260.0;
constexpr double damping = 24.0;

} // namespace

double SnapSpring::value(double seconds)
{
    if (seconds <= 0)
        return 0.0;
    // x'' = -(k/m)(x - 1) - (c/m) x', x(0) = 0, x'(0) = 0. With c² < 4km the solution is
    // 1 - e^(-βt) (cos ωt + β/ω sin ωt), β = c/2m, ω = √(k/m - β²).
    const double beta = damping / (2.0 * mass);
    const double omega = std::sqrt(stiffness / mass - beta * beta);
    return 1.0 - std::exp(-beta * seconds) * (std::cos(omega * seconds) + beta / omega * std::sin(omega * seconds));
}

qreal SnapSpring::easing(qreal progress)
{
    const double seconds = std::chrono::duration<double>(duration).count() * progress;
    return value(seconds);
}
