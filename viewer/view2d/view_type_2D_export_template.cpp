/*
 * Serializes, compares and copies one export template, and provides the single-byte helpers that
 * the export records share. read collects every field into locals and assigns them only when the
 * whole record was read without error, so a short blob leaves the template unchanged. Comparing
 * and copying cover every setting but the name.
 */
#include "viewer/view2d/view_type_2D_export_template.h"

#include "core/values/blob.h"

namespace vemi {

void write_setting_byte(core::blob& b, std::uint8_t value)
{
    b.write_bytes(&value, 1);
}

std::uint8_t read_setting_byte(core::blob& b, int& error)
{
    std::uint8_t value = 0;
    b.read_bytes(&value, 1, error);
    return value;
}

// The version is not used; every version writes the same layout.
void view_type_2D_export_template::write(core::blob& b, std::int32_t /*version*/) const
{
    b.write_wstring(name);
    // Flags are stored as bytes of 0 or 1.
    write_setting_byte(b, same_as_default ? 1 : 0);
    write_setting_byte(b, source);
    write_setting_byte(b, size_mode);
    b.write_int16(width);
    b.write_int16(height);
    write_setting_byte(b, filter);
    write_setting_byte(b, dicom_annotations ? 1 : 0);
    write_setting_byte(b, rulers ? 1 : 0);
    write_setting_byte(b, annotations ? 1 : 0);
    write_setting_byte(b, dicom_overlays ? 1 : 0);
    write_setting_byte(b, font_size);
}

bool view_type_2D_export_template::read(core::blob& b, std::int32_t /*version*/)
{
    int error = 0;
    std::wstring read_name;
    b.read_wstring(read_name, error);
    // Any non-zero flag byte reads back as 1 or true.
    const int same = read_setting_byte(b, error) != 0 ? 1 : 0;
    const std::uint8_t read_source = read_setting_byte(b, error);
    const std::uint8_t read_size_mode = read_setting_byte(b, error);
    // The cast undoes the signed read: a stored -25536 comes back as 40000.
    const auto read_width = static_cast<std::uint16_t>(b.read_int16(error));
    const auto read_height = static_cast<std::uint16_t>(b.read_int16(error));
    const std::uint8_t read_filter = read_setting_byte(b, error);
    const bool read_dicom_annotations = read_setting_byte(b, error) != 0;
    const bool read_rulers = read_setting_byte(b, error) != 0;
    const bool read_annotations = read_setting_byte(b, error) != 0;
    const bool read_overlays = read_setting_byte(b, error) != 0;
    const std::uint8_t read_font_size = read_setting_byte(b, error);
    // A single failed read among them all rejects the record with nothing assigned.
    if (error)
        return false;
    name = read_name;
    same_as_default = same;
    source = read_source;
    size_mode = read_size_mode;
    width = read_width;
    height = read_height;
    filter = read_filter;
    dicom_annotations = read_dicom_annotations;
    rulers = read_rulers;
    annotations = read_annotations;
    dicom_overlays = read_overlays;
    font_size = read_font_size;
    return true;
}

// The name is left out, so templates for different modalities with equal settings compare equal.
bool view_type_2D_export_template::same_content(const view_type_2D_export_template& o) const
{
    return same_as_default == o.same_as_default && source == o.source && size_mode == o.size_mode &&
           width == o.width && height == o.height && filter == o.filter &&
           dicom_annotations == o.dicom_annotations && rulers == o.rulers && annotations == o.annotations &&
           dicom_overlays == o.dicom_overlays && font_size == o.font_size;
}

// The target keeps its own name.
void view_type_2D_export_template::copy_content_to(view_type_2D_export_template& t) const
{
    t.same_as_default = same_as_default;
    t.source = source;
    t.size_mode = size_mode;
    t.width = width;
    t.height = height;
    t.filter = filter;
    t.dicom_annotations = dicom_annotations;
    t.rulers = rulers;
    t.annotations = annotations;
    t.dicom_overlays = dicom_overlays;
    t.font_size = font_size;
}

std::shared_ptr<view_type_2D_export_template> create_view_type_2D_export_template()
{
    return view_type_2D_export_template::create();
}

} // namespace vemi
