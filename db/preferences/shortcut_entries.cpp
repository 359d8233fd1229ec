/*
 * Reads and removes entries of a shortcut category group through its property map. A missing entry
 * and a wrong-typed or unreadable entry are reported through separate flags, and `out` stays
 * untouched on either.
 */
#include "db/preferences/shortcut_entries.h"

#include "db/preferences/property_map_base.h"

namespace vemi::db {

void find_shortcut_in_property_set(const property_map_base<wchar_t>& group, const std::wstring& id,
                                   shortcut_base<wchar_t>& out, int& status, int& not_found)
{
    if (status != 0)
        return;
    const auto property = group.get_property(id);
    if (!property) {
        not_found = 1;
        return;
    }
    if (property->type() != property_type::shortcut) {
        status = 1;
        return;
    }
    // A failed read of the value sets `status` just as a wrong type does.
    int error = 0;
    auto value = property->get_shortcut(error);
    if (error != 0) {
        status = 1;
        return;
    }
    out = std::move(value);
}

void remove_property_set_item(property_map_base<wchar_t>& group, const std::wstring& id)
{
    group.remove_property(id);
}

} // namespace vemi::db
