#pragma once

#include <list>
#include <memory>

namespace vemi {
class object;
namespace db {
template <typename Char>
class window_level_base;
template <typename Char>
class color_lut_base;
template <typename Char>
class opacity_table_base;
template <typename Char>
class convolution_filter_base;
}
}

namespace vemi::graphics {

// The initial display settings of the images a container is about to load:
// filled (after reset) from a hanging-protocol viewport before the series
// are added, applied by the controllers to every renderer they prepare.
class controller_load_context
{
public:
    controller_load_context();
    ~controller_load_context();
    controller_load_context(const controller_load_context&) = delete;
    controller_load_context& operator=(const controller_load_context&) = delete;

    // Zeroes the flips, the angle and pixel_to_pixel, empties the presets and
    // the conditions; the initial image mode and index stay.
    void reset();

    int flip_horizontal = 0;
    int flip_vertical = 0;
    double rotation_angle = 0.0; // degrees about z
    int pixel_to_pixel = 0;
    std::weak_ptr<db::window_level_base<wchar_t>> window_level_preset;
    std::weak_ptr<db::color_lut_base<wchar_t>> color_lut_preset;
    std::weak_ptr<db::opacity_table_base<wchar_t>> opacity_table_preset;
    std::weak_ptr<db::convolution_filter_base<wchar_t>> convolution_filter_preset;
    // 0 keep the position; 8 show initial_image_index (-1 the last); 9 show
    // the image that meets every condition.
    int initial_image_mode = 0;
    int initial_image_index = 1;
    // Mode 9: the load_criterion objects the start image meets (other kinds
    // never hold).
    std::list<std::shared_ptr<object>> image_conditions;
};

} // namespace vemi::graphics
