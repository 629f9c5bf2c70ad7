#pragma once

#include "Platform/ReducedMotion.h"

// The desktop's wish for less motion, as a test sets it.
struct FakeReducedMotion final : public ReducedMotion
{
    bool isReduced() const override { return reduced; }
    bool reduced = false;
};
