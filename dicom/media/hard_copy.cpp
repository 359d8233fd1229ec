/*
 * Builds Hardcopy Grayscale image files. The info record's constructor supplies defaults.
 * build_hard_copy_image writes fixed identifiers, then the record's values, the pixels and the
 * elements copied from the source, and finally fills what is still missing. The order matters
 * because the last UID and Type 2 steps only cover gaps left by the earlier ones.
 */
#include "dicom/media/hard_copy.h"

#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/secondary_capture_support.h"

namespace vemi {

dicom_hard_copy_info::dicom_hard_copy_info()
    : image_type(L"DERIVED\\SECONDARY"),
      tags_to_copy{{0x00100020, L"LO"}, {0x00100010, L"PN"}, {0x00100040, L"CS"}, {0x00101010, L"AS"},
                   {0x00101020, L"DS"}, {0x00101030, L"DS"}, {0x00100030, L"DA"}, {0x00100032, L"TM"}}
{
    // A single clock reading is copied to all three, so the acquisition, series and content times
    // match exactly.
    acquisition_date_time.set_now();
    series_date_time = acquisition_date_time;
    content_date_time = acquisition_date_time;
}

dicom_hard_copy_info::~dicom_hard_copy_info() = default;

namespace {

using namespace sc_support;

// The Type 2 attributes of the image's Patient, General Study, General
// Series and General Image modules, written empty when nothing filled them.
struct type2_attribute
{
    std::uint32_t tag;
    const char* vr;
};
// Eleven entries; keep_present is called for each one after everything else has been written.
constexpr type2_attribute type2_attributes[] = {
    {0x00100010, "PN"}, {0x00100020, "LO"}, {0x00100030, "DA"}, {0x00100040, "CS"},
    {0x00080020, "DA"}, {0x00080030, "TM"}, {0x00080090, "PN"}, {0x00200010, "SH"},
    {0x00080050, "SH"}, {0x00200011, "IS"}, {0x00200013, "IS"},
};

} // namespace

std::shared_ptr<dicom_file> build_hard_copy_image(dicom_manager& manager, const dicom_hard_copy_info& info,
                                                  const std::shared_ptr<dicom_dataset>& source,
                                                  const dicom_pixel_data_info* pixels)
{
    std::shared_ptr<dicom_file> created = create_file_in_source_charset(manager, source);
    // An empty result means no file could be made, and it is returned as is.
    if (!created)
        return created;
    dicom_file& file = *created;
    const std::wstring& charset = info.charset_id;

    // Fixed values that do not depend on the record.
    file.set_string_w(0x00080016, L"UI", L"1.2.840.10008.5.1.1.4", L"", 1);
    file.set_string_w(0x00020013, L"SH", L"VEMI30", L"", 1);
    write_date_time(file, 0x00080022, 0x00080032, info.acquisition_date_time);
    write_date_time(file, 0x00080021, 0x00080031, info.series_date_time);
    write_date_time(file, 0x00080023, 0x00080033, info.content_date_time);
    // UIDs are written with no charset id; the other texts use the record's.
    write_text(file, 0x0020000D, L"UI", info.study_instance_uid, {});
    write_text(file, 0x0020000E, L"UI", info.series_instance_uid, {});
    write_text(file, 0x00080018, L"UI", info.sop_instance_uid, {});
    file.set_string_w(0x00080060, L"CS", L"HC", L"", 1);
    write_text(file, 0x00080008, L"CS", info.image_type, charset);
    write_text(file, 0x00200011, L"IS", info.series_number, charset);
    write_text(file, 0x00081090, L"LO", info.manufacturer_model_name, charset);
    write_text(file, 0x00181017, L"LO", info.device_manufacturer, charset);
    write_text(file, 0x0018101B, L"LO", info.device_model_name, charset);
    write_text(file, 0x0018101A, L"LO", info.device_software_version, charset);
    write_text(file, 0x00181011, L"LO", info.creation_device_id, charset);
    if (pixels)
        file.set_pixel_data(*pixels);
    // Copied after the record's values. With no source nothing is copied, and the gaps are filled
    // below.
    if (source)
        copy_elements(file, *source, info.tags_to_copy);

    // What neither the record nor the source gave: new UIDs for the study,
    // series and instance, empty Type 2 elements.
    write_uid(file, manager, 0x0020000D, {}, 0);
    write_uid(file, manager, 0x0020000E, {}, 1);
    write_uid(file, manager, 0x00080018, {}, 2);
    // Runs last, so an element already set by the record, the pixels or the source keeps its
    // value.
    for (const type2_attribute& attribute : type2_attributes)
        keep_present(file, attribute.tag, attribute.vr);
    return created;
}

} // namespace vemi
