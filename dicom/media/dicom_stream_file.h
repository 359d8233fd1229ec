#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

class application;

// The file that a source delivered for a streamed image, kept by the
// stream-request code.  When the record lets go of a path (a new one is set,
// or the record is destroyed) it deletes that file, but only a ".tmp" file
// directly inside the application's temporary folder: a name from a reply
// never makes it delete anything elsewhere.  Not thread-safe: one owner.
class dicom_stream_file
{
public:
    // `app` gives the temporary folder (none: the record never deletes).
    static std::shared_ptr<dicom_stream_file> create(const std::shared_ptr<application>& app);

    explicit dicom_stream_file(std::wstring temporary_folder);
    dicom_stream_file(const dicom_stream_file&) = delete;
    dicom_stream_file& operator=(const dicom_stream_file&) = delete;
    virtual ~dicom_stream_file();

    // Stores the path and kind; the former path's file is deleted first when
    // the path changes (see above).
    void set_file(const std::wstring& path, const std::wstring& kind);

    std::wstring path;
    std::wstring kind;     // "ost" for a streamed image
    std::int32_t image_index = -1;

private:
    bool may_delete(const std::wstring& candidate) const;

    const std::wstring m_temporary_folder;
};

} // namespace vemi
