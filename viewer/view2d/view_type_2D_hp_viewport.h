#pragma once

#include "db/preferences/hp_layout_base.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
template <typename Char>
class hp_criteria_base;
template <typename Char>
class hp_dicom_tag_base;
} // namespace db

// The hanging-protocol viewport of the 2D view ("VIEWTYPE_2D"): which opened
// study and series a 2D view of a layout cell shows, and how it shows them.
// Flags are int32 (0 or 1) in memory and one byte in the content.  The
// fields' defaults are those after construction and after reset; an editor
// sets them directly.
//
// Content (version "1.1" written, "1.0" and "1.1" read; numbers in the
// blob's byte order, texts as an int32 byte count and UTF-8): version;
// use_primary_study (byte); study_selection; study criteria (count, then
// name, value, operator each); series_selection; series criteria;
// tiling_mode; the low bytes of tile_rows and tile_columns; image_mode;
// image_page; the tag count and per tag 0, tag, label, value and dictionary
// name; sync_offset_is_reference (byte) and sync_offset (double, only when
// that byte is 0); wl_mode, wl_from_site (byte), wl_name, wl_center,
// wl_width; mode, site byte and name of the colour LUT, opacity table and
// convolution filter; flip_horizontal, flip_vertical, rotation_mode,
// rotation_angle, zoom_mode; show_overlays, show_rulers, show_annotations,
// annotation_set_from_site (bytes), annotation_set_name; reserved_flag (byte,
// "1.1" only).  A default viewport is 128 bytes.
class view_type_2D_hp_viewport : public db::hp_viewport_base<wchar_t>
{
public:
    using criteria_pointer = std::shared_ptr<db::hp_criteria_base<wchar_t>>;
    using criteria_list = std::vector<criteria_pointer>;
    using tag_pointer = std::shared_ptr<db::hp_dicom_tag_base<wchar_t>>;
    using tag_list = std::vector<tag_pointer>;

    // The largest tag count read accepts.
    static constexpr std::int32_t max_image_tags = 1000;
    // The tiling rows and columns the view uses, whatever the fields hold.
    static constexpr int min_tiles = 1;
    static constexpr int max_tiles = 10;

    explicit view_type_2D_hp_viewport(const std::wstring& view_type_id);
    ~view_type_2D_hp_viewport() override;

    // Empties the lists and sets every field but type_name to its default.
    void reset();

    // ---- hp_viewport_base ----
    // A deep copy: criteria and tag conditions are copied in list order.
    std::shared_ptr<db::hp_viewport_base<wchar_t>> clone() const override;
    // Appends the content, version "1.1".
    void write(core::blob& blob, std::int32_t version) const override;
    // Parses the content from at most `size` bytes at the read position
    // (which moves past those bytes when that many remain).  False, with every field at its
    // default, for another version than "1.0" or "1.1", a tag count outside
    // 0 to 1000, a text over 1 MiB or too few bytes.
    bool read(core::blob& blob, std::uint32_t size, std::int32_t version) override;
    // apply_hp_viewport (view_type_2D_hp_viewport_apply.h).
    void apply(const std::shared_ptr<application>& app, const std::shared_ptr<opened_study>& selected, int limit,
               graphics::view_wnd& view) override;
    // synchronize_hp_viewport (view_type_2D_hp_viewport_apply.h).
    void synchronize(const std::shared_ptr<application>& app, graphics::view_wnd& view, int pass) override;

    // ---- lists: names compare exactly (case counts) ----
    // False, changing nothing, when a criterion of that name is listed.
    bool add_study_criterion(const std::wstring& name, const std::wstring& value);
    // Removes the first criterion of that name (nothing when none).
    void remove_study_criterion(const std::wstring& name);
    criteria_pointer find_study_criterion(const std::wstring& name) const;
    bool add_series_criterion(const std::wstring& name, const std::wstring& value);
    void remove_series_criterion(const std::wstring& name);
    criteria_pointer find_series_criterion(const std::wstring& name) const;
    // False, changing nothing, when a condition of that tag is listed.
    bool add_image_tag(std::int32_t tag, const std::wstring& label, const std::wstring& dictionary_name,
                       const std::wstring& value);
    void remove_image_tag(std::int32_t tag);
    tag_pointer find_image_tag(std::int32_t tag) const;

    // The preset item ids; `from_site` (when given) receives the site flag.
    std::wstring get_wl_preset(int* from_site = nullptr) const;
    std::wstring get_cl_preset(int* from_site = nullptr) const;
    std::wstring get_ot_preset(int* from_site = nullptr) const;
    std::wstring get_cf_preset(int* from_site = nullptr) const;
    std::wstring get_annotation_set(int* from_site = nullptr) const;

    // ---- the fields, in content order ----
    std::int32_t use_primary_study = 1;
    // 0 none, 1 the first candidate, 2..10 newest, 11..19 oldest, 51..59
    // highest and 61..69 lowest accession number.
    std::int32_t study_selection = 2;
    criteria_list study_criteria;
    // 0 none, 1 the first candidate, 2..10 newest, 11..19 oldest, 81..89
    // highest and 91..99 lowest series number, 110 all.
    std::int32_t series_selection = 2;
    criteria_list series_criteria;
    // 3 fixed, 7 adaptive.
    std::int32_t tiling_mode = 7;
    // 0..255 in the content; applied within 1..10.
    std::int32_t tile_rows = 2;
    std::int32_t tile_columns = 2;
    // 8 a page, 9 the image meeting image_tags, 10 synchronized.
    std::int32_t image_mode = 8;
    std::int32_t image_page = 0;
    std::int32_t sync_offset_is_reference = 1;
    double sync_offset = 0.0;
    tag_list image_tags;
    // 0 the image's own, 2 the preset whose item id is the name.
    std::int32_t wl_mode = 0;
    std::wstring wl_name;
    std::int32_t wl_from_site = 0;
    double wl_center = 50.0;
    double wl_width = 100.0;
    std::int32_t cl_mode = 0;
    std::wstring cl_name;
    std::int32_t cl_from_site = 0;
    std::int32_t ot_mode = 0;
    std::wstring ot_name;
    std::int32_t ot_from_site = 0;
    std::int32_t cf_mode = 0;
    std::wstring cf_name;
    std::int32_t cf_from_site = 0;
    // 0 no, 4 yes.
    std::int32_t flip_horizontal = 0;
    std::int32_t flip_vertical = 0;
    // 0 none, 3 by rotation_angle degrees.
    std::int32_t rotation_mode = 0;
    double rotation_angle = 0.0;
    // 5 fit, 6 pixel to pixel.
    std::int32_t zoom_mode = 5;
    std::int32_t show_overlays = 1;
    std::int32_t show_rulers = 1;
    std::int32_t show_annotations = 1;
    std::wstring annotation_set_name;
    std::int32_t annotation_set_from_site = 0;
    std::int32_t reserved_flag = 0;

private:
    // Every field but type_name; criteria and tag conditions are copied.
    void copy_fields_from(const view_type_2D_hp_viewport& source);
    // Parses the content from `blob` (holding exactly the viewport's bytes).
    bool read_content(core::blob& blob);
};

// A new 2D viewport of `view_type_id` with every field at its default.
std::shared_ptr<view_type_2D_hp_viewport> create_view_type_2D_hp_viewport(const std::wstring& view_type_id);

} // namespace vemi
