/*
 * Writing steps used by build_secondary_capture: copying elements byte for byte from a source data
 * set, writing texts, dates, times and UIDs only when the record supplies them, and keeping
 * elements present as empty values. Each writer reports whether it wrote, so that callers can fall
 * back to keep_present or to a new UID.
 */
#include "dicom/media/secondary_capture_support.h"

#include "core/values/date_time.h"
#include "dicom/data/dicom_dataset.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/secondary_capture.h"

#include <memory>
#include <string>

namespace vemi::sc_support {

namespace {

// Bytes are read and written in this one syntax, so a copied element's bytes match on both sides.
constexpr std::wstring_view explicit_little_endian = L"1.2.840.10008.1.2.1";

bool takes_charset(std::wstring_view vr)
{
    // Only these three VRs get the character set id; CS, IS, UI and the others are written with an
    // empty one.
    return vr == L"PN" || vr == L"LO" || vr == L"SH";
}

} // namespace

std::shared_ptr<dicom_file> create_file_in_source_charset(dicom_manager& manager,
                                                          const std::shared_ptr<dicom_dataset>& source)
{
    std::shared_ptr<dicom_file> created = manager.create_file();
    // Only the Specific Character Set is copied here; all other copying is left to the caller.
    if (created && source)
        copy_element(*created, *source, 0x00080005, L"CS");
    return created;
}

void copy_element(dicom_elements& target, dicom_dataset& source, std::uint32_t tag, std::wstring_view vr)
{
    std::int32_t count = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    // An element the source lacks, or cannot give in this VR, leaves the target unchanged.
    if (!source.get_element_bytes_w(tag, vr, count, bytes, explicit_little_endian))
        return;
    target.set_value_w(tag, vr, count, bytes.get(), explicit_little_endian, 1);
}

void copy_elements(dicom_elements& target, dicom_dataset& source, const std::list<dicom_tag_to_copy>& tags)
{
    for (const dicom_tag_to_copy& entry : tags)
        copy_element(target, source, entry.tag, entry.vr);
}

bool write_text(dicom_elements& target, std::uint32_t tag, std::wstring_view vr, std::wstring_view text,
                std::wstring_view charset_id)
{
    // Returning false on empty lets callers choose between an existing element, an empty one and a
    // generated UID.
    if (text.empty())
        return false;
    target.set_string_w(tag, vr, text, takes_charset(vr) ? charset_id : std::wstring_view{}, 1);
    return true;
}

bool write_date(dicom_elements& target, std::uint32_t tag, const core::date_time& value)
{
    if (!value.is_valid())
        return false;
    // A tag of 0 still reports the value's validity without writing anything.
    if (tag)
        target.set_date(tag, value, 1);
    return true;
}

bool write_time(dicom_elements& target, std::uint32_t tag, const core::date_time& value)
{
    // A valid date alone is not enough: without its time flag no TM is written and false is
    // returned.
    if (!value.is_valid() || !value.time_valid_flag())
        return false;
    if (tag)
        target.set_time(tag, value.hour(), value.minute(), value.second(), 0, 1);
    return true;
}

void write_date_time(dicom_elements& target, std::uint32_t date_tag, std::uint32_t time_tag,
                     const core::date_time& value)
{
    // Both results are ignored, so an invalid value simply writes neither element.
    write_date(target, date_tag, value);
    write_time(target, time_tag, value);
}

void keep_present(dicom_elements& target, std::uint32_t tag, std::string_view vr)
{
    std::string current;
    // Any existing element counts, even one that is empty.
    if (target.get_raw_string(current, tag, vr))
        return;
    // An empty element of any VR: the text store would skip an empty PN, LO
    // or SH text, and Type 2 asks for the element all the same.
    target.set_raw_string(tag, vr, "", 1);
}

void write_uid(dicom_elements& target, dicom_manager& manager, std::uint32_t tag, std::wstring_view uid,
               std::uint32_t kind)
{
    // The record's UID wins and is written with no character set.
    if (write_text(target, tag, L"UI", uid, {}))
        return;
    std::string current;
    // A copied but empty UID is treated as absent, so a new one is generated.
    if (target.get_raw_string(current, tag, "UI") && !current.empty())
        return;
    std::string created;
    manager.create_uid(kind, created);
    target.set_raw_string(tag, "UI", created, 1);
}

} // namespace vemi::sc_support
