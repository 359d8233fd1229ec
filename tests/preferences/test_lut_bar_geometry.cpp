// The bars' pixel geometry at three display scales: placement, entries of
// columns, both hit tests and the opacity bar's rows.
#include "preferences/editors/lut_bar_geometry.h"

#include <gtest/gtest.h>

namespace vemi {
namespace {

TEST(LutBarGeometry, PlacementByScale)
{
    struct row
    {
        double scale;
        int left, top, group_width;
        bar_placement expected;
    };
    // A = trunc(G - 20s), n = trunc((A - 2s) / 256), W = 2 trunc(s) + 256 n,
    // x = trunc(left + (A - W) / 2 + 10s), y = trunc(top + 25s).
    const row rows[] = {
        {1.0, 11, 150, 536, {11 + (516 - 514) / 2 + 10, 175, 514, 135}},
        {1.5, 16, 225, 804, {16 + (774 - 770) / 2 + 15, 262, 770, 202}},
        {2.0, 22, 300, 1072, {22 + (1032 - 1028) / 2 + 20, 350, 1028, 270}},
        {1.0, 0, 0, 300, {0 + (280 - 258) / 2 + 10, 25, 258, 135}},
    };
    // The last row shows the lower limit: G = 300 gives A = 280 and n = trunc(278 / 256) = 1, so W
    // = 258 and x = 0 + 11 + 10 = 21.
    for (const row& r : rows) {
        const bar_placement p = place_lut_bar(r.left, r.top, r.group_width, r.scale);
        EXPECT_EQ(p.width, r.expected.width) << r.scale;
        EXPECT_EQ(p.height, r.expected.height) << r.scale;
        EXPECT_EQ(p.x, r.expected.x) << r.scale;
        EXPECT_EQ(p.y, r.expected.y) << r.scale;
    }
}

// The rows agree with unit = W / 256, margin = (W - 256 unit) / 2, split = trunc(0.7 H) and entry
// = (x - margin) / unit, with C++ truncation toward zero. For example 770 gives unit 3, margin 1
// and split 141, and x = 385 gives (385 - 1) / 3 = 128. At unit 1, x = 0 gives -1.
TEST(LutBarGeometry, ColumnsToEntries)
{
    struct row
    {
        int width, height;
        int unit, margin, split;
        int x, entry;
    };
    const row rows[] = {
        {514, 135, 2, 1, 94, 1, 0},   {514, 135, 2, 1, 94, 2, 0},    {514, 135, 2, 1, 94, 3, 1},
        {514, 135, 2, 1, 94, 512, 255}, {514, 135, 2, 1, 94, 0, 0},  // (0 - 1) / 2 truncates to 0
        {770, 202, 3, 1, 141, 385, 128}, {1028, 270, 4, 2, 189, 514, 128}, {1028, 270, 4, 2, 189, 1025, 255},
        {258, 135, 1, 1, 94, 129, 128}, {258, 135, 1, 1, 94, 0, -1},
    };
    for (const row& r : rows) {
        const bar_geometry g(r.width, r.height);
        EXPECT_EQ(g.unit, r.unit) << r.width;
        EXPECT_EQ(g.margin, r.margin) << r.width;
        EXPECT_EQ(g.split, r.split) << r.height;
        EXPECT_EQ(g.entry_at(r.x), r.entry) << r.width << " x " << r.x;
    }
}

// The rows show a colour point being hit when its entry lies fewer than unit entries from the
// entry under the cursor and y is not above the split. x_offset is the point's entry minus the
// cursor's entry, and of two points at equal distance the lower index wins.
TEST(LutBarGeometry, ColourHitTest)
{
    // Each point is {entry, value}; the colour hit test uses only the entry.
    const std::vector<bar_point> points = {{0, 0}, {100, 0}, {102, 0}, {255, 0}};
    struct row
    {
        int width; // height 135: split 94
        int x, y;
        int index; // -1: no hit
        int offset;
    };
    const row rows[] = {
        {258, 101, 100, 1, 0},  // unit 1: only the very entry
        {258, 102, 100, -1, 0}, // entry 101: none
        {258, 101, 93, -1, 0},  // above the split
        {514, 203, 100, 1, -1}, // unit 2, entry 101: the first of the two equals
        {514, 205, 100, 2, 0},  // entry 102
        {514, 209, 100, -1, 0}, // entry 104: two away
        {514, 199, 100, 1, 1},  // entry 99: offset +1
        {1028, 2 + 4 * 98, 100, 1, 2},
        {1028, 2 + 4 * 97, 100, 1, 3},  // three away, fewer than unit 4
        {1028, 2 + 4 * 96, 100, -1, 0}, // four away
    };
    for (const row& r : rows) {
        const bar_geometry g(r.width, 135);
        const bar_hit hit = hit_colour_point(g, points, r.x, r.y);
        if (r.index < 0) {
            EXPECT_NE(hit.what, bar_hit::kind::hit) << r.width << " " << r.x;
        } else {
            EXPECT_EQ(hit.what, bar_hit::kind::hit) << r.width << " " << r.x;
            EXPECT_EQ(hit.index, r.index) << r.width << " " << r.x;
            EXPECT_EQ(hit.x_offset, r.offset) << r.width << " " << r.x;
        }
    }
}

// The rows agree with inner_height = H - 2 margin, row_of_value(v) = inner - trunc(inner v) and
// value_at(y, 0) = (inner + margin - y) / inner. For example v = 0.5 gives 133 - 66 = 67, and y =
// 134 gives 0 / 133.
TEST(LutBarGeometry, OpacityRowsAndHitTest)
{
    // W 514, H 135: margin 1, inner height 133.
    const bar_geometry g(514, 135);
    EXPECT_EQ(g.inner_height(), 133);
    struct value_row
    {
        double value;
        int row;
    };
    const value_row rows[] = {
        {0.0, 133}, {1.0, 0}, {0.5, 135 - 66 - 2}, // 66.5 rounds down
        {0.25, 135 - 33 - 2},                      // 33.25
        {0.7, 135 - 93 - 2},                       // 93.1
    };
    for (const value_row& r : rows)
        EXPECT_EQ(g.row_of_value(r.value), r.row) << r.value;
    EXPECT_DOUBLE_EQ(g.value_at(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(g.value_at(0, 0), 1.0 + 1.0 / 133) << "the top row lies above 1";
    EXPECT_DOUBLE_EQ(g.value_at(134, 0), 0.0);

    const std::vector<bar_point> points = {{0, 0.0}, {100, 0.5}, {255, 1.0}};
    struct hit_row
    {
        int x, y;
        bar_hit::kind what;
        int index, x_offset, y_offset;
    };
    // c + 1 is the pixel row of point 1 (value 0.5): the margin of 1 plus 66.
    const int c = 66; // trunc(133 x 0.5)
    // The rows place the x reach between four and five entries and the y reach between three and
    // four pixels. Offsets are the point's position minus the cursor's, and height_miss still
    // names the point whose column matched.
    const hit_row hits[] = {
        {1 + 2 * 100, c + 1, bar_hit::kind::hit, 1, 0, 0},
        {1 + 2 * 104, c + 1 + 3, bar_hit::kind::hit, 1, -4, -3},
        {1 + 2 * 96, c + 1 - 3, bar_hit::kind::hit, 1, 4, 3},
        {1 + 2 * 105, c + 1, bar_hit::kind::none, 0, 0, 0},     // five entries away
        {1 + 2 * 102, c + 1 + 4, bar_hit::kind::height_miss, 1, 0, 0},
        {1 + 2 * 2, 133, bar_hit::kind::hit, 0, -2, 1},
    };
    for (const hit_row& h : hits) {
        const bar_hit hit = hit_opacity_point(g, points, h.x, h.y);
        EXPECT_EQ(hit.what, h.what) << h.x << "," << h.y;
        if (h.what == bar_hit::kind::hit) {
            EXPECT_EQ(hit.index, h.index) << h.x << "," << h.y;
            EXPECT_EQ(hit.x_offset, h.x_offset) << h.x << "," << h.y;
            EXPECT_EQ(hit.y_offset, h.y_offset) << h.x << "," << h.y;
        }
    }
}

} // namespace
} // namespace vemi
