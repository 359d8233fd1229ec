/*
 * Implements the streamed-image file record, whose only behaviour is deleting its former file when
 * the path is replaced or the record is destroyed, subject to the temporary-folder check.
 */
#include "dicom/media/dicom_stream_file.h"

#include "core/application.h"
#include "core/runtime/file_utils.h"
#include "dicom/data/temporary_file_rule.h"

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
    // An empty path releases the current one, so its file is deleted if it passes may_delete.
    set_file({}, {});
}

bool dicom_stream_file::may_delete(const std::wstring& candidate) const
{
    return is_temporary_file_name(candidate) && is_deletable_temporary_file(candidate, m_temporary_folder);
}

void dicom_stream_file::set_file(const std::wstring& new_path, const std::wstring& new_kind)
{
    // Setting the same path again keeps its file.
    if (new_path != path && may_delete(path))
        delete_file(path);
    path = new_path;
    kind = new_kind;
}

} // namespace vemi
