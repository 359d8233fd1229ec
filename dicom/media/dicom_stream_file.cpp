#include "dicom/media/dicom_stream_file.h"

#include "core/application.h"
#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"

#include <filesystem>
#include <system_error>

namespace vemi {

std::shared_ptr<dicom_stream_file> dicom_stream_file::create(const std::shared_ptr<application>& app)
{
    return std::make_shared<dicom_stream_file>(app ? app->get_temporary_folder() : std::wstring());
}

dicom_stream_file::dicom_stream_file(std::wstring temporary_folder) : m_temporary_folder(std::move(temporary_folder))
{
}

dicom_stream_file::~dicom_stream_file()
{
    set_file({}, {});
}

bool dicom_stream_file::may_delete(const std::wstring& candidate) const
{
    if (candidate.empty() || m_temporary_folder.empty() || !is_temporary_file_name(candidate))
        return false;
    // A regular file (not a link) whose real parent is the temporary folder.
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(to_utf8(candidate));
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return false;
    const fs::path parent = fs::canonical(file.parent_path(), error);
    if (error)
        return false;
    const fs::path folder = fs::canonical(fs::path(to_utf8(m_temporary_folder)), error);
    return !error && parent == folder;
}

void dicom_stream_file::set_file(const std::wstring& new_path, const std::wstring& new_kind)
{
    if (new_path != path && may_delete(path))
        delete_file(path);
    path = new_path;
    kind = new_kind;
}

} // namespace vemi
