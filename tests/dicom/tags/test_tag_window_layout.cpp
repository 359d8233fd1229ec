// Where the tag windows place their controls, worked out by hand from the
// margins (10 x scale around and between, 20 x scale above Close, 30 x scale
// above OK and Cancel), every value truncated toward zero.

#include "dicom/tags/tag_window_layout.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

struct size_case
{
    double scale;
    int width, height, button_width, button_height;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const tag_window_rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

TEST(tag_window_layout, browser)
{
    struct row
    {
        size_case in;
        tag_window_rect close, group, tag;
    };
    constexpr row rows[] = {
        // m = 10: lists end 10 + 23 + 20 above the bottom.
        {{1.0, 700, 400, 75, 23}, {615, 367, 75, 23}, {10, 10, 250, 337}, {270, 10, 420, 337}},
        // m = 20: the group list 500 wide, the tag list from 540.
        {{2.0, 1400, 800, 150, 46}, {1230, 734, 150, 46}, {20, 20, 500, 674}, {540, 20, 840, 674}},
        // m = 12.5: 575.5, 308.5, 312.5, 271, 337.5 and 301 truncated.
        {{1.25, 651, 339, 63, 18}, {575, 308, 63, 18}, {12, 12, 312, 271}, {337, 12, 301, 271}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in.scale);
        const tag_browser_layout l =
            layout_tag_browser(r.in.scale, r.in.width, r.in.height, r.in.button_width, r.in.button_height);
        EXPECT_EQ(l.close_button, r.close);
        EXPECT_EQ(l.group_list, r.group);
        EXPECT_EQ(l.tag_list, r.tag);
    }
}

TEST(tag_window_layout, picker)
{
    struct row
    {
        size_case in;
        tag_window_rect ok, cancel, group, tag;
    };
    constexpr row rows[] = {
        {{1.0, 700, 400, 75, 23}, {530, 367, 75, 23}, {615, 367, 75, 23}, {10, 10, 250, 337}, {270, 10, 420, 337}},
        // The margins 20, the group list 500 wide, the tag list from 540.
        {{2.0, 1400, 800, 150, 46},
         {1060, 734, 150, 46},
         {1230, 734, 150, 46},
         {20, 20, 500, 674},
         {540, 20, 840, 674}},
        // 12.5, 25 and 37.5 margins: 600.5, 308.5, 312.5 and 337.5 truncated.
        {{1.25, 651, 339, 38, 18}, {550, 308, 38, 18}, {600, 308, 38, 18}, {12, 12, 312, 271}, {337, 12, 301, 271}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.in.scale);
        const tag_picker_layout l =
            layout_tag_picker(r.in.scale, r.in.width, r.in.height, r.in.button_width, r.in.button_height);
        EXPECT_EQ(l.ok_button, r.ok);
        EXPECT_EQ(l.cancel_button, r.cancel);
        EXPECT_EQ(l.group_list, r.group);
        EXPECT_EQ(l.tag_list, r.tag);
    }
}

TEST(tag_window_layout, scaled_pixels_truncate)
{
    EXPECT_EQ(scaled_pixels(20, 1.0), 20);
    EXPECT_EQ(scaled_pixels(20, 2.0), 40);
    EXPECT_EQ(scaled_pixels(20, 1.25), 25);
    EXPECT_EQ(scaled_pixels(50, 1.75), 87); // 87.5
    EXPECT_EQ(scaled_pixels(250, 1.33), 332); // 332.5
}

} // namespace
} // namespace vemi::test
