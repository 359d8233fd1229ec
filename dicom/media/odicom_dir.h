#pragma once

#include "dicom/media/dicom_dir_writer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class DicomDirInterface;

namespace vemi {

// The DICOMDIR writer over the toolkit's DICOMDIR interface.  Thread-safe:
// m_mutex guards every member.
class odicom_dir : public dicom_dir
{
public:
    explicit odicom_dir(std::shared_ptr<application> app);
    ~odicom_dir() override;

    std::wstring get_path() override;
    std::wstring get_folder() override;
    bool create(const std::wstring& path) override;
    bool add_file(const std::wstring& file) override;
    bool add_written_file(const std::wstring& file, const std::string& sop_instance_uid) override;
    std::wstring get_refusal() override;
    bool write() override;

    // The File-set ID written into every DICOMDIR (CS, at most 16 characters).
    static constexpr const char* file_set_id = "VEMI";

private:
    std::recursive_mutex m_mutex;
    std::wstring m_path;
    std::wstring m_folder;
    std::string m_folder_ansi;
    // A file was added: the written DICOMDIR holds records.
    bool m_has_records = false;
    // The SOP instances listed so far and the file that lists each: a
    // second file of one instance would get no record of its own.
    std::map<std::string, std::wstring> m_instances;
    std::wstring m_refusal;
    std::unique_ptr<DicomDirInterface> m_toolkit_dir;
};

} // namespace vemi
