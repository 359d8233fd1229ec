// The 2D view window: its memory of series and images across unloads,
// keyed by layout, the clone map shared by a series, show_series and clear.

#include "view2d_test_files.h"
#include "support/temp_folder.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/window_level_base.h"
#include "graphics/annotation.h"
#include "graphics/camera.h"
#include "dicom/data/image_region.h"
#include "entities/image_region_info.h"
#include "graphics/container_toolbar.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/view2d/view_type_2D_image_pixel_calibration_state.h"
#include "viewer/view2d/view_type_2D_image_state.h"
#include "viewer/view2d/view_type_2D_load_series_dup_info.h"
#include "viewer/view2d/view_type_2D_series_state.h"

#include <gtest/gtest.h>

namespace {

using namespace vemi;
using namespace vemi::view2d_testing;

// Returns the controller's renderer whose main image wraps `i`, found by a linear search that
// skips renderers without a main image. Returns null when no renderer matches.
std::shared_ptr<graphics::renderer> renderer_of(series_controller& c, const std::shared_ptr<opened_image>& i)
{
    for (const auto& r : c.renderers)
        if (r->get_main_image() && r->get_main_image()->get_opened_image() == i)
            return r;
    return nullptr;
}

// Snapshot of the per-image display state that the tests compare before and after a reload: camera
// pan, rotation about z, orthographic width, key mark, window centre and width, preset, colour LUT
// and top-level annotation count.
struct display
{
    double tx = 0, ty = 0, rotation = 0, extent = 0;
    int key = 0;
    double centre = 0, width = 0;
    std::shared_ptr<db::window_level_base<wchar_t>> preset;
    std::shared_ptr<db::color_lut_base<wchar_t>> lut;
    std::size_t annotations = 0;
};

// `r` must be non-null and have a main image, since both are dereferenced without checks. Callers
// pass renderer_of results for images they know are shown.
display read(const std::shared_ptr<graphics::renderer>& r)
{
    display d;
    const auto cam = r->get_camera();
    d.tx = cam->translation.x;
    d.ty = cam->translation.y;
    d.rotation = cam->rotation.z;
    d.extent = cam->ortho_width;
    d.key = r->get_key_mark();
    const auto i = r->get_main_image();
    d.centre = i->window_center;
    d.width = i->window_width;
    d.preset = i->get_window_level();
    d.lut = i->get_color_lut();
    d.annotations = i->get_annotations().size();
    return d;
}

TEST(view_type_2D_wnd, a_new_view_fills_its_cell_with_one_container_of_the_2d_controller)
{
    view_world w;
    const auto view = w.make_view(L"L1");
    ASSERT_TRUE(view);
    // The state key is the layout name followed by "_VIEWTYPE_2D". Saved series and image states
    // are looked up under this key.
    EXPECT_EQ(view->get_state_key(), L"L1_VIEWTYPE_2D");
    graphics::view_wnd::container_list containers;
    view->get_containers(containers);
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_TRUE(w.controller_of(view));
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(containers.front());
    ASSERT_TRUE(container);
    ASSERT_TRUE(container->get_toolbar());
    EXPECT_EQ(container->get_toolbar()->visible, 1);
    EXPECT_EQ(container->get_toolbar()->enabled, 1);
    std::shared_ptr<graphics::container_support_set> set;
    container->get_support_set(set);
    EXPECT_EQ(set, std::static_pointer_cast<graphics::container_support_set>(w.support))
        << "the container takes its tools from the registered \"2D\" set";
    // Its renderers apply the viewer's auto-hide preference: cells smaller
    // than "AUTO_HIDE_RES" show no image texts and no rulers.
    EXPECT_EQ(container->get_auto_hide(), 1);
    std::shared_ptr<graphics::view_type> type;
    view->get_view_type(type, 0);
    EXPECT_EQ(type, w.type);
    // Hook 11 of the container asks whether the view's cell is active.
    EXPECT_EQ(view->is_in_active_node(), 0);
    // Activating the first layout's first leaf makes the view's cell the active one, so the same
    // query now answers 1.
    w.layouts.front()->activate_first_leaf(0);
    EXPECT_EQ(view->is_in_active_node(), 1);
}

TEST(view_type_2D_wnd, unloading_and_reloading_restores_the_display_and_another_layout_does_not)
{
    view_world w;
    const auto view = w.make_view(L"L1");
    const auto other = w.make_view(L"L2");
    ASSERT_TRUE(view && other);
    auto c = w.controller_of(view);
    ASSERT_TRUE(c);
    const auto series = make_series(2);
    const auto* images = series->get_images(nullptr);
    const auto first = images[0], second = images[1];
    // Each image gets its own renderer, giving 2 for this series. Each shown series gets one clone
    // map, so the count is 1.
    view->show_series({series});
    ASSERT_EQ(c->renderers.size(), 2u);
    EXPECT_EQ(view->get_dup_info_count(), 1u);

    // The user's changes on the first image.
    const auto preset = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"w", L"Brain");
    const auto lut = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"c", L"Hot");
    auto r = renderer_of(*c, first);
    auto cam = r->get_camera();
    cam->translation.x = 12.5;
    cam->translation.y = -3.0;
    cam->rotation.z = 90.0;
    cam->ortho_width = 321.0;
    // Key mark, camera, LUT and preset are all set on the first image's renderer. The reload below
    // checks that each one comes back.
    r->set_key_mark(1);
    r->get_main_image()->set_color_lut(lut);
    r->get_main_image()->set_window_level(preset, 0);
    // The second image: manual window values and an annotation with a child.
    auto r2 = renderer_of(*c, second);
    r2->get_main_image()->set_window_values(40.0, 400.0);
    auto top = std::make_shared<cloning_annotation>(L"top");
    auto child = std::make_shared<cloning_annotation>(L"child");
    // The child is attached before the top annotation is added, so the image receives a two-level
    // tree. add_annotation returns 1 when the annotation was taken.
    child->set_parent(top);
    ASSERT_EQ(r2->get_main_image()->add_annotation(top, nullptr), 1);

    // Unloading stores the states under the view's key.
    view->clear();
    // Clearing drops every renderer and the series' clone map, and stores states under
    // "L1_VIEWTYPE_2D" on both the series and the image.
    EXPECT_TRUE(c->renderers.empty());
    EXPECT_EQ(view->get_dup_info_count(), 0u);
    EXPECT_TRUE(std::dynamic_pointer_cast<view_type_2D_series_state>(series->find_state(0, L"L1_VIEWTYPE_2D")));
    EXPECT_TRUE(std::dynamic_pointer_cast<view_type_2D_image_state>(first->find_state(0, L"L1_VIEWTYPE_2D")));

    // Another layout's view shows the series fresh.
    other->show_series({series});
    auto oc = w.controller_of(other);
    const display fresh = read(renderer_of(*oc, first));
    EXPECT_EQ(fresh.key, 0);
    EXPECT_NE(fresh.tx, 12.5);
    EXPECT_FALSE(fresh.preset);
    EXPECT_EQ(read(renderer_of(*oc, second)).annotations, 0u);
    // Clearing the second view stores its own states under the L2 key. The final check confirms
    // this.
    other->clear();

    // Back in the first layout: all of it returns.
    view->show_series({series});
    ASSERT_EQ(c->renderers.size(), 2u);
    const display d1 = read(renderer_of(*c, first));
    EXPECT_EQ(d1.tx, 12.5);
    EXPECT_EQ(d1.ty, -3.0);
    EXPECT_EQ(d1.rotation, 90.0);
    EXPECT_EQ(d1.extent, 321.0);
    EXPECT_EQ(d1.key, 1);
    EXPECT_EQ(d1.preset, preset);
    EXPECT_EQ(d1.lut, lut);
    const display d2 = read(renderer_of(*c, second));
    EXPECT_EQ(d2.key, 0);
    EXPECT_EQ(d2.centre, 40.0);
    EXPECT_EQ(d2.width, 400.0);
    ASSERT_EQ(d2.annotations, 1u);
    // The restored annotation must be a different object with the same name and child, which means
    // the state kept a cloned tree.
    const auto restored = renderer_of(*c, second)->get_main_image()->get_annotations().front();
    EXPECT_NE(restored, top) << "a clone, not the original";
    EXPECT_EQ(restored->get_name(), L"top");
    ASSERT_EQ(restored->get_children().size(), 1u);
    EXPECT_EQ(restored->get_children().front()->get_name(), L"child");

    // The other layout's states were stored under its own key.
    EXPECT_TRUE(first->find_state(0, L"L2_VIEWTYPE_2D"));
}

