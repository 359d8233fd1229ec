/*
 * Deletes a file only when both the temporary-name test and the location test accept it.
 */
#include "app/temporary_file_check.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "dicom/data/temporary_file_rule.h"

#include <filesystem>
#include <system_error>

namespace vemi {

bool is_application_temporary_file(const std::wstring& path, const std::wstring& temporary_folder)
{
    return is_temporary_file_name(path) && is_deletable_temporary_file(path, temporary_folder);
}

bool delete_application_temporary_file(const std::wstring& path, const std::wstring& temporary_folder)
{
    if (!is_application_temporary_file(path, temporary_folder))
        return false;
    std::error_code error;
    // The error_code overload keeps remove from throwing. A file that was already gone, or any
    // error, gives false.
    return std::filesystem::remove(std::filesystem::path(to_utf8(path)), error) && !error;
}

} // namespace vemi
