#pragma once

#include "entities/image_state.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {
namespace db {
template <typename Char>
class color_lut_base;
template <typename Char>
class convolution_filter_base;
template <typename Char>
class opacity_table_base;
template <typename Char>
class window_level_base;
} // namespace db
namespace graphics {
class item;
}

class view_type_2D_image_pixel_calibration_state;

// How a 2D view shows one image, by part.  The mask of kept parts
// (get_defined) says which parts this state holds; the class mask
// (get_supported_groups) which parts a 2D image state can be saved with.
class view_type_2D_image_state : public image_state
{
public:
    static constexpr std::int32_t part_camera = 2;
    static constexpr std::int32_t part_presets = 4;
    static constexpr std::int32_t part_window_level = 8;
    static constexpr std::int32_t part_calibration = 16;
    static constexpr std::int32_t part_annotations = 32;
    static constexpr std::int32_t part_key_image = 128;
    // Calibration, annotations and key image.
    static constexpr std::int32_t class_mask = part_calibration | part_annotations | part_key_image;

    view_type_2D_image_state(const std::wstring& name, const std::shared_ptr<opened_image>& owner);
    ~view_type_2D_image_state() override;

    // 176.
    std::int32_t get_supported_groups() const override;
    // Part by part for the bits of `groups`: both states must agree on
    // holding the part and, when both hold it, on its values (exact doubles;
    // camera_flag and the two unused camera doubles are not compared).
    // Another kind of state is never equal.
    int is_equal(const std::shared_ptr<image_state>& other, std::uint32_t groups) const override;
    // Every part of the class mask (all_groups non-zero) or of the state's
    // own mask holds its empty value; a camera is empty only when all its
    // doubles are 0.
    int is_default(int all_groups) const override;

    // Camera part.
    double camera_translation_x = 0.0;
    double camera_translation_y = 0.0;
    double camera_unused_1 = 0.0;
    double camera_rotation = 0.0;
    double camera_scale_x = 0.0;
    double camera_scale_y = 0.0;
    double camera_unused_2 = 0.0;
    double camera_extent = 100.0;
    int camera_flag = 0; // the camera is applied only when not 0

    // Window level part.
    int has_window_level = 0;
    double window_center = 100.0;
    double window_width = 50.0;

    // Presets part.
    std::weak_ptr<db::color_lut_base<wchar_t>> color_lut;
    std::weak_ptr<db::window_level_base<wchar_t>> window_level_preset;
    std::weak_ptr<db::opacity_table_base<wchar_t>> opacity_table;
    std::weak_ptr<db::convolution_filter_base<wchar_t>> convolution_filter;

    // Key image part: not 0 for a key image.
    int key_image = 0;

    // Calibration part.
    int has_pixel_calibration = 0;
    int has_user_matrix = 0;
    int has_frame_value = 0;
    std::list<std::shared_ptr<view_type_2D_image_pixel_calibration_state>> pixel_calibrations;
    double frame_value = 0.0;
    double user_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Annotations part: the top items of the image's annotation trees,
    // clones that belong to this state.
    std::list<std::shared_ptr<graphics::item>> annotations;
};

std::shared_ptr<view_type_2D_image_state> make_view_type_2D_image_state(const std::wstring& name,
                                                                        const std::weak_ptr<opened_image>& owner);

} // namespace vemi
