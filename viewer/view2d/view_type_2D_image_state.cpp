/*
 * Compares 2D image states part by part and tests them against their empty values. is_equal walks
 * the six part bits asked for in `groups`: both states must agree on holding each part, and when
 * both hold it the values are checked by the helpers below. is_default checks each part of a
 * chosen mask against its empty value. Annotations are compared as trees, recursing through item
 * children. Presets are compared by the object their weak pointers lock to.
 */
#include "viewer/view2d/view_type_2D_image_state.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/window_level_base.h"
#include "graphics/item.h"
#include "viewer/view2d/view_type_2D_image_pixel_calibration_state.h"

#include <vector>

namespace vemi {

namespace {

// Items equal by their own comparison, with equal child lists, recursively.
bool same_items(const std::vector<std::shared_ptr<graphics::item>>& a,
                const std::vector<std::shared_ptr<graphics::item>>& b);

// Two empty pointers match and a single empty one does not. Otherwise the item's own equals must
// hold and the child lists must match too, so the recursion goes as deep as the annotation tree.
bool same_item(const std::shared_ptr<graphics::item>& a, const std::shared_ptr<graphics::item>& b)
{
    if (!a || !b)
        return !a && !b;
    if (!a->equals(b))
        return false;
    return same_items(a->get_children(), b->get_children());
}

bool same_items(const std::vector<std::shared_ptr<graphics::item>>& a,
                const std::vector<std::shared_ptr<graphics::item>>& b)
{
    // Lists are compared index by index, so the same items in another order do not match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_item(a[i], b[i]))
            return false;
    return true;
}

template <typename T>
bool same_target(const std::weak_ptr<T>& a, const std::weak_ptr<T>& b)
{
    // Both pointers are locked before comparing. Two expired or never-set pointers both lock to
    // null and so count as the same target.
    return a.lock() == b.lock();
}

bool same_camera(const view_type_2D_image_state& a, const view_type_2D_image_state& b)
{
    // Exact double comparison; camera_unused_1, camera_unused_2 and camera_flag take no part.
    return a.camera_translation_x == b.camera_translation_x && a.camera_translation_y == b.camera_translation_y &&
           a.camera_rotation == b.camera_rotation && a.camera_scale_x == b.camera_scale_x &&
           a.camera_scale_y == b.camera_scale_y && a.camera_extent == b.camera_extent;
}

bool same_calibration(const view_type_2D_image_state& a, const view_type_2D_image_state& b)
{
    // Three sub-parts (pixel calibration, frame value, user matrix), each compared only when its
    // flag is set on both sides; a sub-part whose flag is 0 is ignored whatever its values.
    if (a.has_pixel_calibration != b.has_pixel_calibration)
        return false;
    if (a.has_pixel_calibration) {
        if (a.pixel_calibrations.size() != b.pixel_calibrations.size())
            return false;
        // j walks b's list in step with a's; the sizes were found equal above, so it never passes
        // the end.
        auto j = b.pixel_calibrations.begin();
        for (const auto& c : a.pixel_calibrations) {
            const auto& d = *j++;
            // Null records match only each other.
            if (!c || !d) {
                if (c || d)
                    return false;
                continue;
            }
            if (c->region_index != d->region_index || c->delta_x != d->delta_x || c->delta_y != d->delta_y)
                return false;
        }
    }
    if (a.has_frame_value != b.has_frame_value)
        return false;
    if (a.has_frame_value && a.frame_value != b.frame_value)
        return false;
    if (a.has_user_matrix != b.has_user_matrix)
        return false;
    // All 16 matrix entries must be exactly equal.
    if (a.has_user_matrix)
        for (int i = 0; i < 16; ++i)
            if (a.user_matrix[i] != b.user_matrix[i])
                return false;
    return true;
}

} // namespace

view_type_2D_image_state::view_type_2D_image_state(const std::wstring& name,
                                                   const std::shared_ptr<opened_image>& owner)
    : image_state(name, owner)
{
}

view_type_2D_image_state::~view_type_2D_image_state() = default;

std::int32_t view_type_2D_image_state::get_supported_groups() const
{
    // 16 | 32 | 128 = 176.
    return class_mask;
}

int view_type_2D_image_state::is_equal(const std::shared_ptr<image_state>& other_state, std::uint32_t groups) const
{
    // The same object is equal without any further check, as is a request with no group bits.
    if (other_state.get() == this)
        return 1;
    if (groups == 0)
        return 1;
    const auto* other = dynamic_cast<const view_type_2D_image_state*>(other_state.get());
    if (!other)
        return 0;
    const view_type_2D_image_state& a = *this;
    const view_type_2D_image_state& b = *other;
    // Group bits outside these six (for example 1 or 64) are ignored.
    const std::int32_t parts[] = {part_key_image, part_camera, part_window_level, part_presets, part_annotations,
                                  part_calibration};
    for (std::int32_t part : parts) {
        if ((groups & static_cast<std::uint32_t>(part)) == 0)
            continue;
        // Example: with groups = part_camera, if only one state defines the camera the result is
        // 0; if neither defines it the part is skipped.
        const bool mine = (a.m_defined & part) != 0;
        const bool theirs = (b.m_defined & part) != 0;
        if (mine != theirs)
            return 0;
        if (!mine)
            continue;
        bool same = true;
        switch (part) {
        case part_key_image:
            same = a.key_image == b.key_image;
            break;
        case part_camera:
            same = same_camera(a, b);
            break;
        case part_window_level:
            // Center and width matter only when both states have has_window_level set.
            same = a.has_window_level == b.has_window_level &&
                   (!a.has_window_level || (a.window_center == b.window_center && a.window_width == b.window_width));
            break;
        case part_presets:
            same = same_target(a.color_lut, b.color_lut) && same_target(a.window_level_preset, b.window_level_preset) &&
                   same_target(a.opacity_table, b.opacity_table) &&
                   same_target(a.convolution_filter, b.convolution_filter);
            break;
        case part_annotations:
            // The lists are copied into vectors so that same_items can be reused; only the shared
            // pointers are copied, not the items.
            same = same_items({a.annotations.begin(), a.annotations.end()},
                              {b.annotations.begin(), b.annotations.end()});
            break;
        case part_calibration:
            same = same_calibration(a, b);
            break;
        default:
            break;
        }
        if (!same)
            return 0;
    }
    return 1;
}

int view_type_2D_image_state::is_default(int all_groups) const
{
    // With all_groups non-zero, calibration, annotations and key image are checked whether or not
    // the state defines them; otherwise only the parts in m_defined are checked.
    const std::int32_t mask = all_groups != 0 ? class_mask : m_defined;
    if ((mask & part_camera) &&
        (camera_translation_x != 0.0 || camera_translation_y != 0.0 || camera_unused_1 != 0.0 ||
         camera_rotation != 0.0 || camera_scale_x != 0.0 || camera_scale_y != 0.0 || camera_unused_2 != 0.0 ||
         camera_extent != 0.0))
        return 0;
    if ((mask & part_window_level) && has_window_level != 0)
        return 0;
    // A preset whose weak pointer has expired counts as empty.
    if ((mask & part_presets) && (color_lut.lock() || window_level_preset.lock() || opacity_table.lock() ||
                                  convolution_filter.lock()))
        return 0;
    if ((mask & part_annotations) && !annotations.empty())
        return 0;
    if ((mask & part_calibration) && (has_pixel_calibration != 0 || has_user_matrix != 0 || has_frame_value != 0))
        return 0;
    if ((mask & part_key_image) && key_image != 0)
        return 0;
    return 1;
}

std::shared_ptr<view_type_2D_image_state> make_view_type_2D_image_state(const std::wstring& name,
                                                                        const std::weak_ptr<opened_image>& owner)
{
    // The owner is locked here; if it has expired, the state is built with an empty owner.
    return std::make_shared<view_type_2D_image_state>(name, owner.lock());
}

} // namespace vemi
