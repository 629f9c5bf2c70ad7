/*
 * Checks that the feedback state, read through static calls, stays on until the outermost scope
 * ends and goes off again after an exception.
 */
#include "Window/SnapFeedback.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(SnapFeedback, DepthFollowsNestedScopesAndDropsAgainWhenABlockThrows)
{
    EXPECT_FALSE(SnapFeedback::isActive());
    bool innerActive = false;
    bool outerActiveAfterInner = false;
    SnapFeedback::scoped([&] {
        SnapFeedback::scoped([&] { innerActive = SnapFeedback::isActive(); });
        outerActiveAfterInner = SnapFeedback::isActive();
    });
    EXPECT_TRUE(innerActive);
    EXPECT_TRUE(outerActiveAfterInner) << "leaving the inner scope must not end the outer one";
    EXPECT_FALSE(SnapFeedback::isActive());

    // A depth left raised by the exception would make the check below see an active scope.
    EXPECT_THROW(SnapFeedback::scoped([] { throw std::runtime_error("placement failed"); }), std::runtime_error);
    EXPECT_FALSE(SnapFeedback::isActive());
}
