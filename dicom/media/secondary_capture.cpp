/*
 * Builds a new Secondary Capture file from a caller's record, an optional source data set and
 * optional pixels. build_secondary_capture first makes a file carrying the source's character set,
 * then copies the record's listed elements from the source. It then writes the record's values
 * over them through the sc_support steps. Empty record values leave a copied element in place, or
 * an empty one for the elements kept present, and missing UIDs are generated by the manager. The
 * pixels come last, and a refusal discards the whole file.
 */
#include "dicom/media/secondary_capture.h"

#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/secondary_capture_support.h"

namespace vemi {

dicom_secondary_capture_info::~dicom_secondary_capture_info() = default;

void dicom_secondary_capture_info::add_copied_attribute(std::uint32_t tag, std::wstring vr)
{
    tags_to_copy.push_back({tag, std::move(vr)});
}

namespace {

using namespace sc_support;

// Kind codes passed through write_uid to the manager's create_uid when neither the record nor the
// copied elements name the UID.
constexpr std::uint32_t uid_kind_study = 0;
constexpr std::uint32_t uid_kind_series = 1;
constexpr std::uint32_t uid_kind_instance = 2;

// A text kept present: the record's value, else the element the file has
// (copied from the source), else an empty element.
void text_kept(dicom_file& file, std::uint32_t tag, std::wstring_view wide_vr, std::string_view vr,
               std::wstring_view text, std::wstring_view charset_id)
{
    // An empty record text falls back to whatever element the copy step left, and only then to an
    // empty element.
    if (!write_text(file, tag, wide_vr, text, charset_id))
        keep_present(file, tag, vr);
}

// A date and time pair, each kept present.
void date_time_kept(dicom_file& file, std::uint32_t date_tag, std::uint32_t time_tag, const core::date_time& value)
{
    // Date and time are judged separately: a valid date without a time of day writes the date and
    // keeps the time element present but empty.
    if (!write_date(file, date_tag, value))
        keep_present(file, date_tag, "DA");
    if (!write_time(file, time_tag, value))
        keep_present(file, time_tag, "TM");
}

} // namespace

std::shared_ptr<dicom_file> build_secondary_capture(dicom_manager& manager, const dicom_secondary_capture_info& info,
                                                    const std::shared_ptr<dicom_dataset>& source,
                                                    const dicom_pixel_data_info* pixels)
{
    // Created before any text is written so that the copied Specific Character Set governs how the
    // record's texts are encoded.
    std::shared_ptr<dicom_file> created = create_file_in_source_charset(manager, source);
    if (!created)
        return created;
    dicom_file& file = *created;
    const std::wstring& charset = info.charset_id;

    // Copying comes first so that every non-empty record value written below overwrites a copied
    // element of the same tag.
    if (source)
        copy_elements(file, *source, info.tags_to_copy);
    // Written unconditionally after the copy, so a copied value for this tag never survives.
    file.set_string_w(0x00080016, L"UI", L"1.2.840.10008.5.1.4.1.1.7", L"", 1);
    // Record UID first, else a non-empty copied one, else a newly created instance UID.
    write_uid(file, manager, 0x00080018, info.sop_instance_uid, uid_kind_instance);
    text_kept(file, 0x00100010, L"PN", "PN", info.patient_name, charset);
    text_kept(file, 0x00100020, L"LO", "LO", info.patient_id, charset);
    date_time_kept(file, 0x00100030, 0x00100032, info.patient_birth);
    text_kept(file, 0x00100040, L"CS", "CS", info.patient_sex, charset);
    write_uid(file, manager, 0x0020000D, info.study_instance_uid, uid_kind_study);
    date_time_kept(file, 0x00080020, 0x00080030, info.study_date_time);
    text_kept(file, 0x00080090, L"PN", "PN", info.referring_physician, charset);
    text_kept(file, 0x00200010, L"SH", "SH", info.study_id, charset);
    text_kept(file, 0x00080050, L"SH", "SH", info.accession_number, charset);
    // Plain write_text: an empty value leaves only what was copied, and no empty element is added.
    write_text(file, 0x00081030, L"LO", info.study_description, charset);
    write_text(file, 0x00080060, L"CS", info.modality, charset);
    write_uid(file, manager, 0x0020000E, info.series_instance_uid, uid_kind_series);
    text_kept(file, 0x00200011, L"IS", "IS", info.series_number, charset);
    date_time_kept(file, 0x00080021, 0x00080031, info.series_date_time);
    write_text(file, 0x00081050, L"PN", info.performing_physician, charset);
    write_text(file, 0x0008103E, L"LO", info.series_description, charset);
    write_text(file, 0x00180015, L"CS", info.body_part, charset);
    // Patient Position is forced present only when the file holds no first item of sequence
    // (0054,0410), for example one copied from the source.
    if (!file.get_sequence_item(0x00540410, 0))
        text_kept(file, 0x00185100, L"CS", "CS", info.patient_position, charset);
    write_text(file, 0x00200060, L"CS", info.laterality, charset);
    write_text(file, 0x00080064, L"CS", info.conversion_type, charset);
    write_text(file, 0x00181010, L"LO", info.device_id, charset);
    write_text(file, 0x00181016, L"LO", info.device_manufacturer, charset);
    write_text(file, 0x00181018, L"LO", info.device_model_name, charset);
    write_text(file, 0x00181019, L"LO", info.device_software_versions, charset);
    text_kept(file, 0x00200013, L"IS", "IS", info.instance_number, charset);
    write_text(file, 0x00080008, L"CS", info.image_type, charset);
    std::string orientation;
    // Orientation is kept present only when neither (0020,0037) nor (0020,0032) exists as DS text
    // in the file.
    if (!file.get_raw_string(orientation, 0x00200037, "DS") && !file.get_raw_string(orientation, 0x00200032, "DS"))
        text_kept(file, 0x00200020, L"CS", "CS", info.patient_orientation, charset);
    // These dates and times are written only when valid; nothing is forced present for them.
    write_date_time(file, 0x00080023, 0x00080033, info.content_date_time);
    write_date_time(file, 0x00181012, 0x00181014, info.capture_date_time);
    // A Secondary Capture without its pixels is no capture: a refused
    // picture fails the build rather than giving a file without one.
    if (pixels && !file.set_pixel_data(*pixels))
        return nullptr;
    return created;
}

} // namespace vemi
