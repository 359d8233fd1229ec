#pragma once

// Writing steps shared by the secondary-capture and hard-copy builders.

#include <cstdint>
#include <list>
#include <memory>
#include <string_view>

namespace vemi {

class dicom_dataset;
class dicom_elements;
class dicom_file;
class dicom_manager;
struct dicom_tag_to_copy;

namespace core {
class date_time;
}

namespace sc_support {

// A new file from the manager's create_file that holds the Specific Character
// Set (0008,0005) of `source` (may be empty), so that the texts written next
// are encoded in it.  Empty only when no file can be made.
std::shared_ptr<dicom_file> create_file_in_source_charset(dicom_manager& manager,
                                                          const std::shared_ptr<dicom_dataset>& source);

// Copies one element from `source` as little-endian explicit bytes; an
// element the source lacks is skipped.
void copy_element(dicom_elements& target, dicom_dataset& source, std::uint32_t tag, std::wstring_view vr);
void copy_elements(dicom_elements& target, dicom_dataset& source, const std::list<dicom_tag_to_copy>& tags);

// The text when not empty (with `charset_id` for the PN, LO and SH VRs).
// Returns whether the text was given.
bool write_text(dicom_elements& target, std::uint32_t tag, std::wstring_view vr, std::wstring_view text,
                std::wstring_view charset_id);
// The date (DA) of a valid value; the time (TM) of a value that also holds a
// time of day.  Either tag may be 0 (not written).
bool write_date(dicom_elements& target, std::uint32_t tag, const core::date_time& value);
bool write_time(dicom_elements& target, std::uint32_t tag, const core::date_time& value);
// Both of the above.
void write_date_time(dicom_elements& target, std::uint32_t date_tag, std::uint32_t time_tag,
                     const core::date_time& value);

// An empty element unless the target has the element already (a Type 2
// attribute nobody gave a value).
void keep_present(dicom_elements& target, std::uint32_t tag, std::string_view vr);

// The record's UID, else the one the target holds (copied), else a new one
// of `kind` (0 study, 1 series, 2 instance).
void write_uid(dicom_elements& target, dicom_manager& manager, std::uint32_t tag, std::wstring_view uid,
               std::uint32_t kind);

} // namespace sc_support
} // namespace vemi
