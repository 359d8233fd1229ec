/*
 * Decides whether a path may be deleted as temporary by checking the file itself without following
 * links, then comparing its resolved parent folder with the resolved temporary folder.
 */
#include "dicom/data/temporary_file_rule.h"

#include "core/text/text_utils.h"

#include <filesystem>
#include <system_error>

namespace vemi {

bool is_deletable_temporary_file(const std::wstring& path, const std::wstring& temporary_folder)
{
    if (path.empty() || temporary_folder.empty())
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(to_utf8(path));
    // symlink_status inspects a link itself, so a link to a regular file fails here.
    if (!fs::is_regular_file(fs::symlink_status(file, error)) || error)
        return false;
    const fs::path parent = fs::canonical(fs::absolute(file, error).parent_path(), error);
    if (error)
        return false;
    const fs::path folder = fs::canonical(fs::path(to_utf8(temporary_folder)), error);
    if (error)
        return false;
    // Component by component, so that "/tmp/app2" is not inside "/tmp/app".
    auto p = parent.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == parent.end() || *p != *f)
            return false;
    return true;
}

} // namespace vemi
