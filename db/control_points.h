#pragma once

// Shared by the colour LUT and the opacity table: turning control points
// into a 256-entry byte table.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vemi::db::detail {

// The table entry for a value: its integer part, plus 1 when the fraction is
// above .5 (exactly .5 rounds down), clamped to 0..255.  NaN gives 0.
inline std::uint8_t round_entry(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    const double whole = std::floor(value);
    const int entry = static_cast<int>(whole) + (value - whole > 0.5 ? 1 : 0);
    return static_cast<std::uint8_t>(std::min(entry, 255));
}

// Fills `table` (256 entries) from consecutive pairs of `points`: positions
// clamped to 0..255, values interpolated linearly between the two points of
// a pair and scaled by `scale`; a pair whose positions are equal writes its
// first value, a pair that runs backwards writes nothing.  `position(p)` and
// `value(p)` read a point.  Entries no pair covers keep their value.
template <typename Point, typename Position, typename Value>
void interpolate_table(const std::vector<Point>& points, Position position, Value value, double scale,
                       std::uint8_t* table)
{
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point& p = points[i];
        const Point& q = points[i + 1];
        const int a = std::clamp<std::int32_t>(position(p), 0, 255);
        const int b = std::clamp<std::int32_t>(position(q), 0, 255);
        const double pv = value(p);
        const double qv = value(q);
        if (a == b) {
            table[a] = round_entry(pv * scale);
        } else if (a < b) {
            const double step = 1.0 / (b - a);
            for (int k = 0; k <= b - a; ++k)
                table[a + k] = round_entry(((qv - pv) * k * step + pv) * scale);
        }
    }
}

// Whether set_point(to) takes effect once the point at `from` was removed
// (the points at 0 and 255 are never removed): some remaining point must lie
// at or beyond `to`.
template <typename Point, typename Position>
bool target_reachable(const std::vector<Point>& points, std::int32_t from, std::int32_t to, Position position)
{
    const bool removable = from != 0 && from != 255;
    bool skipped = false;
    for (const Point& p : points) {
        if (removable && !skipped && position(p) == from && from != to) {
            skipped = true;
            continue;
        }
        if (position(p) >= to)
            return true;
    }
    return false;
}

} // namespace vemi::db::detail
