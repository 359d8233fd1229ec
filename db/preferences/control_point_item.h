#pragma once

#include "db/preferences/preference_item_base.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi::db {

// What the colour LUT and the opacity table share: control points in
// ascending position order, `Channels` 256-entry byte tables built from them
// on demand (never stored), and a payload of an int32 point count (at most
// max_points) followed by the points.  `Derived` is the concrete item and
// `Interface` its abstract base.  How a `Point` is stored, what it gives
// each channel and the default points come from the item's .cpp, which also
// instantiates this class (definitions in control_points.h).
template <typename Derived, typename Interface, typename Point, std::size_t Channels>
class control_point_item : public Interface
{
public:
    using string_type = typename Interface::string_type;
    using char_type = typename string_type::value_type;
    static constexpr std::uint32_t max_points = 256;

    static std::shared_ptr<Derived> create(const string_type& type, const string_type& version,
                                           const string_type& id, const string_type& name);
    control_point_item(const string_type& type, const string_type& version);

    bool move_point(std::int32_t from, std::int32_t to, bool rebuild) override;
    void remove_point(std::int32_t position, bool rebuild) override;
    int get_point_count() const override { return static_cast<int>(m_points.size()); }
    void reset() override;

    bool same_content(const item_base<char_type>& other) const override;
    typename item_base<char_type>::pointer new_instance() const override;
    void copy_payload_to(preference_item_base<char_type>& target) const override;
    void write_payload(core::blob& blob, std::int32_t version) const override;
    bool read_payload(core::blob& blob, std::uint32_t length, std::int32_t version) override;

protected:
    // The table of `channel`, built first when absent; null for another
    // channel and while there are fewer than two points.
    const std::uint8_t* table(int channel);
    // Builds every table; nothing while there are fewer than two points.
    void build();
    // Places `point` (see detail::place_point); builds when it took effect
    // and `rebuild` is set.
    void place(const Point& point, bool rebuild);
    // The point at `index`; null out of range.
    const Point* point_at(int index) const;

    std::vector<Point> m_points;

private:
    void clear_tables();

    std::array<std::vector<std::uint8_t>, Channels> m_tables; // each empty while absent
};

} // namespace vemi::db
