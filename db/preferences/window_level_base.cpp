#include "db/preferences/window_level_base.h"

#include "core/values/blob.h"
#include "db/preferences/preference_content.h"

namespace vemi::db {

template <typename Char>
std::shared_ptr<owindow_level_base_1_0_0_0<Char>> owindow_level_base_1_0_0_0<Char>::create(
    const string_type& type, const string_type& version, const string_type& id, const string_type& name)
{
    auto item = std::make_shared<owindow_level_base_1_0_0_0>(type, version);
    item->header().id = id;
    item->name = name;
    return item_base<Char>::linked(std::move(item));
}

template <typename Char>
bool owindow_level_base_1_0_0_0<Char>::same_content(const item_base<Char>& other) const
{
    return detail::same_preference_content<window_level_base<Char>>(
        *this, other, [&](const window_level_base<Char>& that) {
            return m_center == that.get_center() && m_width == that.get_width();
        });
}

template <typename Char>
typename item_base<Char>::pointer owindow_level_base_1_0_0_0<Char>::new_instance() const
{
    // Empty type and version. The payload keeps the member defaults until it is read or copied
    // into.
    return std::make_shared<owindow_level_base_1_0_0_0>(string_type(), string_type());
}

template <typename Char>
void owindow_level_base_1_0_0_0<Char>::copy_payload_to(preference_item_base<Char>& target) const
{
    // A target of another class is left unchanged.
    if (auto* other = dynamic_cast<window_level_base<Char>*>(&target)) {
        other->set_center(m_center);
        other->set_width(m_width);
    }
}

template <typename Char>
void owindow_level_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t) const
{
    blob.write_double(m_center);
    blob.write_double(m_width);
}

template <typename Char>
bool owindow_level_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t)
{
    // One error flag serves both reads. The members are assigned only after both succeed, so a
    // failed read leaves centre and width as they were.
    int error = 0;
    const double center = blob.read_double(error);
    const double width = blob.read_double(error);
    if (error)
        return false;
    m_center = center;
    m_width = width;
    return true;
}

template class owindow_level_base_1_0_0_0<wchar_t>;
template class owindow_level_base_1_0_0_0<char>;

} // namespace vemi::db
