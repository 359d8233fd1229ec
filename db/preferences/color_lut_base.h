#pragma once

#include "db/preferences/control_point_item.h"
#include "db/preferences/preference_item_base.h"

#include <cstdint>
#include <string>

namespace vemi::db {

// One control point of a colour LUT: a position (0 to 255 in use) and a
// colour.
struct color_point
{
    std::int32_t position = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const color_point&, const color_point&) = default;
};

// A colour lookup table ("CL"): control points in ascending position order
// and three 256-entry tables (red, green, blue) built from them on demand.
// Payload: int32 point count (at most 256), then per point int32 position
// and three bytes red, green, blue.  The tables are never stored.
template <typename Char>
class color_lut_base : public preference_item_base<Char>
{
public:
    using preference_item_base<Char>::preference_item_base;

    virtual int get_bits() const = 0;
    // Channel 0 red, 1 green, 2 blue; builds the tables when absent.  Null
    // for any other channel and while the LUT has fewer than two points.
    virtual const std::uint8_t* get_table(int channel) = 0;
    virtual void build_tables() = 0;
    // Replaces the colour at `position`, or inserts a point before the first
    // one further on; a position beyond the last point, or any position of
    // an empty list, is ignored.
    virtual void set_point(std::int32_t position, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                           bool rebuild) = 0;
    // False, changing nothing, when `to` lies outside 0..255 or beyond the
    // last point, when another point sits at `to` or no point at `from`.
    virtual bool move_point(std::int32_t from, std::int32_t to, bool rebuild) = 0;
    // The points at 0 and 255 are never removed.
    virtual void remove_point(std::int32_t position, bool rebuild) = 0;
    virtual int get_point_count() const = 0;
    // Writes nothing when `index` is out of range.
    virtual void get_point(int index, std::int32_t& position, std::uint8_t& red, std::uint8_t& green,
                           std::uint8_t& blue) const = 0;
    // The two default points (0, black) and (255, white), no tables.
    virtual void reset() = 0;
};

// Format version "1.0.0.0".  Kept apart from the opacity table's: each
// answers its own interface; what they share is control_point_item.
template <typename Char>
class ocolor_lut_base_1_0_0_0
    : public control_point_item<ocolor_lut_base_1_0_0_0<Char>, color_lut_base<Char>, color_point, 3>
{
public:
    using ocolor_lut_base_1_0_0_0::control_point_item::control_point_item;

    int get_bits() const override { return 8; }
    const std::uint8_t* get_table(int channel) override { return this->table(channel); }
    void build_tables() override { this->build(); }
    void set_point(std::int32_t position, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                   bool rebuild) override;
    void get_point(int index, std::int32_t& position, std::uint8_t& red, std::uint8_t& green,
                   std::uint8_t& blue) const override;
};

extern template class control_point_item<ocolor_lut_base_1_0_0_0<wchar_t>, color_lut_base<wchar_t>, color_point, 3>;
extern template class control_point_item<ocolor_lut_base_1_0_0_0<char>, color_lut_base<char>, color_point, 3>;
extern template class ocolor_lut_base_1_0_0_0<wchar_t>;
extern template class ocolor_lut_base_1_0_0_0<char>;

} // namespace vemi::db
