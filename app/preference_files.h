#pragma once

#include "db/preferences/preference_file.h"

#include <filesystem>
#include <memory>

namespace vemi {

// Reads the preference file `folder`/`name` (db::load_preference_set_file)
// and merges what it read into `target`.  A file that exists but does not
// read (truncated, unfinished, not a preference file) would be overwritten
// by the defaults at the next save: it is moved aside to "<name>.unreadable"
// first, replacing an older one, and this is said on standard error.
std::shared_ptr<db::wide_preference_set> load_preference_file_or_move_aside(
    const std::filesystem::path& folder, const char* name, const db::wide_preference_set::item_factory& factory,
    db::wide_preference_set& target);

} // namespace vemi
