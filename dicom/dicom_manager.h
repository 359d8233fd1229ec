#pragma once

#include "core/object.h"
#include "dicom/dicom_charset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vemi {

class dicom_dataset;
class dicom_file;
class dicom_dir;
class dicom_secondary_capture_info;
class dicom_hard_copy_info;
struct dicom_pixel_data_info;

// The one DICOM manager: makes the layer's objects and holds the
// character-set table.  Read-only after construction, so any thread may use
// it without locking.
class dicom_manager : public base
{
public:
    using base::base;
    ~dicom_manager() override;

    virtual std::shared_ptr<dicom_dataset> create_dataset() = 0;
    // A new, empty file (no meta header elements, empty data set).
    virtual std::shared_ptr<dicom_file> create_file() = 0;
    // A new, empty DICOMDIR writer.
    virtual std::shared_ptr<dicom_dir> create_dir() = 0;
    // New Secondary Capture and Hardcopy Grayscale image files (see
    // secondary_capture.h, hard_copy.h); `source` and `pixels` may be empty.
    virtual std::shared_ptr<dicom_file> create_secondary_capture(const dicom_secondary_capture_info& info,
                                                                 std::shared_ptr<dicom_dataset> source,
                                                                 const dicom_pixel_data_info* pixels) = 0;
    virtual std::shared_ptr<dicom_file> create_hard_copy_image(const dicom_hard_copy_info& info,
                                                               std::shared_ptr<dicom_dataset> source,
                                                               const dicom_pixel_data_info* pixels) = 0;

    // The data dictionary's name of a tag (group in the high 16 bits, element
    // in the low 16 bits); empty when the dictionary has no entry.
    virtual std::wstring get_tag_name(std::uint32_t tag) = 0;
    // The data dictionary's VR name of a tag ("PN", "DA", "TM" ...); empty
    // when the dictionary has no entry.
    virtual std::wstring get_tag_vr(std::uint32_t tag) = 0;

    // The first charset whose id equals `id` exactly (case counts); null when none.
    virtual dicom_charset* find_charset(std::wstring_view id) = 0;
    // The charset of the first component whose first, then second escape
    // equals `escape`.  `info` receives the component and `first_escape` 1
    // (matched the first escape) or 0; either may be null.
    virtual dicom_charset* find_charset_info(std::string_view escape, dicom_charset_info** info,
                                             int* first_escape) = 0;
    // As find_charset_info, matching the extended, then the plain defined term.
    virtual dicom_charset* find_charset_info_by_defined_term(std::string_view term, dicom_charset_info** info) = 0;
    // The charset that owns `info` (pointer identity); null when none.
    virtual dicom_charset* find_charset_of_info(const dicom_charset_info* info) = 0;
    virtual const dicom_charset_list& get_charsets() = 0;
    virtual dicom_charset* get_default_charset() = 0;

    // Lookups used only when decoding received values: the table first, then
    // the components that the table does not offer for storing (see
    // build_decoding_only_charsets).
    virtual dicom_charset* find_decoding_charset_info(std::string_view escape, dicom_charset_info** info) = 0;
    virtual dicom_charset* find_decoding_charset_info_by_defined_term(std::string_view term,
                                                                      dicom_charset_info** info) = 0;

    // A new UID of a kind, appended to `out` (see create_dicom_uid).
    virtual void create_uid_w(std::uint32_t kind, std::wstring& out) = 0;
    virtual void create_uid(std::uint32_t kind, std::string& out) = 0;
};

// Makes the application's one DICOM manager; display names of the charsets
// come from the application's localisation table of this moment.
std::shared_ptr<dicom_manager> create_dicom_manager(std::shared_ptr<application> app);

} // namespace vemi
