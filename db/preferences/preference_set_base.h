#pragma once

#include "db/preferences/property_set_base.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi::db {

// Field mask bits of a preference set.
namespace preference_set_field {
inline constexpr std::int32_t name = 0x01;
inline constexpr std::int32_t items = 0x02;
} // namespace preference_set_field

// A user's or a site's preference items (kind 5), grouped by type code, and
// the items whose kind no factory turned into an object, kept raw so that
// reading and writing a set never loses an item.  Binary form after the
// header: name (text, bit 0x01); item count (int32, patched) and the entries
// (bit 0x02), each its type and version (texts) and the item's own form:
// group by group in type-code order, then the unknown items.
template <typename Char>
class preference_set_base : public item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using item_pointer = std::shared_ptr<preference_item_base<Char>>;
    using unknown_pointer = std::shared_ptr<unknown_preference_item_base<Char>>;
    using group_map = std::map<string_type, std::vector<item_pointer>>;
    // Makes a new item of a type code and version; null for a kind it does
    // not know.  The application's preference item creator.
    using item_factory = std::function<item_pointer(const string_type& type, const string_type& version)>;

    // A new empty set linked to an empty parent.
    static std::shared_ptr<preference_set_base> create();
    preference_set_base();
    ~preference_set_base() override;

    string_type name;
    // The known items by type code; the map iterates in code order.
    group_map groups;
    std::vector<unknown_pointer> unknown_items;

    // The first "PS" item whose id is `id`, as a property set; adds an empty
    // "PS" group when the set has none.
    std::shared_ptr<property_set_base<Char>> find_property_set(const string_type& id);
    std::shared_ptr<property_base<Char>> get_property(const string_type& set_id, const string_type& group,
                                                      const string_type& key);
    // Turns unknown items into objects of their kinds: for each one in list
    // order, when `factory` makes an item and its assign succeeds, the new
    // item is appended to its group and the unknown one leaves the list.
    // Returns the number converted.
    int resolve_unknown_items(const item_factory& factory);

    bool copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t mode) const override;
    using item_base<Char>::copy_to;
    void write(core::blob& blob, std::int32_t version) const override;
    // Every entry read lands in the unknown list; false on any failure (the
    // caller drops the set).
    bool read(core::blob& blob, std::int32_t version) override;
    bool same_content(const item_base<Char>& other) const override;
    typename item_base<Char>::pointer new_instance() const override;
};

extern template class preference_set_base<wchar_t>;
extern template class preference_set_base<char>;

} // namespace vemi::db
