/*
 * Loads one preference file into a set. An existing regular file that fails to read is renamed
 * aside, and this is reported on standard error.
 */
#include "app/preference_files.h"

#include <iostream>
#include <system_error>

namespace vemi {

namespace fs = std::filesystem;

std::shared_ptr<db::wide_preference_set> load_preference_file_or_move_aside(
    const fs::path& folder, const char* name, const db::wide_preference_set::item_factory& factory,
    db::wide_preference_set& target)
{
    const fs::path path = folder / name;
    std::error_code ec;
    // A missing path, or one that is not a regular file, is handed to the loader unchanged and its
    // result returned as is. symlink_status does not follow links, so a symlink takes this path
    // too.
    if (!fs::is_regular_file(fs::symlink_status(path, ec)))
        return db::load_preference_set_file(path, factory, target);
    auto set = db::load_preference_set_file(path, factory, target);
    if (set)
        return set;
    fs::path aside = path;
    aside += ".unreadable";
    fs::rename(path, aside, ec);
    // Whether or not the rename worked, nullptr is returned and the caller keeps the defaults.
    if (ec)
        std::cerr << "vemi: the preference file " << path.string() << " does not read and could not be moved to "
                  << aside.string() << ": " << ec.message() << '\n';
    else
        std::cerr << "vemi: the preference file " << path.string() << " does not read; it was moved to "
                  << aside.string() << " and the defaults are used\n";
    return nullptr;
}

} // namespace vemi
