/*
 * Keeps a colour lookup table as control points, each a position with a red, green and blue byte,
 * inserted in position order and starting as black at 0 and white at 255. Three 256-entry byte
 * tables, one per channel, are interpolated from the points, lazily by get_table or at once when a
 * change asks for a rebuild; clearing a table marks it stale. Only the points are written, read,
 * copied and compared, never the tables. Both the wide and narrow text forms are instantiated.
 */
#include "db/color_lut_base.h"

#include "core/blob.h"
#include "db/binary_io.h"
#include "db/control_points.h"

namespace vemi::db {

template <typename Char>
std::shared_ptr<ocolor_lut_base_1_0_0_0<Char>> ocolor_lut_base_1_0_0_0<Char>::create(const string_type& type,
                                                                                     const string_type& version,
                                                                                     const string_type& id,
                                                                                     const string_type& name)
{
    // The item is filled through the shared pointer, then handed to item_base::linked, whose
    // result is returned.
    auto item = std::make_shared<ocolor_lut_base_1_0_0_0>(type, version);
    item->header().id = id;
    item->name = name;
    return item_base<Char>::linked(std::move(item));
}

template <typename Char>
ocolor_lut_base_1_0_0_0<Char>::ocolor_lut_base_1_0_0_0(const string_type& type, const string_type& version)
    : color_lut_base<Char>(type, version)
{
    // Every new item, including one from new_instance, starts with the two end points and no
    // tables.
    reset();
}

template <typename Char>
const std::uint8_t* ocolor_lut_base_1_0_0_0<Char>::get_table(int channel)
{
    if (channel < 0 || channel > 2)
        return nullptr;
    // An empty table is built on first request; with fewer than two points nothing is built and
    // the caller gets null. Channel 0 is red, 1 green, 2 blue, the order in which build_tables
    // fills them.
    if (m_tables[channel].empty())
        build_tables();
    return m_tables[channel].empty() ? nullptr : m_tables[channel].data();
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::build_tables()
{
    if (m_points.size() < 2)
        return;
    using point = color_point;
    const auto position = [](const point& p) { return p.position; };
    // The unary + turns each captureless lambda into a plain function pointer, so all three share
    // one type and can form this initializer list.
    const auto channels = {+[](const point& p) -> double { return p.red; },
                           +[](const point& p) -> double { return p.green; },
                           +[](const point& p) -> double { return p.blue; }};
    int c = 0;
    for (auto value : channels) {
        // Entries that no pair of points covers read 0.
        if (m_tables[c].empty())
            m_tables[c].assign(256, 0);
        detail::interpolate_table(m_points, position, value, 1.0, m_tables[c].data());
        ++c;
    }
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::set_point(std::int32_t position, std::uint8_t red, std::uint8_t green,
                                              std::uint8_t blue, bool rebuild)
{
    // The walk stops at the first point at or past position: an equal one takes the new colour, a
    // larger one gets the new point inserted in front of it. A position past every point changes
    // nothing and does not rebuild.
    for (auto it = m_points.begin(); it != m_points.end(); ++it) {
        if (it->position == position) {
            it->red = red;
            it->green = green;
            it->blue = blue;
        } else if (it->position > position) {
            m_points.insert(it, color_point{position, red, green, blue});
        } else {
            continue;
        }
        // Returning right after the change keeps the loop from touching it again, which the insert
        // has invalidated.
        if (rebuild)
            build_tables();
        return;
    }
}

template <typename Char>
bool ocolor_lut_base_1_0_0_0<Char>::move_point(std::int32_t from, std::int32_t to, bool rebuild)
{
    // The unsigned cast rejects negatives together with values over 255: -1 becomes 4294967295.
    if (static_cast<std::uint32_t>(to) > 255)
        return false;
    const color_point* moved = nullptr;
    bool occupied = false;
    for (const color_point& p : m_points) {
        if (p.position == from && !moved)
            moved = &p;
        // A point already at to blocks the move, except when to equals from.
        if (p.position == to && from != to)
            occupied = true;
    }
    if (!moved || occupied)
        return false;
    // set_point ignores a target that no remaining point reaches: refuse it
    // rather than drop the old point and report success.
    if (!detail::target_reachable(m_points, from, to, [](const color_point& p) { return p.position; }))
        return false;
    // The colour is copied before remove_point erases the point that moved refers to; removing
    // without a rebuild leaves one rebuild to set_point.
    const color_point colour = *moved;
    remove_point(from, false);
    set_point(to, colour.red, colour.green, colour.blue, rebuild);
    return true;
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::remove_point(std::int32_t position, bool rebuild)
{
    // Points at 0 and 255 are never removed.
    if (position == 0 || position == 255)
        return;
    for (auto it = m_points.begin(); it != m_points.end(); ++it)
        if (it->position == position) {
            m_points.erase(it);
            if (rebuild)
                build_tables();
            return;
        }
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::get_point(int index, std::int32_t& position, std::uint8_t& red,
                                              std::uint8_t& green, std::uint8_t& blue) const
{
    // An index out of range leaves all outputs as they were.
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size())
        return;
    const color_point& p = m_points[static_cast<std::size_t>(index)];
    position = p.position;
    red = p.red;
    green = p.green;
    blue = p.blue;
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::reset()
{
    m_points = {color_point{0, 0, 0, 0}, color_point{255, 255, 255, 255}};
    for (auto& table : m_tables)
        table.clear();
}

template <typename Char>
bool ocolor_lut_base_1_0_0_0<Char>::same_content(const item_base<Char>& other) const
{
    if (!preference_item_base<Char>::same_content(other))
        return false;
    const auto* that = dynamic_cast<const ocolor_lut_base_1_0_0_0*>(&other);
    if (!that)
        return false;
    // When either item lacks the payload field, the points are not compared and the items count as
    // equal.
    if (!(this->field_mask() & that->field_mask() & preference_field::payload))
        return true;
    if (m_points.size() != that->m_points.size())
        return false;
    // Points are compared pair by pair in stored order, positions and colours alike.
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const color_point& a = m_points[i];
        const color_point& b = that->m_points[i];
        if (a.position != b.position || a.red != b.red || a.green != b.green || a.blue != b.blue)
            return false;
    }
    return true;
}

template <typename Char>
typename item_base<Char>::pointer ocolor_lut_base_1_0_0_0<Char>::new_instance() const
{
    return std::make_shared<ocolor_lut_base_1_0_0_0>(string_type(), string_type());
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::copy_payload_to(preference_item_base<Char>& target) const
{
    auto* other = dynamic_cast<ocolor_lut_base_1_0_0_0*>(&target);
    // A target of another type, or this item itself, is left untouched.
    if (!other || other == this)
        return;
    other->m_points = m_points;
    // The target's stale tables are dropped and rebuilt at once from the copied points.
    for (auto& table : other->m_tables)
        table.clear();
    other->build_tables();
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t) const
{
    // Layout: an int32 count, then per point an int32 position and three bytes, 7 bytes each; the
    // default two points take 4 + 14 = 18 bytes.
    blob.write_int32(static_cast<std::int32_t>(m_points.size()));
    for (const color_point& p : m_points) {
        blob.write_int32(p.position);
        write_byte(blob, p.red);
        write_byte(blob, p.green);
        write_byte(blob, p.blue);
    }
}

template <typename Char>
bool ocolor_lut_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t)
{
    // Everything is cleared first, so tables are rebuilt on the next get_table.
    m_points.clear();
    for (auto& table : m_tables)
        table.clear();
    int error = 0;
    // A negative count becomes a large unsigned one and fails the max_points check.
    const auto count = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error || count > max_points) {
        reset();
        return false;
    }
    // The loop stops at the first error; points read by then are discarded by reset, which
    // restores the two default points.
    for (std::uint32_t i = 0; i < count && !error; ++i) {
        color_point p;
        p.position = blob.read_int32(error);
        p.red = read_byte(blob, error);
        p.green = read_byte(blob, error);
        p.blue = read_byte(blob, error);
        m_points.push_back(p);
    }
    if (error) {
        reset();
        return false;
    }
    return true;
}

// One instantiation per text form, matching the wide and narrow forms of the binary helpers.
template class ocolor_lut_base_1_0_0_0<wchar_t>;
template class ocolor_lut_base_1_0_0_0<char>;

} // namespace vemi::db
