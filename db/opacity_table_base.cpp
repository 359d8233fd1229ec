/*
 * Keeps an opacity curve as a list of control points (position, opacity) and derives from it a
 * 256-byte lookup table on demand. set_point, move_point and remove_point insert in position order
 * and can rebuild the table at once when rebuild is true. reset, copy_payload_to and read_payload
 * clear the table instead, and get_table rebuilds it lazily on the next call. Only the points are
 * the payload: write_payload and read_payload store them, same_content compares them, and the
 * table is never stored.
 */
#include "db/opacity_table_base.h"

#include "core/blob.h"
#include "db/control_points.h"

namespace vemi::db {

namespace {

// Key extractor handed to the detail helpers, which work on positions only.
std::int32_t position_of(const opacity_point& p)
{
    return p.position;
}

} // namespace

template <typename Char>
std::shared_ptr<oopacity_table_base_1_0_0_0<Char>> oopacity_table_base_1_0_0_0<Char>::create(
    const string_type& type, const string_type& version, const string_type& id, const string_type& name)
{
    // The constructor has already called reset, so a new table starts with the two-point ramp from
    // 0 to 1.
    auto item = std::make_shared<oopacity_table_base_1_0_0_0>(type, version);
    item->header().id = id;
    item->name = name;
    return item_base<Char>::linked(std::move(item));
}

template <typename Char>
oopacity_table_base_1_0_0_0<Char>::oopacity_table_base_1_0_0_0(const string_type& type, const string_type& version)
    : opacity_table_base<Char>(type, version)
{
    reset();
}

template <typename Char>
const std::uint8_t* oopacity_table_base_1_0_0_0<Char>::get_table()
{
    // An empty table means "not built yet", so the first call after reset, copy or read rebuilds
    // it. With fewer than two points it stays empty and nullptr is returned.
    if (m_table.empty())
        build_table();
    return m_table.empty() ? nullptr : m_table.data();
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::build_table()
{
    if (m_points.size() < 2)
        return;
    // The buffer is allocated once and then overwritten in place on every later rebuild.
    if (m_table.empty())
        m_table.assign(256, 0); // entries no pair covers read 0
    // Opacities in 0..1 are scaled by 255 into byte entries.
    detail::interpolate_table(
        m_points, position_of, [](const opacity_point& p) { return p.opacity; }, 255.0, m_table.data());
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::set_point(std::int32_t position, double opacity, bool rebuild)
{
    // Walks the points in order: an equal position updates that point in place, and the first
    // greater position gets the new point inserted before it. For example, with points at 0 and
    // 255, set_point(128, 0.5) inserts between them. Iterators are not reused after the insert,
    // because the loop returns at once.
    for (auto it = m_points.begin(); it != m_points.end(); ++it) {
        if (it->position == position)
            it->opacity = opacity;
        else if (it->position > position)
            m_points.insert(it, opacity_point{position, opacity});
        else
            continue;
        if (rebuild)
            build_table();
        return;
    }
}

template <typename Char>
bool oopacity_table_base_1_0_0_0<Char>::move_point(std::int32_t from, std::int32_t to, bool rebuild)
{
    // The unsigned cast also rejects negative targets, so only 0..255 passes.
    if (static_cast<std::uint32_t>(to) > 255)
        return false;
    const opacity_point* moved = nullptr;
    // One pass finds the point to move and refuses a target that another point already occupies;
    // from == to is allowed and just resets the same opacity.
    for (const opacity_point& p : m_points) {
        if (p.position == from && !moved)
            moved = &p;
        if (p.position == to && from != to)
            return false;
    }
    if (!moved || !detail::target_reachable(m_points, from, to, position_of))
        return false;
    // The opacity is copied before remove_point erases the element that moved points to.
    const double opacity = moved->opacity;
    if (from != to)
        remove_point(from, false);
    set_point(to, opacity, rebuild);
    return true;
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::remove_point(std::int32_t position, bool rebuild)
{
    // The end points 0 and 255 can't be removed, so the curve keeps both ends.
    if (position == 0 || position == 255)
        return;
    for (auto it = m_points.begin(); it != m_points.end(); ++it)
        if (it->position == position) {
            m_points.erase(it);
            if (rebuild)
                build_table();
            return;
        }
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::get_point(int index, std::int32_t& position, double& opacity) const
{
    // An out-of-range index leaves position and opacity as the caller passed them.
    if (index < 0 || static_cast<std::size_t>(index) >= m_points.size())
        return;
    position = m_points[static_cast<std::size_t>(index)].position;
    opacity = m_points[static_cast<std::size_t>(index)].opacity;
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::reset()
{
    m_points = {opacity_point{0, 0.0}, opacity_point{255, 1.0}};
    m_table.clear();
}

template <typename Char>
bool oopacity_table_base_1_0_0_0<Char>::same_content(const item_base<Char>& other) const
{
    if (!preference_item_base<Char>::same_content(other))
        return false;
    const auto* that = dynamic_cast<const oopacity_table_base_1_0_0_0*>(&other);
    if (!that)
        return false;
    // If either side lacks the payload bit in its field mask, the points are not compared and the
    // items count as equal.
    if (!(this->field_mask() & that->field_mask() & preference_field::payload))
        return true;
    if (m_points.size() != that->m_points.size())
        return false;
    // Exact comparison, point by point in list order, including the double opacities.
    for (std::size_t i = 0; i < m_points.size(); ++i)
        if (m_points[i].position != that->m_points[i].position || m_points[i].opacity != that->m_points[i].opacity)
            return false;
    return true;
}

template <typename Char>
typename item_base<Char>::pointer oopacity_table_base_1_0_0_0<Char>::new_instance() const
{
    return std::make_shared<oopacity_table_base_1_0_0_0>(string_type(), string_type());
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::copy_payload_to(preference_item_base<Char>& target) const
{
    auto* other = dynamic_cast<oopacity_table_base_1_0_0_0*>(&target);
    // Copying onto itself is skipped, which would otherwise clear and rebuild the same table.
    if (!other || other == this)
        return;
    other->m_points = m_points;
    other->m_table.clear();
    other->build_table();
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t) const
{
    // Layout: an int32 count, then an int32 position and a double opacity for each point.
    blob.write_int32(static_cast<std::int32_t>(m_points.size()));
    for (const opacity_point& p : m_points) {
        blob.write_int32(p.position);
        blob.write_double(p.opacity);
    }
}

template <typename Char>
bool oopacity_table_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t)
{
    m_points.clear();
    m_table.clear();
    int error = 0;
    // The unsigned cast turns a negative count into a huge one, so the max_points check rejects it
    // as well.
    const auto count = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error || count > max_points) {
        reset();
        return false;
    }
    // The error flag is checked in the loop condition; a point read after the first failure is
    // discarded by the reset below.
    for (std::uint32_t i = 0; i < count && !error; ++i) {
        opacity_point p;
        p.position = blob.read_int32(error);
        p.opacity = blob.read_double(error);
        m_points.push_back(p);
    }
    if (error) {
        // Any failed read leaves the default two-point curve rather than a partial list.
        reset();
        return false;
    }
    return true;
}

// Explicit instantiations for wide and narrow strings, the only two this file provides.
template class oopacity_table_base_1_0_0_0<wchar_t>;
template class oopacity_table_base_1_0_0_0<char>;

} // namespace vemi::db
