#include "db/preferences/opacity_table_base.h"

#include "core/values/blob.h"
#include "db/preferences/control_points.h"
#include "db/preferences/preference_content.h"

namespace vemi::db {

template <typename Char>
std::shared_ptr<oopacity_table_base_1_0_0_0<Char>> oopacity_table_base_1_0_0_0<Char>::create(
    const string_type& type, const string_type& version, const string_type& id, const string_type& name)
{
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
    if (m_table.empty())
        build_table();
    return m_table.empty() ? nullptr : m_table.data();
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::build_table()
{
    if (m_points.size() < 2)
        return;
    if (m_table.empty())
        m_table.assign(256, 0); // entries no pair covers read 0
    detail::interpolate_table(m_points, [](const opacity_point& p) { return p.opacity; }, 255.0, m_table.data());
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::set_point(std::int32_t position, double opacity, bool rebuild)
{
    if (detail::place_point(m_points, opacity_point{position, opacity}) && rebuild)
        build_table();
}

template <typename Char>
bool oopacity_table_base_1_0_0_0<Char>::move_point(std::int32_t from, std::int32_t to, bool rebuild)
{
    if (!detail::move_point(m_points, from, to))
        return false;
    if (rebuild)
        build_table();
    return true;
}

template <typename Char>
bool oopacity_table_base_1_0_0_0<Char>::move_point(std::int32_t from, std::int32_t to, double opacity, bool rebuild)
{
    if (!detail::move_point(m_points, from, to))
        return false;
    for (opacity_point& p : m_points)
        if (p.position == to) {
            p.opacity = opacity;
            break;
        }
    if (rebuild)
        build_table();
    return true;
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::remove_point(std::int32_t position, bool rebuild)
{
    if (detail::erase_point(m_points, position) && rebuild)
        build_table();
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::get_point(int index, std::int32_t& position, double& opacity) const
{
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
    return detail::same_preference_content<oopacity_table_base_1_0_0_0>(
        *this, other, [&](const oopacity_table_base_1_0_0_0& that) {
            return m_points == that.m_points;
        });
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
    if (!other || other == this)
        return;
    other->m_points = m_points;
    other->m_table.clear();
    other->build_table();
}

template <typename Char>
void oopacity_table_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t) const
{
    detail::write_points(blob, m_points, [&](const opacity_point& p) {
        blob.write_int32(p.position);
        blob.write_double(p.opacity);
    });
}

template <typename Char>
bool oopacity_table_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t)
{
    m_table.clear();
    const bool read = detail::read_points(blob, max_points, m_points, [&](opacity_point& p, int& error) {
        p.position = blob.read_int32(error);
        p.opacity = blob.read_double(error);
    });
    if (!read)
        reset();
    return read;
}

template class oopacity_table_base_1_0_0_0<wchar_t>;
template class oopacity_table_base_1_0_0_0<char>;

} // namespace vemi::db
