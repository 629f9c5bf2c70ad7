/*
 * Evaluates a damped spring in closed form, so a position depends on the time alone and frames may
 * be skipped.
 */
#include "Overlay/SpringCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double SpringCurve::valueAt(double t) const
{
    if (t <= 0)
        return 0;
    // The floor keeps a zero response from dividing by zero.
    const double omega = 2 * std::numbers::pi / std::max(response, 0.001);
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    // At critical damping the damped frequency is 0, and the general formula below would divide by
    // it.
    if (zeta >= 1.0)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double decay = zeta * omega;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

bool SpringCurve::isSettled(double t) const
{
    // The floor of 0.05 on the damping lets even an undamped spring count as settled eventually.
    const double omega = 2 * std::numbers::pi / std::max(response, 0.001);
    const double zeta = std::clamp(dampingFraction, 0.0, 1.0);
    // The envelope of the oscillation bounds the distance from rest.
    const double envelope = std::exp(-std::max(zeta, 0.05) * omega * t) * 2;
    return t > 0 && envelope < 0.001;
}
