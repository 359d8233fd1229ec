#pragma once

#include "db/preferences/control_point_item.h"
#include "db/preferences/preference_item_base.h"

#include <cstdint>
#include <string>

namespace vemi::db {

// One control point of an opacity table: a position (0 to 255 in use) and an
// opacity (0.0 transparent to 1.0 opaque in use).
struct opacity_point
{
    std::int32_t position = 0;
    double opacity = 0.0;

    friend bool operator==(const opacity_point&, const opacity_point&) = default;
};

// An opacity table ("OT"): control points in ascending position order and a
// 256-entry byte table (0 transparent to 255 opaque) built on demand.
// Payload: int32 point count (at most 256), then per point int32 position
// and double opacity.  The table is never stored.
template <typename Char>
class opacity_table_base : public preference_item_base<Char>
{
public:
    using preference_item_base<Char>::preference_item_base;

    // Builds the table when absent; null while there are fewer than two
    // points.
    virtual const std::uint8_t* get_table() = 0;
    virtual void build_table() = 0;
    // As the colour LUT's: a position beyond the last point is ignored.
    virtual void set_point(std::int32_t position, double opacity, bool rebuild) = 0;
    // False, changing nothing, when `to` lies outside 0..255 or beyond the
    // last point, when another point sits at `to` or no point at `from`.
    virtual bool move_point(std::int32_t from, std::int32_t to, bool rebuild) = 0;
    // The same, and the moved point takes `opacity`.
    virtual bool move_point(std::int32_t from, std::int32_t to, double opacity, bool rebuild) = 0;
    // The points at 0 and 255 are never removed.
    virtual void remove_point(std::int32_t position, bool rebuild) = 0;
    virtual int get_point_count() const = 0;
    virtual void get_point(int index, std::int32_t& position, double& opacity) const = 0;
    // The two default points (0, 0.0) and (255, 1.0), no table.
    virtual void reset() = 0;
};

// Format version "1.0.0.0".  Kept apart from the colour LUT's: each answers
// its own interface; what they share is control_point_item.
template <typename Char>
class oopacity_table_base_1_0_0_0
    : public control_point_item<oopacity_table_base_1_0_0_0<Char>, opacity_table_base<Char>, opacity_point, 1>
{
public:
    using oopacity_table_base_1_0_0_0::control_point_item::control_point_item;
    using oopacity_table_base_1_0_0_0::control_point_item::move_point;

    const std::uint8_t* get_table() override { return this->table(0); }
    void build_table() override { this->build(); }
    void set_point(std::int32_t position, double opacity, bool rebuild) override;
    bool move_point(std::int32_t from, std::int32_t to, double opacity, bool rebuild) override;
    void get_point(int index, std::int32_t& position, double& opacity) const override;
};

extern template class control_point_item<oopacity_table_base_1_0_0_0<wchar_t>, opacity_table_base<wchar_t>,
                                         opacity_point, 1>;
extern template class control_point_item<oopacity_table_base_1_0_0_0<char>, opacity_table_base<char>,
                                         opacity_point, 1>;
extern template class oopacity_table_base_1_0_0_0<wchar_t>;
extern template class oopacity_table_base_1_0_0_0<char>;

} // namespace vemi::db
