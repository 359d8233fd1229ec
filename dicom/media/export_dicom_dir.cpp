#include "dicom/media/export_dicom_dir.h"

#include "core/runtime/file_utils.h"
#include "core/text/text_utils.h"
#include "dicom/media/dicom_dir_writer.h"

#include <cerrno>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace vemi {

namespace {

std::wstring export_dir_path(std::wstring folder, const std::wstring& name)
{
    append_path(folder, name);
    return folder;
}

bool holds_an_export(const std::wstring& folder)
{
    return path_exists(export_dir_path(folder, L"DICOMDIR")) || path_exists(export_dir_path(folder, L"DICOMIMG"));
}

// A new folder for the export inside `folder`; empty when none can be made.
std::wstring new_export_folder(const std::wstring& folder)
{
    const std::wstring plain = export_dir_path(folder, L"Export");
    std::error_code error;
    if (std::filesystem::create_directory(std::filesystem::path(to_utf8(plain)), error) && !error)
        return plain;
    try {
        return create_unique_folder(folder, L"Export", true);
    } catch (const std::exception&) {
        return {};
    }
}

// Takes the name with an empty file created exclusively; false when
// something is there already or it cannot be made.
bool take_dicom_dir_name(const std::wstring& path)
{
    const int fd = ::open(to_utf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Removes the empty file that take_dicom_dir_name made, when it is still
// there and still empty.
void remove_own_name(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path p(to_utf8(path));
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(p, error)) &&
        std::filesystem::file_size(p, error) == 0 && !error)
        std::filesystem::remove(p, error);
}

} // namespace

std::shared_ptr<dicom_dir> start_export_dicom_dir(const std::function<std::shared_ptr<dicom_dir>()>& make_dir,
                                                  const std::wstring& folder, std::wstring& used_folder)
{
    used_folder = folder;
    if (folder.empty() || !folder_exists(folder) || !make_dir)
        return nullptr;
    // One export of this process at a time takes a name and starts its
    // writer; other processes are kept apart by the exclusive creations.
    static std::mutex starting;
    const std::lock_guard guard(starting);
    // A few rounds: another export may take a name between the look and the
    // taking; the next round goes into a new folder.
    for (int round = 0; round < 3; ++round) {
        const std::wstring target = holds_an_export(folder) ? new_export_folder(folder) : folder;
        if (target.empty())
            return nullptr;
        const std::wstring path = export_dir_path(target, L"DICOMDIR");
        // The name is taken before the writer starts, so that the file the
        // writer removes at its path is this export's own; it is taken again
        // at once.  An export of another process that took it in between
        // keeps it, and this one goes on to the next round (its writer has
        // written nothing).
        if (!take_dicom_dir_name(path))
            continue;
        auto dir = make_dir();
        if (!dir || !dir->create(path)) {
            remove_own_name(path);
            return nullptr;
        }
        if (take_dicom_dir_name(path)) {
            used_folder = target;
            return dir;
        }
    }
    return nullptr;
}

} // namespace vemi
