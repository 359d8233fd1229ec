#pragma once

// Folders and file names of a 2D export: the "Export" root folder, one
// "SR" folder per source series, "IMG" numbers or names from the naming
// template, and the DICOMDIR.  Used by the export worker only, on its own
// thread; not thread-safe.

#include "core/values/date_time.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

class dicom_dir;
class dicom_file;
class dicom_manager;
class opened_image;
class opened_series;
class view_type_2D_export_info;

// One source series of an export, in the order the series first occur.
struct view_type_2D_export_series
{
    std::shared_ptr<opened_series> series; // compared by identity
    int image_counter = 1;                 // the number of the series' current image
    std::wstring folder;                   // empty without series folders (or when it could not be made)
    std::wstring series_uid;               // DICOM output: the captures' new series
    core::date_time series_time;           // DICOM output: when the record was made
};

// What an export has made so far; it lives as long as one export.
class view_type_2D_export_names
{
public:
    std::wstring target_folder;
    std::wstring root_folder; // made once, empty until then
    std::shared_ptr<dicom_dir> dicomdir;
    std::list<view_type_2D_export_series> series_list;
    int image_counter = 1; // the number of the current image without series folders

    // root_folder when made, else target_folder.
    std::wstring export_folder() const;
    view_type_2D_export_series* find_series(const opened_series* series);

    // The path of frame `frame` (-1: the image's only file) of `image` in
    // `series`; empty when no folder or name could be made.  Makes the root
    // and series folders and starts the DICOMDIR as needed; a number is
    // taken at frame -1 or 0.  Without `overwrite`, an image whose first
    // file exists takes the next free IMG number, and a template name that
    // exists gets "_DUP" and a number.
    std::wstring make_export_file_path(dicom_manager& manager, const view_type_2D_export_info& settings,
                                       const std::shared_ptr<opened_series>& series, opened_image& image,
                                       int frame);

private:
    int m_images_named = 0; // an image took image_counter already
};

// The naming template's tokens ("PID", "MOD", ... joined by "_") read from
// `file`, values decoded with its Specific Character Set and made safe as a
// file name part; empty values are skipped.  The result is at most
// max_base_name_bytes of UTF-8.
std::wstring expand_naming_template(const std::wstring& naming_template, dicom_file& file);

// A value made fit for one part of a file name: "/", "\", control
// characters and a leading "." become "_"; at most max_token_characters.
std::wstring make_file_name_part(const std::wstring& value);
// `name` cut to at most `bytes` bytes of UTF-8, at a character boundary.
std::wstring limit_utf8_bytes(const std::wstring& name, std::size_t bytes);

inline constexpr std::size_t max_token_characters = 64;
inline constexpr std::size_t max_base_name_bytes = 200;

} // namespace vemi
