// The display states of the 2D view: comparison and the default test.

#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/window_level_base.h"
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

// Builds a state for the given layout name with an empty second argument. Every test starts from
// two of these, so any difference between them comes only from what the test changes afterwards.
state_ptr fresh()
{
    return vemi::make_view_type_2D_image_state(L"layout_VIEWTYPE_2D", {});
}

// Makes a group-type graphics item with the given name for use as an annotation. Each call makes a
// new object, so two items with the same name are still distinct objects.
std::shared_ptr<vemi::graphics::item> named_item(const wchar_t* name)
{
    return std::make_shared<vemi::graphics::item>(vemi::graphics::item_type_group, name);
}

TEST(view_type_2D_states, fresh_state_is_default_only_by_class_mask)
{
    const auto s = fresh();
    // A fresh state has every bit of its defined mask set.
    EXPECT_EQ(s->get_defined(), -1);
    EXPECT_EQ(s->get_supported_groups(), 176);
    // With argument 0 a fresh state is not default, but with 1 (the class mask) it is. Zeroing the
    // extent below turns the argument-0 result to 1 as well, so the extent is the only field of a
    // fresh state that differs from the argument-0 defaults.
    EXPECT_EQ(s->is_default(0), 0); // camera extent 100
    EXPECT_EQ(s->is_default(1), 1);
    s->camera_extent = 0.0;
    EXPECT_EQ(s->is_default(0), 1);
}

TEST(view_type_2D_states, series_state_default_follows_the_argument)
{
    // Unlike the image state, the series state supports no groups, and is_default simply returns
    // its argument: 1 gives 1 and 0 gives 0.
    const auto s = vemi::make_view_type_2D_series_state(L"x_VIEWTYPE_2D", {});
    EXPECT_EQ(s->is_default(1), 1);
    EXPECT_EQ(s->is_default(0), 0);
    EXPECT_EQ(s->get_supported_groups(), 0);
}

// One row of the equality table: a change made to the second of two fresh states, the part bit
// that holds the changed field, and the expected results.
struct change_case
{
    const char* what;
    // Masking this bit out of the compare mask must make the two states equal again, whatever the
    // change was.
    std::int32_t part;
    std::function<void(view_type_2D_image_state&)> change;
    bool still_equal;   // compared with every part
    bool default_class; // is_default(1) after the change
};

TEST(view_type_2D_states, equality_part_by_part)
{
    // The rows show what counts in each part. The camera flag and an unused camera double are
    // ignored, but even a tiny translation or extent change counts. Values behind a has_ flag are
    // ignored while the flag is 0. Key image, calibration and annotation changes also make the
    // state non-default for the class mask, while camera and window level changes do not. Clearing
    // a bit from the state's own defined mask makes the states unequal even though no value
    // changed.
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
        // Only b is changed, so a stays a fresh reference to compare against.
        c.change(*b);
        // Both directions are checked so that a one-sided comparison in is_equal would show up.
        EXPECT_EQ(a->is_equal(b, 0xFFFFFFFFu) != 0, c.still_equal);
        EXPECT_EQ(b->is_equal(a, 0xFFFFFFFFu) != 0, c.still_equal);
        // Only the changed part can tell them apart.
        EXPECT_EQ(a->is_equal(b, 0xFFFFFFFFu & ~static_cast<std::uint32_t>(c.part)), 1);
        // A zero mask compares no part, so any two states are equal under it.
        EXPECT_EQ(a->is_equal(b, 0), 1);
        EXPECT_EQ(b->is_default(1) != 0, c.default_class);
    }
}

