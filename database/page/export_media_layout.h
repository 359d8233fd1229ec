#pragma once

// What an export of database entities leaves on disk: the image folder, its
// series folders and numbered image files, the series properties files, the
// DICOMDIR, the viewer copy and a disc's autorun.inf and readme.txt.  The
// export progress window drives one layout per export, on the GUI thread.

#include "database/page/database_progress_wnd.h"

#include <memory>
#include <string>

namespace vemi {

class dicom_dir;
class dicom_manager;
namespace db {
template <typename Char>
class preference_set_base;
}

// One file received for an export, as a "transfer" reply names it.
struct export_received_file
{
    std::wstring path;
    // Both flags of the file value set: the source made the file for this
    // reply and leaves its removal to the receiver.
    bool temporary = false;
    // The file value's format text ("dcm", "bmp", "jpg", "png", ...).
    std::wstring format;
    // -1 for a whole image; otherwise the file is frame `frame_index` of a
    // multi-frame image.
    int frame_count = -1;
    int frame_index = 0;
    // The series properties file delivered with the image; may be empty.
    std::wstring properties_path;
    bool properties_temporary = false;
};

class export_media_layout
{
public:
    enum class write_result
    {
        written,
        // The file could not be copied to the image folder.
        file_write_failed,
        // The file was copied but the DICOMDIR refused it.
        dicom_dir_failed,
        // Every image name of the folder (IMG0001 ... IMG9999) is taken.
        folder_full,
    };
    static constexpr int max_image_number = 9999;

    // `manager` makes the DICOMDIR and reads the copied files (may be null:
    // then neither happens).  `temporary_folder` is the application's own
    // temporary folder: received files are removed only inside it.
    export_media_layout(std::shared_ptr<dicom_manager> manager, const export_options& options,
                        std::wstring temporary_folder);
    ~export_media_layout();
    export_media_layout(const export_media_layout&) = delete;
    export_media_layout& operator=(const export_media_layout&) = delete;

    // Makes the DICOMDIR (DICOM format with `dicom_dir` set; when the folder
    // holds an earlier export, in a new folder "Export..." inside it) and takes or
    // creates the image folder.  False when the image folder cannot be had.
    bool begin();
    // A new entry of `level` (0 patient, 1 study, 2 series, 3 image): the
    // first three get a series folder of their own, the first free
    // "SR0000" ... "SR9999"; false when none can be made.
    bool begin_entry(int level);
    // Names, copies (into a new file, never over one) and registers one
    // received file, then removes the
    // received files that were made for this reply.  The final name goes to
    // `written_path` when given.
    write_result write_file(const export_received_file& file, std::wstring* written_path = nullptr);

    // The end of the export, in this order: the DICOMDIR, autorun.inf,
    // readme.txt (a disc only), the viewer copy (only without failure and
    // cancel).  Each answers whether it succeeded or had nothing to do.
    bool write_dicom_dir();
    // True only when the file was written (a disc with the viewer).
    bool write_autorun();
    bool write_readme(const std::wstring& application_name, bool autorun_written);
    // Copies the viewer from `data_folder`/bin/preview into SOFTWARES and,
    // with copy_preferences, the user's local and site sets (either may be
    // null) as preference files.  On failure `failed_file` names what could
    // not be copied.
    using preference_set = db::preference_set_base<wchar_t>;
    bool copy_viewer(const std::wstring& data_folder, std::wstring& failed_file,
                     const std::shared_ptr<preference_set>& local = nullptr,
                     const std::shared_ptr<preference_set>& site = nullptr);

    bool building_dicom_dir() const { return m_dicom_dir != nullptr; }
    // Why the DICOMDIR refused the last file written (dicom_dir_failed).
    std::wstring dicom_dir_refusal() const;
    const std::wstring& image_folder() const { return m_image_folder; }
    // The folder the export writes into: the one asked for, or the new
    // folder begin made inside it beside an earlier export's DICOMDIR.
    const std::wstring& output_folder() const { return m_options.output_directory; }
    const std::wstring& series_folder() const { return m_series_folder; }

    // The exact bytes of a disc's autorun.inf and readme.txt.
    static std::string autorun_bytes();
    static std::string readme_bytes(const std::wstring& application_name, bool dicom_dir, bool autorun_written,
                                     bool add_preview);
    // The web address written into readme.txt (a build setting).
    static std::string product_url();
    // True for a UID that may name a file: digits and dots, 1 to 64 long.
    static bool is_safe_uid(const std::string& uid);
    // The files of the viewer copy, in the order of copying.
    static const std::wstring* viewer_files(std::size_t& count);

private:
    std::wstring next_image_name(const export_received_file& file);
    void remove_received(const std::wstring& path, bool temporary) const;

    std::shared_ptr<dicom_manager> m_manager;
    export_options m_options;
    std::wstring m_temporary_folder;
    std::shared_ptr<dicom_dir> m_dicom_dir;
    std::wstring m_image_folder;
    std::wstring m_series_folder;
    int m_entry_level = -1;
    int m_image_number = 1;
    int m_single_image_number = 1;
    // The frame index of the last frame file written, -1 after a whole
    // image: a frame that does not follow it starts a new image number.
    int m_last_frame_index = -1;
};

} // namespace vemi
