#pragma once

#include "core/values/custom_property_value_of.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

// The image settings of a 2D export for one modality (`name`, the modality
// code) or for every other image (the default template, empty name).
// Stored form (16-bit values follow the blob's byte order): text name, byte
// same_as_default, byte source, byte size_mode, int16 width, int16 height,
// byte filter, four flag bytes (DICOM annotations, rulers, annotations, DICOM
// overlays), byte font_size.  Comparing and copying leave the name out.
class view_type_2D_export_template : public custom_property_value_of<view_type_2D_export_template>
{
public:
    void write(core::blob& blob, std::int32_t version) const override;
    // False when the blob ran short.
    bool read(core::blob& blob, std::int32_t version) override;

    std::wstring name;
    int same_as_default = 1;       // a modality template that takes the default's place
    std::uint8_t source = 0;       // 0 all images, 1 selected, 2 key images, other: none
    std::uint8_t size_mode = 0;    // 0 original, 1 snapshot, 2 fixed width x height
    std::uint16_t width = 256;
    std::uint16_t height = 256;
    std::uint8_t filter = 0;       // 0 nearest, 1 linear
    bool dicom_annotations = false;
    bool rulers = false;
    bool annotations = false;
    bool dicom_overlays = false;
    std::uint8_t font_size = 8;

private:
    friend class custom_property_value_of<view_type_2D_export_template>;
    bool same_content(const view_type_2D_export_template& other) const;
    void copy_content_to(view_type_2D_export_template& target) const;
};

std::shared_ptr<view_type_2D_export_template> create_view_type_2D_export_template();

// One byte of the stored export settings; reading sets `error` when the
// blob runs short (0 then).
void write_setting_byte(core::blob& b, std::uint8_t value);
std::uint8_t read_setting_byte(core::blob& b, int& error);

} // namespace vemi
