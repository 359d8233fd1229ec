/*
 * Places a LUT bar in its group, maps between pixel columns, table entries and opacity rows, and
 * hit-tests control points. place_lut_bar sizes the bar, and bar_geometry derives unit, margin and
 * split from that size. Both hit tests share one nearest-point walk over the ascending positions
 * and differ in reach, and in whether the cursor's row must also match.
 */
#include "preferences/editors/lut_bar_geometry.h"

#include <cmath>
#include <cstdlib>

namespace vemi {

bar_placement place_lut_bar(int left, int top, int group_width, double scale)
{
    bar_placement p;
    // Example: group_width 600 at scale 1.0 gives a = 580, n = trunc(578 / 256) = 2, width 2 + 512
    // = 514, height 135, x = left + 66 / 2 + 10 = left + 43.
    const int a = int(std::trunc(group_width - 20 * scale));
    const int n = int(std::trunc((a - 2 * scale) / 256));
    p.width = 2 * int(std::trunc(scale)) + 256 * n;
    p.height = int(std::trunc(135 * scale));
    p.x = int(std::trunc(left + (a - p.width) / 2 + 10 * scale));
    p.y = int(std::trunc(top + 25 * scale));
    return p;
}

// Example: a 514 x 135 bar gives unit 2, margin (514 % 256) / 2 = 1 and split trunc(94.5) = 94.
bar_geometry::bar_geometry(int w, int h)
    : width(w), height(h), unit(w / 256), margin((w % 256) / 2), split(int(std::trunc(0.7 * h)))
{
}

// Division truncates toward zero, so a column up to one unit left of the margin still gives entry
// 0. A zero unit gives -1.
int bar_geometry::entry_at(int x) const { return unit > 0 ? (x - margin) / unit : -1; }

int bar_geometry::row_of_value(double value) const
{
    // Nearest integer, an exact half rounding down.
    const double scaled = inner_height() * value;
    // Example: height 135 and margin 1 give inner height 133. Value 0.5 then maps to row 135 - 66
    // - 2 = 67, value 1 to row 0 and value 0 to row 133.
    return height - int(std::ceil(scaled - 0.5)) - 2;
}

double bar_geometry::value_at(int y, int offset) const
{
    const int hi = inner_height();
    // A non-positive inner height gives 0. Example: row 67 at inner height 133 gives 1 - 66 / 133,
    // about 0.504.
    return hi > 0 ? 1.0 - double(y - 1 + offset) / hi : 0.0;
}

namespace {

// The nearest point to `entry` within fewer than `reach` entries: the first
// of equals; the walk stops at the first point further than the best.
int nearest_point(const std::vector<bar_point>& points, int entry, int start_best, int reach)
{
    int best = start_best;
    int found = -1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int d = std::abs(points[i].position - entry);
        // Strict less keeps the first of equal distances, and the walk carries on past equals.
        // With ascending positions, distances fall and then rise, so the first rise ends the
        // search.
        if (d < best) {
            best = d;
            found = int(i);
        } else if (d > best) {
            break;
        }
    }
    // start_best is an upper bound: if no distance falls below it, found stays -1.
    return found >= 0 && best < reach ? found : -1;
}

} // namespace

bar_hit hit_colour_point(const bar_geometry& g, const std::vector<bar_point>& points, int x, int y)
{
    bar_hit hit;
    // Clicks in the colour band above the split, or on a bar too narrow for one pixel per entry,
    // hit nothing.
    if (y < g.split || g.unit <= 0)
        return hit;
    const int entry = g.entry_at(x);
    // Reach is the unit, so with unit 2 only a point 0 or 1 entries away is hit.
    const int found = nearest_point(points, entry, 10000, g.unit);
    if (found < 0)
        return hit;
    hit.what = bar_hit::kind::hit;
    hit.index = found;
    hit.x_offset = points[std::size_t(found)].position - entry;
    return hit;
}

bar_hit hit_opacity_point(const bar_geometry& g, const std::vector<bar_point>& points, int x, int y)
{
    bar_hit hit;
    if (points.empty() || g.unit <= 0)
        return hit;
    const int entry = g.entry_at(x);
    // Reach 5 accepts points up to 4 entries away.
    const int found = nearest_point(points, entry, 1000, 5);
    if (found < 0)
        return hit;
    // The point's row less one, truncated. Example: value 0.5 at inner height 133 gives c = 66,
    // which matches cursor row 67 (d = 66).
    const int c = int(std::trunc(g.inner_height() * (1.0 - points[std::size_t(found)].value)));
    const int d = y - 1;
    hit.index = found;
    if (std::abs(d - c) > 3) {
        // The index stays set, so the caller knows which point was in reach sideways.
        hit.what = bar_hit::kind::height_miss;
        return hit;
    }
    hit.what = bar_hit::kind::hit;
    hit.x_offset = points[std::size_t(found)].position - entry;
    hit.y_offset = c - d;
    return hit;
}

} // namespace vemi
