#pragma once

#include "db/preferences/preference_item_base.h"
#include "db/preferences/property_map_base.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi::db {

// The preference item "PS": named groups of typed settings, each group a
// property map ("PS_GENERAL" group "VIEWER", "PS_SHORTCUTS" one group per
// category ...).
template <typename Char>
class property_set_base : public preference_item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using map_type = property_map_base<Char>;
    using map_pointer = std::shared_ptr<map_type>;

    using preference_item_base<Char>::preference_item_base;

    // Appends the map itself; false for an empty pointer or a name in use.
    virtual bool add_group(map_pointer group) = 0;
    // True only when every group was added.
    virtual bool add_groups(const std::list<map_pointer>& groups) = 0;
    virtual bool remove_group(const string_type& name) = 0;
    virtual map_pointer find_group(const string_type& name) const = 0;
    // Appends the groups themselves (shared) in order.
    virtual void list_groups(std::list<map_pointer>& out) const = 0;
    // Groups this set lacks are added as clones; groups both have merge
    // property by property (merge_from).
    virtual void merge(const property_set_base& other, bool overwrite) = 0;
    virtual bool groups_differ(const property_set_base& other) const = 0;
    virtual std::shared_ptr<property_base<Char>> get_property(const string_type& group,
                                                              const string_type& key) const = 0;
};

// Format version "1.0.0.0".  Payload: int32 group count (at most 20000),
// then per group its name (text), a sorted byte (1 sorted, else ordered), an
// int32 property count (at most 20000, patched after the properties) and per
// property its name (text, not empty), int32 type code and value.
template <typename Char>
class oproperty_set_base_1_0_0_0 : public property_set_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using map_type = property_map_base<Char>;
    using map_pointer = std::shared_ptr<map_type>;

    static constexpr std::uint32_t max_groups = 20000;
    static constexpr std::uint32_t max_properties = 20000;

    // A new set linked to an empty parent.
    static std::shared_ptr<oproperty_set_base_1_0_0_0> create(const string_type& type, const string_type& version,
                                                              const string_type& id, const string_type& name);

    oproperty_set_base_1_0_0_0(const string_type& type, const string_type& version);

    bool add_group(map_pointer group) override;
    bool add_groups(const std::list<map_pointer>& groups) override;
    bool remove_group(const string_type& name) override;
    map_pointer find_group(const string_type& name) const override;
    void list_groups(std::list<map_pointer>& out) const override;
    void merge(const property_set_base<Char>& other, bool overwrite) override;
    bool groups_differ(const property_set_base<Char>& other) const override;
    std::shared_ptr<property_base<Char>> get_property(const string_type& group,
                                                      const string_type& key) const override;

    bool same_content(const item_base<Char>& other) const override;
    typename item_base<Char>::pointer new_instance() const override;
    void copy_payload_to(preference_item_base<Char>& target) const override;
    void write_payload(core::blob& blob, std::int32_t version) const override;
    bool read_payload(core::blob& blob, std::uint32_t length, std::int32_t version) override;

private:
    std::vector<map_pointer> m_groups;
};

// The item as a property set, or null when it is of another class.
template <typename Char>
std::shared_ptr<property_set_base<Char>> as_property_set(const std::shared_ptr<preference_item_base<Char>>& item)
{
    return std::dynamic_pointer_cast<property_set_base<Char>>(item);
}

extern template class property_set_base<wchar_t>;
extern template class property_set_base<char>;
extern template class oproperty_set_base_1_0_0_0<wchar_t>;
extern template class oproperty_set_base_1_0_0_0<char>;

} // namespace vemi::db
