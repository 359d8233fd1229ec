#include "db/preferences/color_lut_base.h"

#include "core/values/blob.h"
#include "db/items/binary_io.h"
#include "db/preferences/control_points.h"
#include "db/preferences/preference_content.h"

namespace vemi::db {

template <typename Char>
std::shared_ptr<ocolor_lut_base_1_0_0_0<Char>> ocolor_lut_base_1_0_0_0<Char>::create(const string_type& type,
                                                                                     const string_type& version,
                                                                                     const string_type& id,
                                                                                     const string_type& name)
{
    auto item = std::make_shared<ocolor_lut_base_1_0_0_0>(type, version);
    item->header().id = id;
    item->name = name;
    return item_base<Char>::linked(std::move(item));
}

template <typename Char>
ocolor_lut_base_1_0_0_0<Char>::ocolor_lut_base_1_0_0_0(const string_type& type, const string_type& version)
    : color_lut_base<Char>(type, version)
{
    reset();
}

template <typename Char>
const std::uint8_t* ocolor_lut_base_1_0_0_0<Char>::get_table(int channel)
{
    if (channel < 0 || channel > 2)
        return nullptr;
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
    const auto channels = {+[](const point& p) -> double { return p.red; },
                           +[](const point& p) -> double { return p.green; },
                           +[](const point& p) -> double { return p.blue; }};
    int c = 0;
    for (auto value : channels) {
        // Entries that no pair of points covers read 0.
        if (m_tables[c].empty())
            m_tables[c].assign(256, 0);
        detail::interpolate_table(m_points, value, 1.0, m_tables[c].data());
        ++c;
    }
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::set_point(std::int32_t position, std::uint8_t red, std::uint8_t green,
                                              std::uint8_t blue, bool rebuild)
{
    if (detail::place_point(m_points, color_point{position, red, green, blue}) && rebuild)
        build_tables();
}

template <typename Char>
bool ocolor_lut_base_1_0_0_0<Char>::move_point(std::int32_t from, std::int32_t to, bool rebuild)
{
    if (!detail::move_point(m_points, from, to))
        return false;
    if (rebuild)
        build_tables();
    return true;
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::remove_point(std::int32_t position, bool rebuild)
{
    if (detail::erase_point(m_points, position) && rebuild)
        build_tables();
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::get_point(int index, std::int32_t& position, std::uint8_t& red,
                                              std::uint8_t& green, std::uint8_t& blue) const
{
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
    return detail::same_preference_content<ocolor_lut_base_1_0_0_0>(
        *this, other, [&](const ocolor_lut_base_1_0_0_0& that) {
            return m_points == that.m_points;
        });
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
    if (!other || other == this)
        return;
    other->m_points = m_points;
    for (auto& table : other->m_tables)
        table.clear();
    other->build_tables();
}

template <typename Char>
void ocolor_lut_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t) const
{
    detail::write_points(blob, m_points, [&](const color_point& p) {
        blob.write_int32(p.position);
        write_byte(blob, p.red);
        write_byte(blob, p.green);
        write_byte(blob, p.blue);
    });
}

template <typename Char>
bool ocolor_lut_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t)
{
    for (auto& table : m_tables)
        table.clear();
    const bool read = detail::read_points(blob, max_points, m_points, [&](color_point& p, int& error) {
        p.position = blob.read_int32(error);
        p.red = read_byte(blob, error);
        p.green = read_byte(blob, error);
        p.blue = read_byte(blob, error);
    });
    if (!read)
        reset();
    return read;
}

template class ocolor_lut_base_1_0_0_0<wchar_t>;
template class ocolor_lut_base_1_0_0_0<char>;

} // namespace vemi::db
