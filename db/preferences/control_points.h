#pragma once

// Shared by the colour LUT and the opacity table: editing a list of control
// points and turning it into a 256-entry byte table.  A point is any struct
// with an int32 `position`; the lists are kept in ascending position order.
// Also the definitions of control_point_item, for the two items' .cpp files.

#include "core/values/blob.h"
#include "db/preferences/control_point_item.h"
#include "db/preferences/preference_content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vemi::db::detail {

// What a control point item's .cpp says of its point type:
//   static std::vector<Point> defaults();   the points of a new or reset item
//   static double value(const Point&, std::size_t channel);
//   static constexpr double scale;          a value's factor to a table entry
//   static void write(core::blob&, const Point&);
//   static void read(core::blob&, Point&, int& error);
template <typename Point>
struct point_format;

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
// first value, a pair that runs backwards writes nothing.  `value(p)` reads
// a point's value.  Entries no pair covers keep their value.
template <typename Point, typename Value>
void interpolate_table(const std::vector<Point>& points, Value value, double scale, std::uint8_t* table)
{
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Point& p = points[i];
        const Point& q = points[i + 1];
        const int a = std::clamp<std::int32_t>(p.position, 0, 255);
        const int b = std::clamp<std::int32_t>(q.position, 0, 255);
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

// Replaces the first point at `point.position`, or inserts `point` before
// the first one further on.  False, changing nothing, when no point lies at
// or beyond it (a position past the last point, or an empty list).
template <typename Point>
bool place_point(std::vector<Point>& points, const Point& point)
{
    for (auto it = points.begin(); it != points.end(); ++it) {
        if (it->position == point.position) {
            *it = point;
            return true;
        }
        if (it->position > point.position) {
            points.insert(it, point);
            return true;
        }
    }
    return false;
}

// Removes the first point at `position`; the points at 0 and 255 are never
// removed.  True when a point went.
template <typename Point>
bool erase_point(std::vector<Point>& points, std::int32_t position)
{
    if (position == 0 || position == 255)
        return false;
    for (auto it = points.begin(); it != points.end(); ++it)
        if (it->position == position) {
            points.erase(it);
            return true;
        }
    return false;
}

// Whether place_point(to) takes effect once the point at `from` was removed
// (the points at 0 and 255 are never removed): some remaining point must lie
// at or beyond `to`.
template <typename Point>
bool target_reachable(const std::vector<Point>& points, std::int32_t from, std::int32_t to)
{
    const bool removable = from != 0 && from != 255;
    bool skipped = false;
    for (const Point& p : points) {
        if (removable && !skipped && p.position == from && from != to) {
            skipped = true;
            continue;
        }
        if (p.position >= to)
            return true;
    }
    return false;
}

// Moves the first point at `from` to `to`, keeping its value.  False,
// changing nothing, when `to` lies outside 0..255, when another point sits at
// `to`, when no point sits at `from`, or when the point could not be placed
// again (`to` beyond the last remaining point): the move never drops a point
// and reports success.
template <typename Point>
bool move_point(std::vector<Point>& points, std::int32_t from, std::int32_t to)
{
    if (static_cast<std::uint32_t>(to) > 255)
        return false;
    const Point* moved = nullptr;
    for (const Point& p : points) {
        if (p.position == from && !moved)
            moved = &p;
        if (p.position == to && from != to)
            return false;
    }
    if (!moved || !target_reachable(points, from, to))
        return false;
    Point point = *moved;
    point.position = to;
    if (from != to)
        erase_point(points, from);
    place_point(points, point);
    return true;
}

// The stored list: int32 point count, then each point through `write_one(p)`.
template <typename Point, typename WriteOne>
void write_points(core::blob& blob, const std::vector<Point>& points, WriteOne write_one)
{
    blob.write_int32(static_cast<std::int32_t>(points.size()));
    for (const Point& p : points)
        write_one(p);
}

// Reads the stored list into `points` (emptied first), each point through
// `read_one(p, error)`.  False when the blob runs short or the count is above
// `max_points`; `points` then holds what was read, for the caller to reset.
template <typename Point, typename ReadOne>
bool read_points(core::blob& blob, std::uint32_t max_points, std::vector<Point>& points, ReadOne read_one)
{
    points.clear();
    int error = 0;
    const auto count = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error || count > max_points)
        return false;
    for (std::uint32_t i = 0; i < count && !error; ++i) {
        Point p;
        read_one(p, error);
        points.push_back(p);
    }
    return !error;
}

} // namespace vemi::db::detail

