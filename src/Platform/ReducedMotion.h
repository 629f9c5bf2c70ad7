#pragma once

// Whether the desktop asks programs to keep motion down (its accessibility setting). Read at each
// use: the answer follows the desktop while the program runs.
class ReducedMotion
{
public:
    virtual ~ReducedMotion() = default;
    virtual bool isReduced() const = 0;
};
