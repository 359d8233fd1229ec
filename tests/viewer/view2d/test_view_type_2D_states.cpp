// The display states of the 2D view: comparison and the default test.

#include "graphics/item.h"
#include "viewer/view2d/view_type_2D_image_pixel_calibration_state.h"
#include "viewer/view2d/view_type_2D_image_state.h"
#include "viewer/view2d/view_type_2D_series_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using vemi::view_type_2D_image_state;
using state_ptr = std::shared_ptr<view_type_2D_image_state>;

state_ptr fresh()
{
    return vemi::make_view_type_2D_image_state(L"layout_VIEWTYPE_2D", {});
}

std::shared_ptr<vemi::graphics::item> named_item(const wchar_t* name)
{
    return std::make_shared<vemi::graphics::item>(vemi::graphics::item_type_group, name);
}

TEST(view_type_2D_states, fresh_state_is_default_only_by_class_mask)
{
    const auto s = fresh();
    EXPECT_EQ(s->get_defined(), -1);
    EXPECT_EQ(s->get_supported_groups(), 176);
    EXPECT_EQ(s->is_default(0), 0); // camera extent 100
    EXPECT_EQ(s->is_default(1), 1);
    s->camera_extent = 0.0;
    EXPECT_EQ(s->is_default(0), 1);
}

TEST(view_type_2D_states, series_state_default_follows_the_argument)
{
    const auto s = vemi::make_view_type_2D_series_state(L"x_VIEWTYPE_2D", {});
    EXPECT_EQ(s->is_default(1), 1);
    EXPECT_EQ(s->is_default(0), 0);
    EXPECT_EQ(s->get_supported_groups(), 0);
}

struct change_case
{
    const char* what;
    std::int32_t part;
    std::function<void(view_type_2D_image_state&)> change;
    bool still_equal;   // compared with every part
    bool default_class; // is_default(1) after the change
};

TEST(view_type_2D_states, equality_part_by_part)
{
    const change_case cases[] = {
        {"camera flag", view_type_2D_image_state::part_camera, [](auto& s) { s.camera_flag = 1; }, true, true},
        {"unused camera double", view_type_2D_image_state::part_camera, [](auto& s) { s.camera_unused_1 = 3; },
         true, true},
        {"translation", view_type_2D_image_state::part_camera, [](auto& s) { s.camera_translation_x = 1e-300; },
         false, true},
        {"extent", view_type_2D_image_state::part_camera, [](auto& s) { s.camera_extent = 100.0000001; }, false,
         true},
        {"window centre while off", view_type_2D_image_state::part_window_level,
         [](auto& s) { s.window_center = 7; }, true, true},
        {"window on", view_type_2D_image_state::part_window_level, [](auto& s) { s.has_window_level = 1; }, false,
         true},
        {"key image", view_type_2D_image_state::part_key_image, [](auto& s) { s.key_image = 1; }, false, false},
        {"frame value while off", view_type_2D_image_state::part_calibration, [](auto& s) { s.frame_value = 2; },
         true, true},
        {"frame value on", view_type_2D_image_state::part_calibration, [](auto& s) { s.has_frame_value = 1; },
         false, false},
        {"matrix while off", view_type_2D_image_state::part_calibration, [](auto& s) { s.user_matrix[3] = 2; },
         true, true},
        {"matrix on", view_type_2D_image_state::part_calibration, [](auto& s) { s.has_user_matrix = 1; }, false,
         false},
        {"calibration added", view_type_2D_image_state::part_calibration,
         [](auto& s) {
             s.has_pixel_calibration = 1;
             s.pixel_calibrations.push_back(vemi::make_view_type_2D_image_pixel_calibration_state());
         },
         false, false},
        {"annotation", view_type_2D_image_state::part_annotations,
         [](auto& s) { s.annotations.push_back(named_item(L"a")); }, false, false},
        {"part dropped from own mask", view_type_2D_image_state::part_key_image,
         [](auto& s) { s.set_defined(s.get_defined() & ~view_type_2D_image_state::part_key_image); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = fresh();
        const auto b = fresh();
        c.change(*b);
        EXPECT_EQ(a->is_equal(b, 0xFFFFFFFFu) != 0, c.still_equal);
        EXPECT_EQ(b->is_equal(a, 0xFFFFFFFFu) != 0, c.still_equal);
        // Only the changed part can tell them apart.
        EXPECT_EQ(a->is_equal(b, 0xFFFFFFFFu & ~static_cast<std::uint32_t>(c.part)), 1);
        EXPECT_EQ(a->is_equal(b, 0), 1);
        EXPECT_EQ(b->is_default(1) != 0, c.default_class);
    }
}

TEST(view_type_2D_states, calibrations_compare_pairwise)
{
    const auto a = fresh();
    const auto b = fresh();
    for (auto* s : {a.get(), b.get()}) {
        s->has_pixel_calibration = 1;
        auto c = vemi::make_view_type_2D_image_pixel_calibration_state();
        c->region_index = 2;
        c->delta_x = 0.25;
        s->pixel_calibrations.push_back(c);
    }
    EXPECT_EQ(a->is_equal(b, 176), 1);
    b->pixel_calibrations.front()->delta_y = 0.5;
    EXPECT_EQ(a->is_equal(b, 176), 0);
    b->pixel_calibrations.front()->delta_y = 1.0;
    b->pixel_calibrations.front()->region_index = 3;
    EXPECT_EQ(a->is_equal(b, 176), 0);
}

TEST(view_type_2D_states, annotations_compare_in_order_and_recursively)
{
    const auto a = fresh();
    const auto b = fresh();
    a->annotations = {named_item(L"one"), named_item(L"two")};
    b->annotations = {named_item(L"two"), named_item(L"one")};
    EXPECT_EQ(a->is_equal(b, 32), 0);
    b->annotations.reverse();
    EXPECT_EQ(a->is_equal(b, 32), 1);
    named_item(L"child")->set_parent(a->annotations.front());
    EXPECT_EQ(a->is_equal(b, 32), 0);
    named_item(L"child")->set_parent(b->annotations.front());
    EXPECT_EQ(a->is_equal(b, 32), 1);
}

} // namespace
