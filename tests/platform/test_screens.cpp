/*
 * Checks that the monitor list puts the one primary display first, that each work area lies within
 * its full area and that display_scale matches the primary monitor's scale.
 */
#include "platform/screens.h"

#include <gtest/gtest.h>

namespace vemi::platform::testing {
namespace {

TEST(screens, the_primary_display_comes_first_and_work_areas_lie_inside)
{
    const std::vector<screens::monitor> all = screens::monitors();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(all.front().primary);
    // Counting primaries proves there is exactly one, not merely that the first is one.
    int primaries = 0;
    for (const screens::monitor& m : all) {
        primaries += m.primary ? 1 : 0;
        EXPECT_FALSE(m.full.empty());
        EXPECT_FALSE(m.work.empty());
        EXPECT_GE(m.work.left, m.full.left);
        EXPECT_GE(m.work.top, m.full.top);
        EXPECT_LE(m.work.right, m.full.right);
        EXPECT_LE(m.work.bottom, m.full.bottom);
        EXPECT_GT(m.scale, 0.0);
    }
    EXPECT_EQ(primaries, 1);
    EXPECT_EQ(screens::display_scale(), all.front().scale);
}

} // namespace
} // namespace vemi::platform::testing