// Each state gets its own calibration object with the same field values, and they compare equal.
// So calibrations are compared field by field, entry against entry, not by object.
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
    // A differing delta_y makes the states unequal. After it is set back, a differing region_index
    // alone also makes them unequal.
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
    // The same two names in swapped order compare unequal, so annotations are matched position by
    // position. Reversing b's list then makes them equal.
    EXPECT_EQ(a->is_equal(b, 32), 0);
    b->annotations.reverse();
    EXPECT_EQ(a->is_equal(b, 32), 1);
    // A child under a's first annotation makes the states differ. Giving b's first annotation a
    // separate child with the same name restores equality, so children are compared by content,
    // not by object.
    named_item(L"child")->set_parent(a->annotations.front());
    EXPECT_EQ(a->is_equal(b, 32), 0);
    named_item(L"child")->set_parent(b->annotations.front());
    EXPECT_EQ(a->is_equal(b, 32), 1);
}

} // namespace

namespace {

// The presets part: the four weak references compare by the object they
// lock to (an expired one counts as none) and make a state not default.
TEST(view_type_2D_states, presets_compare_by_the_objects_they_lock_to)
{
    using namespace vemi;
    // wl2 is made with exactly the same arguments as wl. It is used at the end to show that
    // presets compare by object, not by value.
    const auto wl = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"w", L"Brain");
    const auto wl2 = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"w", L"Brain");
    const auto cl = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"c", L"Hot");
    // Opacity tables and convolution filters come from the factory by kind name and are cast to
    // their types. The assertion stops the test if the factory returned some other type.
    const auto ot = db::create_preference_item<wchar_t>(L"OT", L"1.0.0.0");
    const auto cf = db::create_preference_item<wchar_t>(L"CF", L"1.0.0.0");
    const auto table = std::dynamic_pointer_cast<db::opacity_table_base<wchar_t>>(ot);
    const auto filter = std::dynamic_pointer_cast<db::convolution_filter_base<wchar_t>>(cf);
    ASSERT_TRUE(table && filter);

    struct preset_case
    {
        const char* what;
        std::function<void(view_type_2D_image_state&)> set;
    };
    const preset_case cases[] = {
        {"window level", [&](auto& s) { s.window_level_preset = wl; }},
        {"colour LUT", [&](auto& s) { s.color_lut = cl; }},
        {"opacity table", [&](auto& s) { s.opacity_table = table; }},
        {"convolution filter", [&](auto& s) { s.convolution_filter = filter; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = fresh(), b = fresh();
        // Restricting the defined mask to the presets part makes is_default(0) give 1 even though
        // the fresh extent of 100 is still set.
        a->set_defined(view_type_2D_image_state::part_presets);
        b->set_defined(view_type_2D_image_state::part_presets);
        EXPECT_EQ(a->is_default(0), 1);
        c.set(*a);
        EXPECT_EQ(a->is_default(0), 0);
        EXPECT_EQ(a->is_default(1), 1) << "presets are not part of the class mask";
        // Only a holds the preset, so the presets part differs while the camera part still
        // matches.
        EXPECT_EQ(a->is_equal(b, view_type_2D_image_state::part_presets), 0);
        EXPECT_EQ(a->is_equal(b, view_type_2D_image_state::part_camera), 1);
        c.set(*b);
        EXPECT_EQ(a->is_equal(b, view_type_2D_image_state::part_presets), 1);
    }
    // Same values, another object: not equal.
    const auto a = fresh(), b = fresh();
    a->window_level_preset = wl;
    b->window_level_preset = wl2;
    EXPECT_EQ(a->is_equal(b, view_type_2D_image_state::part_presets), 0);
    // A preset that has gone counts as none.
    {
        // The checks below rely on this LUT having expired once gone leaves the block. From then
        // on, a's colour LUT reference locks to nothing.
        auto gone = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"g", L"Gone");
        a->window_level_preset.reset();
        a->color_lut = gone;
    }
    b->window_level_preset.reset();
    EXPECT_EQ(a->is_equal(b, view_type_2D_image_state::part_presets), 1);
    // After the defined mask is set again, a's expired LUT counts as no preset, so the state is
    // default.
    a->set_defined(view_type_2D_image_state::part_presets);
    EXPECT_EQ(a->is_default(0), 1);
}

} // namespace
