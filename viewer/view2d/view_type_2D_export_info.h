#pragma once

#include "core/values/custom_property_value_of.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {

class view_type_2D_export_template;

// The settings of a 2D export (custom or templated), kept as a custom
// property value in "PS_GENERAL" / "VIEWTYPE_2D" ("EXPCUSTOM1", "EXPTEMP1").
// Stored form: byte format, flag all_frames, byte compression, flags
// create_root_folder, create_series_folders, use_template_naming, text
// naming_template, flags overwrite, add_dicomdir, then int32 count and the
// templates in their own form.  Every record owns its own templates: copies
// never share them.
class view_type_2D_export_info : public custom_property_value_of<view_type_2D_export_info>
{
public:
    using template_ptr = std::shared_ptr<view_type_2D_export_template>;
    using template_list = std::list<template_ptr>;

    static constexpr std::uint32_t max_templates = 100000;

    void write(core::blob& blob, std::int32_t version) const override;
    // False when the blob ran short or the count is above max_templates (as
    // unsigned); the templates read before a failing one stay.
    bool read(core::blob& blob, std::int32_t version) override;

    int format = 0;       // 0 DICOM, 1 BMP, 2 JPEG, 3 PNG
    int all_frames = 0;
    int compression = 0;  // 0 keep, 1 JPEG, 2 uncompressed
    int create_root_folder = 1;
    int create_series_folders = 1;
    int use_template_naming = 0;
    std::wstring naming_template;
    int overwrite = 0;
    int add_dicomdir = 0;
    template_list templates;

private:
    friend class custom_property_value_of<view_type_2D_export_info>;
    // Fields equal, and the template lists equal position by position, the
    // templates' names compared exactly with their settings.
    bool same_content(const view_type_2D_export_info& other) const;
    // The fields, and the target's templates replaced by copies (names kept).
    void copy_content_to(view_type_2D_export_info& target) const;
};

std::shared_ptr<view_type_2D_export_info> create_view_type_2D_export_info();
// The first template named exactly `name` (the stored object), else empty;
// the empty name gives the default template.
std::shared_ptr<view_type_2D_export_template> find_export_template(const view_type_2D_export_info& settings,
                                                                   const std::wstring& name);

} // namespace vemi
