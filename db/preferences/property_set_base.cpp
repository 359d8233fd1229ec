#include "db/preferences/property_set_base.h"

#include "core/values/blob.h"
#include "db/items/binary_io.h"
#include "db/preferences/preference_content.h"

namespace vemi::db {

template <typename Char>
std::shared_ptr<oproperty_set_base_1_0_0_0<Char>> oproperty_set_base_1_0_0_0<Char>::create(
    const string_type& type, const string_type& version, const string_type& id, const string_type& name)
{
    auto set = std::make_shared<oproperty_set_base_1_0_0_0>(type, version);
    set->header().id = id;
    set->name = name;
    return item_base<Char>::linked(std::move(set));
}

template <typename Char>
oproperty_set_base_1_0_0_0<Char>::oproperty_set_base_1_0_0_0(const string_type& type, const string_type& version)
    : property_set_base<Char>(type, version)
{
}

template <typename Char>
bool oproperty_set_base_1_0_0_0<Char>::add_group(map_pointer group)
{
    // Rejects null and any name already present, which keeps group names unique. For example,
    // adding a second "General" group returns false and leaves the list unchanged.
    if (!group || find_group(group->get_name()))
        return false;
    m_groups.push_back(std::move(group));
    return true;
}

template <typename Char>
bool oproperty_set_base_1_0_0_0<Char>::add_groups(const std::list<map_pointer>& groups)
{
    bool all = true;
    // add_group is called before the && so that every group is tried even after a rejection. The
    // result is false when any group was refused.
    for (const map_pointer& group : groups)
        all = add_group(group) && all;
    return all;
}

template <typename Char>
bool oproperty_set_base_1_0_0_0<Char>::remove_group(const string_type& name)
{
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
        if ((*it)->get_name() == name) {
            m_groups.erase(it);
            return true;
        }
    return false;
}

template <typename Char>
typename oproperty_set_base_1_0_0_0<Char>::map_pointer oproperty_set_base_1_0_0_0<Char>::find_group(
    const string_type& name) const
{
    for (const map_pointer& group : m_groups)
        if (group->get_name() == name)
            return group;
    return nullptr;
}

template <typename Char>
void oproperty_set_base_1_0_0_0<Char>::list_groups(std::list<map_pointer>& out) const
{
    // Appends to `out` without clearing it, and hands out the set's own maps rather than copies.
    out.insert(out.end(), m_groups.begin(), m_groups.end());
}

template <typename Char>
void oproperty_set_base_1_0_0_0<Char>::merge(const property_set_base<Char>& other, bool overwrite)
{
    if (&other == this)
        return;
    std::list<map_pointer> groups;
    other.list_groups(groups);
    // A group whose name matches one here merges into it. An unmatched group is cloned, so this
    // set never shares a map with `other`.
    for (const map_pointer& group : groups) {
        if (map_pointer mine = find_group(group->get_name()))
            mine->merge_from(*group, overwrite);
        else
            m_groups.push_back(group->clone());
    }
}

template <typename Char>
bool oproperty_set_base_1_0_0_0<Char>::groups_differ(const property_set_base<Char>& other) const
{
    std::list<map_pointer> groups;
    other.list_groups(groups);
    // Group counts are compared first. Then each group here must find a group of the same name in
    // `other` whose properties are not different.
    if (groups.size() != m_groups.size())
        return true;
    for (const map_pointer& group : m_groups) {
        map_pointer that = other.find_group(group->get_name());
        if (!that || group->is_different(*that))
            return true;
    }
    return false;
}

template <typename Char>
std::shared_ptr<property_base<Char>> oproperty_set_base_1_0_0_0<Char>::get_property(const string_type& group,
                                                                                    const string_type& key) const
{
    map_pointer map = find_group(group);
    return map ? map->get_property(key) : nullptr;
}

template <typename Char>
bool oproperty_set_base_1_0_0_0<Char>::same_content(const item_base<Char>& other) const
{
    return detail::same_preference_content<property_set_base<Char>>(
        *this, other, [&](const property_set_base<Char>& that) {
            // Comparing a set with itself is decided at once without walking the groups.
            return &that == this || !groups_differ(that);
        });
}

template <typename Char>
typename item_base<Char>::pointer oproperty_set_base_1_0_0_0<Char>::new_instance() const
{
    return std::make_shared<oproperty_set_base_1_0_0_0>(string_type(), string_type());
}

template <typename Char>
void oproperty_set_base_1_0_0_0<Char>::copy_payload_to(preference_item_base<Char>& target) const
{
    // Only a target of this same class takes the groups. After clearing, merge with overwrite
    // finds no group by name, so each one is cloned into the target.
    auto* other = dynamic_cast<oproperty_set_base_1_0_0_0*>(&target);
    if (!other || other == this)
        return;
    other->m_groups.clear();
    other->merge(*this, true);
}

template <typename Char>
void oproperty_set_base_1_0_0_0<Char>::write_payload(core::blob& blob, std::int32_t version) const
{
    blob.write_int32(static_cast<std::int32_t>(m_groups.size()));
    for (const map_pointer& group : m_groups) {
        write_text(blob, group->get_name());
        write_byte(blob, group->is_sorted() ? 1 : 0);
        // The property count is known only after the walk, because null entries are skipped. For
        // example, three entries with one null write 2 at the placeholder.
        const std::uint32_t position = write_placeholder(blob);
        std::int32_t count = 0;
        group->for_each([&](const string_type& name, const std::shared_ptr<property_base<Char>>& value) {
            if (!value)
                return;
            write_text(blob, name);
            // A custom value of a kind this program does not know was read as
            // type 17 with its bytes: it goes back as the type 16 it came as,
            // in the same framing, so the set survives a save byte for byte.
            const std::int32_t type =
                value->type() == property_type::unknown_custom ? property_type::custom : value->type();
            blob.write_int32(type);
            value->write(blob, version);
            ++count;
        });
        patch_count(blob, position, count);
    }
}

template <typename Char>
bool oproperty_set_base_1_0_0_0<Char>::read_payload(core::blob& blob, std::uint32_t, std::int32_t version)
{
    m_groups.clear();
    int error = 0;
    // A negative count turns into a value of 2^31 or more here before the cap check.
    const auto group_count = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error || group_count > max_groups)
        return false;
    for (std::uint32_t g = 0; g < group_count && !error; ++g) {
        string_type group_name;
        read_text(blob, group_name, error);
        const std::uint8_t sorted = read_byte(blob, error);
        if (error)
            break;
        // A sorted flag of exactly 1 makes a sorted map, and any other byte makes an ordered one.
        // Each map takes the blob's version and a user value of 0.
        auto group = map_type::create(group_name, sorted == 1, version, 0);
        const auto property_count = static_cast<std::uint32_t>(blob.read_int32(error));
        if (error || property_count > max_properties) {
            error = 1;
            break;
        }
        for (std::uint32_t p = 0; p < property_count && !error; ++p) {
            string_type name;
            read_text(blob, name, error);
            const std::int32_t type = blob.read_int32(error);
            // An empty property name is refused, since a map keys its properties by name.
            if (error || name.empty()) {
                error = 1;
                break;
            }
            // An unknown type code yields no property, and the whole read fails.
            auto value = property_base<Char>::create(type);
            if (!value || !value->read(blob, version)) {
                error = 1;
                break;
            }
            group->put_property(name, std::move(value));
        }
        // This also runs after a failure inside the property loop, so m_groups can hold a partly
        // read group when the function returns false.
        m_groups.push_back(std::move(group));
    }
    return !error;
}

template class property_set_base<wchar_t>;
template class property_set_base<char>;
template class oproperty_set_base_1_0_0_0<wchar_t>;
template class oproperty_set_base_1_0_0_0<char>;

} // namespace vemi::db
