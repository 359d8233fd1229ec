#include "app/temporary_file_check.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"

#include <filesystem>
#include <system_error>

namespace vemi {

bool is_application_temporary_file(const std::wstring& path, const std::wstring& temporary_folder)
{
    if (path.empty() || temporary_folder.empty() || !is_temporary_file_name(path))
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(to_utf8(path));
    if (!fs::is_regular_file(fs::symlink_status(file, error)) || error)
        return false;
    const fs::path parent = fs::canonical(fs::absolute(file, error).parent_path(), error);
    if (error)
        return false;
    const fs::path folder = fs::canonical(fs::path(to_utf8(temporary_folder)), error);
    return !error && parent == folder;
}

bool delete_application_temporary_file(const std::wstring& path, const std::wstring& temporary_folder)
{
    if (!is_application_temporary_file(path, temporary_folder))
        return false;
    std::error_code error;
    return std::filesystem::remove(std::filesystem::path(to_utf8(path)), error) && !error;
}

} // namespace vemi
