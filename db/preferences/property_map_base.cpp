#include "db/preferences/property_map_base.h"

namespace vemi {

namespace pt = property_type;

template <typename Char>
std::shared_ptr<property_map_base<Char>> property_map_base<Char>::create(const string_type& name, bool sorted,
                                                                         std::int32_t version,
                                                                         std::uint32_t user_value)
{
    return std::make_shared<property_map_base>(name, sorted, version, user_value);
}

template <typename Char>
property_map_base<Char>::property_map_base(const string_type& name, bool sorted, std::int32_t version,
                                           std::uint32_t user_value)
    : m_name(name), m_user_value(user_value), m_sorted(sorted), m_version(version == -1 ? 2 : version)
{
}

template <typename Char>
typename property_map_base<Char>::property_pointer property_map_base<Char>::get_property(
    const string_type& name) const
{
    if (m_sorted) {
        auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : it->second;
    }
    for (const auto& entry : m_ordered)
        if (entry.name == name)
            return entry.value;
    return nullptr;
}

template <typename Char>
typename property_map_base<Char>::property_pointer property_map_base<Char>::find_property(const string_type& name,
                                                                                          bool create,
                                                                                          std::int32_t type)
{
    if (m_sorted) {
        auto it = m_index.find(name);
        if (it != m_index.end())
            return it->second;
    } else {
        for (const auto& entry : m_ordered)
            if (entry.name == name)
                return entry.value;
    }
    if (!create)
        return nullptr;
    property_pointer value = property::create(type);
    if (value)
        store(name, value, true);
    return value;
}

template <typename Char>
void property_map_base<Char>::store(const string_type& name, property_pointer value, bool append_blindly)
{
    if (m_sorted) {
        m_index[name] = std::move(value);
        return;
    }
    if (!append_blindly)
        for (auto& entry : m_ordered)
            if (entry.name == name) {
                entry.value = std::move(value);
                return;
            }
    m_ordered.push_back({name, std::move(value)});
}

template <typename Char>
bool property_map_base<Char>::put_property(const string_type& name, property_pointer value)
{
    store(name, std::move(value), false);
    return true;
}

template <typename Char>
typename property_map_base<Char>::ordered_entry* property_map_base<Char>::find_ordered_entry(const string_type& name)
{
    if (m_sorted)
        return nullptr;
    for (auto& entry : m_ordered)
        if (entry.name == name)
            return &entry;
    m_ordered.push_back({name, nullptr});
    return &m_ordered.back();
}

template <typename Char>
void property_map_base<Char>::clear()
{
    m_index.clear();
    m_ordered.clear();
}

template <typename Char>
bool property_map_base<Char>::remove_property(const string_type& name)
{
    if (m_sorted)
        return m_index.erase(name) > 0;
    for (auto it = m_ordered.begin(); it != m_ordered.end(); ++it)
        if (it->name == name) {
            m_ordered.erase(it);
            return true;
        }
    return false;
}

// ---- setters ----------------------------------------------------------------

template <typename Char>
bool property_map_base<Char>::set_char(const string_type& name, std::int8_t value)
{
    auto p = find_property(name, true, pt::int8);
    return p && p->set_char(value);
}

template <typename Char>
bool property_map_base<Char>::set_int(const string_type& name, std::int32_t value)
{
    auto p = find_property(name, true, pt::int32);
    return p && p->set_int(value);
}

template <typename Char>
bool property_map_base<Char>::set_int64(const string_type& name, std::int64_t value)
{
    auto p = find_property(name, true, pt::int64);
    return p && p->set_int64(value);
}

template <typename Char>
bool property_map_base<Char>::set_uchar(const string_type& name, std::uint8_t value)
{
    auto p = find_property(name, true, pt::uint8);
    return p && p->set_uchar(value);
}

template <typename Char>
bool property_map_base<Char>::set_uint(const string_type& name, std::uint32_t value)
{
    auto p = find_property(name, true, pt::uint32);
    return p && p->set_uint(value, pt::uint32);
}

template <typename Char>
bool property_map_base<Char>::set_float(const string_type& name, float value)
{
    auto p = find_property(name, true, pt::float32);
    return p && p->set_float(value);
}

template <typename Char>
bool property_map_base<Char>::set_string(const string_type& name, const string_type& value)
{
    auto p = find_property(name, true, pt::string);
    return p && p->set_string(value);
}

template <typename Char>
bool property_map_base<Char>::set_custom_value(const string_type& name, std::shared_ptr<custom_property_value> value)
{
    auto p = find_property(name, true, pt::custom);
    return p && p->set_custom_value(std::move(value), pt::custom);
}

template <typename Char>
bool property_map_base<Char>::set_file_transfer(const string_type& name, const file_transfer_base<Char>& value)
{
    auto p = find_property(name, true, pt::file_transfer);
    return p && p->set_file_transfer(value);
}

template <typename Char>
bool property_map_base<Char>::set_binary_value(const string_type& name, std::shared_ptr<binary_property_value> value)
{
    auto p = find_property(name, true, pt::binary);
    return p && p->set_binary_value(std::move(value));
}

// ---- getters ----------------------------------------------------------------

template <typename Char>
const typename property_map_base<Char>::property* property_map_base<Char>::lookup(const string_type& name,
                                                                                  const int& error,
                                                                                  int* missing) const
{
    if (error)
        return nullptr;
    property_pointer p = get_property(name);
    if (missing)
        *missing = p ? 0 : 1;
    return p.get(); // kept alive by the map for the caller's statement
}

template <typename Char>
std::int8_t property_map_base<Char>::get_char(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_char(error) : 0;
}

template <typename Char>
std::int32_t property_map_base<Char>::get_int(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_int(error) : 0;
}

template <typename Char>
std::int64_t property_map_base<Char>::get_int64(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_int64(error) : 0;
}

template <typename Char>
std::uint8_t property_map_base<Char>::get_uchar(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_uchar(error) : 0;
}

template <typename Char>
std::uint32_t property_map_base<Char>::get_uint(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_uint(error) : 0;
}

template <typename Char>
std::uint64_t property_map_base<Char>::get_uint64(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_uint64(error) : 0;
}

template <typename Char>
typename property_map_base<Char>::string_type property_map_base<Char>::get_string(const string_type& name,
                                                                                  int& error) const
{
    const property* p = lookup(name, error, nullptr);
    return p ? p->get_string(error) : string_type();
}

template <typename Char>
std::shared_ptr<custom_property_value> property_map_base<Char>::get_custom_value(const string_type& name,
                                                                                 int& error) const
{
    const property* p = lookup(name, error, nullptr);
    return p ? p->get_custom_value(error) : nullptr;
}

template <typename Char>
std::shared_ptr<unknown_custom_property_value> property_map_base<Char>::get_unknown_custom_value(
    const string_type& name, int& error) const
{
    const property* p = lookup(name, error, nullptr);
    return p ? p->get_unknown_custom_value(error) : nullptr;
}

template <typename Char>
void property_map_base<Char>::get_file_transfer(const string_type& name, file_transfer_base<Char>& out, int& error,
                                                int* missing) const
{
    const property* p = lookup(name, error, missing);
    if (!p)
        return;
    file_transfer_base<Char> value = p->get_file_transfer(error);
    if (!error)
        out = value;
}

template <typename Char>
std::shared_ptr<binary_property_value> property_map_base<Char>::get_binary_value(const string_type& name,
                                                                                 int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_binary_value(error) : nullptr;
}

// ---- whole map --------------------------------------------------------------

template <typename Char>
void property_map_base<Char>::copy_to(property_map_base& target) const
{
    if (&target == this)
        return;
    if (m_sorted)
        target.clear();
    for_each([&target](const string_type& name, const property_pointer& value) {
        if (!value)
            return;
        if (property_pointer copy = value->clone())
            target.store(name, std::move(copy), true);
    });
}

template <typename Char>
std::shared_ptr<property_map_base<Char>> property_map_base<Char>::clone() const
{
    auto copy = create(m_name, m_sorted, m_version, m_user_value);
    copy_to(*copy);
    return copy;
}

template <typename Char>
bool property_map_base<Char>::is_different(const property_map_base& other) const
{
    const std::size_t other_count = m_sorted ? other.m_index.size() : other.m_ordered.size();
    if (count() != other_count)
        return true;
    bool different = false;
    for_each([&](const string_type& name, const property_pointer& value) {
        if (different)
            return;
        property_pointer that = other.get_property(name);
        if (!that || !value || !that->equals(*value))
            different = true;
    });
    return different;
}

template <typename Char>
void property_map_base<Char>::merge_from(const property_map_base& source, bool overwrite)
{
    if (&source == this)
        return;
    source.for_each([&](const string_type& name, const property_pointer& value) {
        if (!value)
            return;
        if (property_pointer mine = get_property(name)) {
            if (overwrite)
                value->copy_value_to(*mine);
            return;
        }
        if (property_pointer copy = value->clone())
            put_property(name, std::move(copy));
    });
}

template class property_map_base<wchar_t>;
template class property_map_base<char>;

} // namespace vemi