namespace vemi::db {

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
std::shared_ptr<Derived> control_point_item<Derived, Interface, Point, Channels>::create(const string_type& type, const string_type& version, const string_type& id,
                                   const string_type& name)
{
    auto item = std::make_shared<Derived>(type, version);
    item->header().id = id;
    item->name = name;
    return item_base<char_type>::linked(std::move(item));
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
control_point_item<Derived, Interface, Point, Channels>::control_point_item(const string_type& type, const string_type& version) : Interface(type, version)
{
    reset();
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
const std::uint8_t* control_point_item<Derived, Interface, Point, Channels>::table(int channel)
{
    if (channel < 0 || static_cast<std::size_t>(channel) >= Channels)
        return nullptr;
    auto& table = m_tables[static_cast<std::size_t>(channel)];
    if (table.empty())
        build();
    return table.empty() ? nullptr : table.data();
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
void control_point_item<Derived, Interface, Point, Channels>::build()
{
    if (m_points.size() < 2)
        return;
    using format = detail::point_format<Point>;
    for (std::size_t c = 0; c < Channels; ++c) {
        // Entries that no pair of points covers read 0.
        if (m_tables[c].empty())
            m_tables[c].assign(256, 0);
        detail::interpolate_table(
            m_points, [c](const Point& p) { return format::value(p, c); }, format::scale, m_tables[c].data());
    }
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
void control_point_item<Derived, Interface, Point, Channels>::place(const Point& point, bool rebuild)
{
    if (detail::place_point(m_points, point) && rebuild)
        build();
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
const Point* control_point_item<Derived, Interface, Point, Channels>::point_at(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size())
        return nullptr;
    return &m_points[static_cast<std::size_t>(index)];
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
bool control_point_item<Derived, Interface, Point, Channels>::move_point(std::int32_t from, std::int32_t to, bool rebuild)
{
    if (!detail::move_point(m_points, from, to))
        return false;
    if (rebuild)
        build();
    return true;
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
void control_point_item<Derived, Interface, Point, Channels>::remove_point(std::int32_t position, bool rebuild)
{
    if (detail::erase_point(m_points, position) && rebuild)
        build();
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
void control_point_item<Derived, Interface, Point, Channels>::clear_tables()
{
    for (auto& table : m_tables)
        table.clear();
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
void control_point_item<Derived, Interface, Point, Channels>::reset()
{
    m_points = detail::point_format<Point>::defaults();
    clear_tables();
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
bool control_point_item<Derived, Interface, Point, Channels>::same_content(const item_base<char_type>& other) const
{
    return detail::same_preference_content<Derived>(*this, other,
                                                    [&](const Derived& that) { return m_points == that.m_points; });
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
typename item_base<typename control_point_item<Derived, Interface, Point, Channels>::char_type>::pointer control_point_item<Derived, Interface, Point, Channels>::new_instance() const
{
    return std::make_shared<Derived>(string_type(), string_type());
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
void control_point_item<Derived, Interface, Point, Channels>::copy_payload_to(preference_item_base<char_type>& target) const
{
    control_point_item* other = dynamic_cast<Derived*>(&target);
    if (!other || other == this)
        return;
    other->m_points = m_points;
    other->clear_tables();
    other->build();
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
void control_point_item<Derived, Interface, Point, Channels>::write_payload(core::blob& blob, std::int32_t) const
{
    detail::write_points(blob, m_points, [&](const Point& p) { detail::point_format<Point>::write(blob, p); });
}

template <typename Derived, typename Interface, typename Point, std::size_t Channels>
bool control_point_item<Derived, Interface, Point, Channels>::read_payload(core::blob& blob, std::uint32_t, std::int32_t)
{
    clear_tables();
    const bool read = detail::read_points(blob, max_points, m_points, [&](Point& p, int& error) {
        detail::point_format<Point>::read(blob, p, error);
    });
    if (!read)
        reset();
    return read;
}

} // namespace vemi::db