TEST(view_type_2D_wnd, a_layout_without_a_name_keeps_nothing)
{
    view_world w;
    // An empty layout name gives an empty state key. No clone map is created, clear stores no
    // state on the series or its image, and the key mark is lost on reload.
    const auto view = w.make_view(L"");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->get_state_key(), L"");
    const auto series = make_series(1);
    view->show_series({series});
    auto c = w.controller_of(view);
    renderer_of(*c, series->get_images(nullptr)[0])->set_key_mark(1);
    EXPECT_EQ(view->get_dup_info_count(), 0u);
    view->clear();
    EXPECT_TRUE(series->get_states(0).empty());
    EXPECT_TRUE(series->get_images(nullptr)[0]->get_states(0).empty());
    view->show_series({series});
    EXPECT_EQ(c->renderers.front()->get_key_mark(), 0);
}

TEST(view_type_2D_wnd, show_series_reloads_only_a_different_set)
{
    view_world w;
    const auto view = w.make_view(L"L1");
    auto c = w.controller_of(view);
    const auto a = make_series(1), b = make_series(2);
    // Series a has 1 image and b has 2, so three renderers are created in total.
    view->show_series({a, b});
    ASSERT_EQ(c->renderers.size(), 3u);
    const auto kept = c->renderers.front();
    // The series are compared as a set. Reordering them keeps the very same renderer objects,
    // while dropping one causes a clear and a reload that leaves only b's two renderers.
    view->show_series({b, a}); // same set, other order: nothing happens
    EXPECT_EQ(c->renderers.front(), kept);
    view->show_series({b}); // one fewer: cleared and loaded again
    EXPECT_EQ(c->renderers.size(), 2u);
    view_type_2D_wnd::series_list held;
    view->get_series(held);
    EXPECT_EQ(held, (view_type_2D_wnd::series_list{b}));
    // clear leaves a 1 x 1 grid.
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(view->get_active_container());
    // Any grid size is reset by clear to 1 × 1, and the view then reports no content.
    container->set_grid(2, 3, 0);
    view->clear();
    int rows = 0, columns = 0;
    container->get_grid(rows, columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(view->has_content(), 0);
}

TEST(view_type_2D_wnd, the_saved_parts_and_the_shared_clone_map)
{
    view_world w;
    const auto view = w.make_view(L"L1");
    auto c = w.controller_of(view);
    const auto series = make_series(2);
    view->show_series({series});
    const auto first = series->get_images(nullptr)[0];
    renderer_of(*c, first)->set_key_mark(1);
    renderer_of(*c, first)->get_camera()->translation.x = 5.0;
    view_type_2D_wnd::image_state_list states;
    // Both images yield a state with every field of the class mask defined. key_image comes from
    // the key mark, but the camera pan of 5.0 is not copied.
    view->collect_image_states(series, states, 1);
    ASSERT_EQ(states.size(), 2u);
    for (const auto& s : states)
        EXPECT_EQ(s->get_defined(), view_type_2D_image_state::class_mask);
    EXPECT_EQ(states.front()->key_image, 1);
    EXPECT_EQ(states.front()->camera_translation_x, 0.0) << "the camera is not read for saving";
    // create_series_state returns nothing when the flag is 1 and a state when it is 0.
    EXPECT_FALSE(view->create_series_state(series, 1));
    EXPECT_TRUE(view->create_series_state(series, 0));

    // Two states holding the same annotation tree: applied through the
    // series' one map, both images get the same clone.
    auto shared = std::make_shared<cloning_annotation>(L"shared");
    // These states are built directly under the view's key and both point at the same annotation
    // object.
    auto s1 = make_view_type_2D_image_state(L"L1_VIEWTYPE_2D", series->get_images(nullptr)[0]);
    auto s2 = make_view_type_2D_image_state(L"L1_VIEWTYPE_2D", series->get_images(nullptr)[1]);
    s1->annotations = {shared};
    s2->annotations = {shared};
    // Applying returns true for a shown series. The one clone map maps the shared annotation to
    // one clone, so both images end up holding the same object.
    EXPECT_TRUE(view->apply_image_states(series, {s1, s2}));
    const auto a1 = renderer_of(*c, series->get_images(nullptr)[0])->get_main_image()->get_annotations();
    const auto a2 = renderer_of(*c, series->get_images(nullptr)[1])->get_main_image()->get_annotations();
    ASSERT_EQ(a1.size(), 1u);
    ASSERT_EQ(a2.size(), 1u);
    EXPECT_EQ(a1.front(), a2.front());
    // A series not shown takes nothing.
    EXPECT_FALSE(view->apply_image_states(make_series(1), {s1}));

    // Event 2705 drops the series' clone map.
    EXPECT_EQ(view->get_dup_info_count(), 1u);
    // The series is identified by its raw pointer passed as the event's intptr_t argument.
    // Afterwards, the view holds no clone map for it.
    w.app->broadcast(view_type_2D_wnd::event_series_info_replaced, reinterpret_cast<std::intptr_t>(series.get()), 0);
    EXPECT_EQ(view->get_dup_info_count(), 0u);
}

TEST(view_type_2D_wnd, the_viewer_page_reaches_the_saved_states_through_the_view_interface)
{
    view_world w;
    const auto view = w.make_view(L"VIEWER");
    auto c = w.controller_of(view);
    const auto series = make_series(2);
    view->show_series({series});
    renderer_of(*c, series->get_images(nullptr)[1])->set_key_mark(1);
    // The same behaviour is reached through the base graphics::view_wnd interface. shows_series is
    // true only for the series being shown, and get_saved_series_state follows the flag just as
    // create_series_state does.
    graphics::view_wnd& generic = *view;
    EXPECT_EQ(generic.get_state_key(), L"VIEWER_VIEWTYPE_2D");
    EXPECT_TRUE(generic.shows_series(series));
    EXPECT_FALSE(generic.shows_series(make_series(1)));
    EXPECT_FALSE(generic.get_saved_series_state(series, 1));
    EXPECT_TRUE(generic.get_saved_series_state(series, 0));
    std::list<std::shared_ptr<image_state>> states;
    // One state is returned per image, in image order, so the back one belongs to the second
    // image, which carries key mark 1.
    generic.get_saved_image_states(series, states, 1);
    ASSERT_EQ(states.size(), 2u);
    const auto second = std::dynamic_pointer_cast<view_type_2D_image_state>(states.back());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->key_image, 1);
    EXPECT_EQ(second->get_defined(), view_type_2D_image_state::class_mask);

    // Saved states of another view reach this one's images.
    auto annotated = make_view_type_2D_image_state(L"VIEWER_VIEWTYPE_2D", series->get_images(nullptr)[0]);
    annotated->annotations = {std::make_shared<cloning_annotation>(L"saved")};
    // The state is applied to the series' shown image even when passed with a null second
    // argument. The first image gains the one saved annotation.
    generic.apply_saved_states(series, nullptr, {annotated});
    EXPECT_EQ(renderer_of(*c, series->get_images(nullptr)[0])->get_main_image()->get_annotations().size(), 1u);
}

