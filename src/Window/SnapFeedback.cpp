/*
 * Counts nested scoped() calls, so isActive() holds until the outermost block ends, even when a
 * block leaves by an exception.
 */
#include "Window/SnapFeedback.h"

namespace SnapFeedback {

namespace {
int depth = 0;

struct Raise
{
    Raise() { ++depth; }
    ~Raise() { --depth; }
    Raise(const Raise &) = delete;
    Raise &operator=(const Raise &) = delete;
};
} // namespace

void scoped(const std::function<void()> &block)
{
    Raise raise;
    if (block)
        block();
}

bool isActive()
{
    return depth > 0;
}

} // namespace SnapFeedback
