#pragma once

// The progress of a damped spring released at 0 towards 1, as the overlay's tiles move: `response`
// is the period in seconds of the undamped spring, `dampingFraction` below 1 lets it overshoot.
struct SpringCurve
{
    double response = 0.3;
    double dampingFraction = 0.7;

    // Progress at `seconds` after the release (0 before it).
    double valueAt(double seconds) const;
    // Whether the spring has come to rest (within a thousandth of 1 and no longer moving
    // visibly) at `seconds`.
    bool isSettled(double seconds) const;
};
