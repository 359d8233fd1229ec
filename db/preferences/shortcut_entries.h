#pragma once

#include "core/values/shortcut_base.h"

#include <string>

namespace vemi {

template <typename Char>
class property_map_base;

namespace db {

// The entries of a shortcut category group ("IMGTOOL", "IMGACTION",
// "ANNOTACTION" of "PS_SHORTCUTS"): one shortcut property (type 19) per
// object id.

// Looks the id up in the group.  An entry holding a shortcut is copied to
// `out`; without an entry `not_found` becomes 1 (and `out` is left as it
// was); an entry that holds something else sets `status` to 1.  `status` is
// an in/out error flag: once non-zero, the lookup does nothing.
void find_shortcut_in_property_set(const property_map_base<wchar_t>& group, const std::wstring& id,
                                   shortcut_base<wchar_t>& out, int& status, int& not_found);

// Removes the entry of that id from the group; nothing when there is none.
void remove_property_set_item(property_map_base<wchar_t>& group, const std::wstring& id);

} // namespace db
} // namespace vemi
