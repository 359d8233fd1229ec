#pragma once

#include "core/text/localisation_table.h"

#include <string_view>

namespace vemi {

// Merges the texts of the local sources, then those of the folder source,
// into `entries` (the table the application is building, before it is
// published): English first, then French for "FR" or Japanese for "JP" over
// it, key by key; any other code merges English alone.  Texts already
// present under a key are replaced.
void merge_local_texts(localisation_table::map_type& entries, std::wstring_view language_code);
void merge_folder_texts(localisation_table::map_type& entries, std::wstring_view language_code);

} // namespace vemi