TEST(view_type_2D_wnd, a_calibration_the_user_made_is_kept_and_given_to_the_same_image_opened_again)
{
    test::temp_folder folder;
    view_world w;
    const auto view = w.make_view(L"L1");
    // The files are written into the temp folder and opened through the world. Their Pixel Spacing
    // gives region 0 a delta_x of 0.05.
    const auto series = make_file_series(w, folder.path(), {"CT", "CT"});
    ASSERT_TRUE(series);
    view->show_series({series});
    const auto first = series->get_images(nullptr)[0];
    const auto region = [](const std::shared_ptr<opened_image>& i) { return i->get_region_info()->regions.front(); };
    ASSERT_EQ(region(first)->units_x, 3) << "Pixel Spacing gives a region in centimetres";
    EXPECT_EQ(region(first)->delta_x, 0.05);

    // Nothing calibrated: the states keep no calibration.
    view_type_2D_wnd::image_state_list states;
    view->collect_image_states(series, states, 1);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states.front()->has_pixel_calibration, 0);

    // The user calibrates the first image.
    ASSERT_TRUE(first->set_region_calibration(0, 0.07, 0.08, 3, 3));
    states.clear();
    view->collect_image_states(series, states, 1);
    ASSERT_EQ(states.front()->has_pixel_calibration, 1);
    ASSERT_EQ(states.front()->pixel_calibrations.size(), 1u);
    EXPECT_EQ(states.front()->pixel_calibrations.front()->region_index, 0);
    EXPECT_EQ(states.front()->pixel_calibrations.front()->delta_x, 0.07);
    EXPECT_EQ(states.front()->pixel_calibrations.front()->delta_y, 0.08);
    EXPECT_EQ(states.back()->has_pixel_calibration, 0);
    view->clear();

    // The files opened again as new images: the state gives the calibration
    // back; a region index outside the image's regions is passed over.
    const auto again = opened_series::create();
    auto reopened = w.open_image(folder.path() / "image0.dcm");
    ASSERT_TRUE(reopened);
    again->set_image(reopened, 0, 1);
    EXPECT_EQ(region(reopened)->delta_x, 0.05);
    view->show_series({again});
    auto state = states.front();
    // Re-owning the old state to the new image lets it apply there. The extra entry with
    // region_index 5 tests the skip of an index the image has no region for.
    state->set_owner(reopened);
    auto outside = make_view_type_2D_image_pixel_calibration_state();
    outside->region_index = 5;
    state->pixel_calibrations.push_back(outside);
    // After applying, region 0 carries the saved deltas 0.07 and 0.08 and keeps units 3.
    view->apply_image_states(again, {state});
    EXPECT_EQ(region(reopened)->delta_x, 0.07);
    EXPECT_EQ(region(reopened)->delta_y, 0.08);
    EXPECT_EQ(region(reopened)->units_x, 3);
}

} // namespace
