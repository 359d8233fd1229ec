#pragma once

// The pixel geometry of the colour LUT and opacity table bars: where the bar
// sits in its group, how its columns map to the 256 table entries, and the
// hit tests on the control points.  Pixels of the bar's client area, y
// down.  Divisions truncate toward zero.

#include <cstdint>
#include <vector>

namespace vemi {

// The bar's rectangle in the dialog's client area for a group at (left,
// top) of width `group_width`, at display scale `scale`: a whole multiple of
// 256 pixels plus 2 x trunc(scale) wide, so every entry gets as many
// pixels.
struct bar_placement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
bar_placement place_lut_bar(int left, int top, int group_width, double scale);

struct bar_geometry
{
    int width = 0;
    int height = 0;
    int unit = 0;   // pixels per entry
    int margin = 0; // pixels left of entry 0
    int split = 0;  // the colour band ends here, the point strip begins

    explicit bar_geometry(int w, int h);
    // The entry under a pixel column (may lie outside 0..255).
    int entry_at(int x) const;
    // The first column of an entry.
    int column_of(int entry) const { return margin + entry * unit; }
    // The opacity bar's inner height.
    int inner_height() const { return height - 2 * margin; }
    // The opacity bar's row of a value (an exact half rounds down).
    int row_of_value(double value) const;
    // The value of a cursor row with a row offset.
    double value_at(int y, int offset) const;
};

// Control point positions (ascending) with their opacity values; the colour
// LUT's hit test reads only the positions.
struct bar_point
{
    std::int32_t position = 0;
    double value = 0;
};

struct bar_hit
{
    enum class kind
    {
        none,
        height_miss, // opacity bar: in reach sideways, not in height
        hit,
    } what = kind::none;
    int index = -1;       // into the points
    int x_offset = 0;     // position minus the entry under the cursor
    int y_offset = 0;     // opacity bar: point row minus cursor row
};

// The colour LUT bar: only below the split, the nearest point (first of
// equals; the walk stops at the first point further than the best) within
// fewer than `unit` entries.
bar_hit hit_colour_point(const bar_geometry& g, const std::vector<bar_point>& points, int x, int y);
// The opacity bar: the nearest point within fewer than 5 entries, then
// within 3 pixels of its row.
bar_hit hit_opacity_point(const bar_geometry& g, const std::vector<bar_point>& points, int x, int y);

} // namespace vemi
