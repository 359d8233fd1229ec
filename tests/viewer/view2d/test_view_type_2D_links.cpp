// Two 2D views made by the view type in layouts that answer the page's
// shared propagation, synchronization and scout items: the views' containers
// join the items themselves, the plane of the axial image shown in one view
// is drawn across the sagittal image of the other where the geometry puts
// it, the SCOUT action hides and restores the line, the container's
// interpolation filter reaches the drawn pixels, synchronized views page
// together, and "Delete All in selected images" keeps to the selection.

#include "view2d_test_files.h"
#include "support/message_pump.h"
#include "support/temp_folder.h"

#include "entities/opened_study.h"
#include "graphics/camera.h"
#include "graphics/container_action.h"
#include "graphics/containers/container_controller.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/view_layout.h"
#include "core/menu/menu.h"
#include "platform/input.h"
#include "viewer/container/controllers/register_container_controllers.h"
#include "viewer/page/viewer_page_menu_handlers.h"
#include "viewer/page/viewer_page_menus.h"
#include "viewer/view2d/view_type_2D_sync_menu.h"
#include "platform/bitmap.h"
#include "viewer/container/actions/container_toggle_actions.h"
#include "viewer/container/ocontainer_wnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace {

using namespace vemi;
using namespace vemi::view2d_testing;
using namespace std::chrono_literals;

constexpr int image_size = 64;

// A series of `count` 64 x 64 images of 1 mm pixels; slice k has its first
// pixel at `first(k)` and the given row and column directions.
std::shared_ptr<opened_series> make_plane_series(view_world& w, const std::filesystem::path& folder,
                                                 const std::string& name, int count,
                                                 const std::function<std::string(int)>& first,
                                                 const std::string& orientation)
{
    auto s = opened_series::create();
    for (int k = 0; k < count; ++k) {
        const auto path = folder / (name + std::to_string(k) + ".dcm");
        test::write_dicom_file(path.string(),
                               {{DCM_Modality, "CT"},
                                {DCM_Columns, std::to_string(image_size)},
                                {DCM_Rows, std::to_string(image_size)},
                                {DCM_PixelSpacing, "1\\1"},
                                {DCM_ImagePositionPatient, first(k)},
                                {DCM_ImageOrientationPatient, orientation},
                                {DCM_FrameOfReferenceUID, "1.2.826.0.1.3680043.2.1125.77"},
                                {DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.8." + name + std::to_string(k)}},
                               {}, true, [](DcmDataset& data) {
                                   // A one-pixel checkerboard of 60 and 200.
                                   std::vector<Uint8> pixels(std::size_t(image_size * image_size));
                                   for (int y = 0; y < image_size; ++y)
                                       for (int x = 0; x < image_size; ++x)
                                           pixels[std::size_t(y * image_size + x)] = (x + y) % 2 ? 200 : 60;
                                   data.putAndInsertUint8Array(DCM_PixelData, pixels.data(),
                                                               static_cast<unsigned long>(pixels.size()));
                               });
        auto image = w.open_image(path);
        if (!image)
            return nullptr;
        s->set_image(image, k, count);
    }
    return s;
}

struct linked_views
{
    // With `real_controller` the containers use the program's own 2D
    // controller instead of the test one.
    explicit linked_views(bool real_controller = false)
    {
        if (real_controller) {
            w.app->manager->register_container_controller_type(w.controllers, 0);
            viewer::register_container_controller_types(w.app);
        }
        propagate = w.type->create_propagate_item();
        synchro = w.type->create_synchro_item();
        scout = w.type->create_scout_item();
        w.owner->show(true, false);
        axial_view = make(L"L1");
        sagittal_view = make(L"L2");
        sagittal_view->set_position(0, 0, 130, 130);
        axial_view->set_position(0, 0, 130, 130);
    }
    // A view in a new layout whose lookups answer the shared items.
    std::shared_ptr<view_type_2D_wnd> make(const std::wstring& name)
    {
        const auto answer = [](std::shared_ptr<object> item) {
            return [item](const std::shared_ptr<graphics::view_layout>&, const std::wstring&) { return item; };
        };
        return w.make_view(name, answer(propagate), answer(synchro), answer(scout));
    }
    static std::shared_ptr<viewer::ocontainer_wnd> container(const std::shared_ptr<view_type_2D_wnd>& v)
    {
        return std::dynamic_pointer_cast<viewer::ocontainer_wnd>(v->get_active_container());
    }
    platform::bitmap painted(const std::shared_ptr<view_type_2D_wnd>& view, const char* name)
    {
        vemi::testing::pump_for(30ms);
        view->paint();
        platform::bitmap shot = view->get_dialog()->grab_client();
        shot.save(std::filesystem::path(::testing::TempDir()) / name, platform::image_file_type::png);
        return shot.converted(platform::pixel_format::bgr24);
    }

    view_world w;
    std::shared_ptr<graphics::container_propagate_item> propagate;
    std::shared_ptr<graphics::container_synchro_item> synchro;
    std::shared_ptr<graphics::container_scout_item> scout;
    std::shared_ptr<view_type_2D_wnd> axial_view, sagittal_view;
};

// The rows of the picture where most of the pixels between x0 and x1 are
// green (the scout line's colour).
std::vector<int> green_rows(platform::bitmap& b, int x0, int x1)
{
    std::vector<int> rows;
    if (!b.lock())
        return rows;
    for (int y = 0; y < b.height(); ++y) {
        int count = 0;
        for (int x = x0; x < x1; ++x) {
            const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + x * 3;
            count += p[1] >= 200 && p[0] <= 80 && p[2] <= 80 ? 1 : 0;
        }
        if (count * 2 >= x1 - x0)
            rows.push_back(y);
    }
    b.unlock();
    return rows;
}

TEST(view_type_2D_links, containers_join_the_page_items_and_show_the_axial_plane_on_the_sagittal)
{
    linked_views v;
    ASSERT_TRUE(v.axial_view && v.sagittal_view);
    const auto axial = linked_views::container(v.axial_view);
    const auto sagittal = linked_views::container(v.sagittal_view);
    ASSERT_TRUE(axial && sagittal);
    // Each container joined the items when its view was made.
    std::shared_ptr<graphics::container_propagate_item> p;
    std::shared_ptr<graphics::container_scout_item> s;
    sagittal->get_propagate_item(p);
    sagittal->get_scout_item(s);
    EXPECT_EQ(p, v.propagate);
    EXPECT_EQ(s, v.scout);
    EXPECT_NE(v.scout->find_registered(axial), nullptr);
    EXPECT_NE(v.scout->find_registered(sagittal), nullptr);
    EXPECT_EQ(axial->has_visible_renderer(), 0) << "no images yet";

    test::temp_folder folder;
    // Axial slices at z = -6 + 4k; sagittal slices at x = -8 + 4k, whose
    // first pixel is at (y -32, z 32): row r lies at z = 32 - r.
    const auto axial_series = make_plane_series(
        v.w, folder.path(), "ax", 4, [](int k) { return "-32\\-32\\" + std::to_string(-6 + 4 * k); },
        "1\\0\\0\\0\\1\\0");
    const auto sagittal_series = make_plane_series(
        v.w, folder.path(), "sag", 4, [](int k) { return std::to_string(-8 + 4 * k) + "\\-32\\32"; },
        "0\\1\\0\\0\\0\\-1");
    ASSERT_TRUE(axial_series && sagittal_series);
    const auto study = opened_study::create();
    study->add_series(axial_series);
    study->add_series(sagittal_series);
    v.axial_view->show_series({axial_series});
    v.sagittal_view->show_series({sagittal_series});
    EXPECT_EQ(axial->has_visible_renderer(), 1);

    // The user clicks the axial: its container becomes current and its
    // shown image the selected one.
    axial->make_current();
    std::shared_ptr<graphics::renderer> shown;
    axial->get_box_renderer(shown, 0);
    ASSERT_TRUE(shown);
    axial->deselect_all_but(1, 0, shown, nullptr, nullptr);
    axial->select_renderer(shown, 1, 1, 1, 0, nullptr);

    // The sagittal box: 128 x 128 at (1, 1), the image fitted at 2 pixels
    // per image pixel.  Slice 0 (z = -6) is row 38.
    platform::bitmap picture = v.painted(v.sagittal_view, "links_scout.png");
    const auto rows = green_rows(picture, 2, 128);
    ASSERT_FALSE(rows.empty()) << "no scout line on the sagittal image";
    const double expected = 1 + (38 + 0.5) * 2.0;
    EXPECT_NEAR((rows.front() + rows.back()) / 2.0, expected, 1.0);
    platform::bitmap own = v.painted(v.axial_view, "links_scout_reference.png");
    EXPECT_TRUE(green_rows(own, 2, 128).empty()) << "the reference draws no line of its own";

    // The next axial image (z = -2, row 34) moves the line by 8 pixels.
    axial->next_page();
    axial->get_box_renderer(shown, 0);
    axial->deselect_all_but(1, 0, shown, nullptr, nullptr);
    axial->select_renderer(shown, 1, 1, 1, 0, nullptr);
    platform::bitmap moved = v.painted(v.sagittal_view, "links_scout_moved.png");
    const auto moved_rows = green_rows(moved, 2, 128);
    ASSERT_FALSE(moved_rows.empty());
    EXPECT_NEAR((moved_rows.front() + moved_rows.back()) / 2.0, 1 + (34 + 0.5) * 2.0, 1.0);

    // "SCOUT" twice: the line goes and comes back.
    const auto action = viewer::create_container_action_scout(v.w.app, L"SCOUT", L"Scout");
    ASSERT_EQ(action->is_enabled(axial), 1);
    action->execute(axial, 0);
    platform::bitmap hidden = v.painted(v.sagittal_view, "links_scout_hidden.png");
    EXPECT_TRUE(green_rows(hidden, 2, 128).empty());
    action->execute(axial, 0);
    platform::bitmap back = v.painted(v.sagittal_view, "links_scout_back.png");
    EXPECT_EQ(green_rows(back, 2, 128), moved_rows);
}

// The sagittal view's line follows the axial container's shown image
// however the container pages, with nothing selected by hand afterwards:
// Page Down, the wheel, the arrow keys, the page slider, a cine step and a
// synchronized view moving it.
TEST(view_type_2D_links, the_scout_line_follows_the_reference_image_however_it_changes)
{
    linked_views v;
    ASSERT_TRUE(v.axial_view && v.sagittal_view);
    const auto axial = linked_views::container(v.axial_view);
    test::temp_folder folder;
    // As above: axial slices at z = -6 + 4k, the sagittal's row r at z = 32 - r.
    const auto axial_series = make_plane_series(
        v.w, folder.path(), "ax", 4, [](int k) { return "-32\\-32\\" + std::to_string(-6 + 4 * k); },
        "1\\0\\0\\0\\1\\0");
    const auto sagittal_series = make_plane_series(
        v.w, folder.path(), "sag", 4, [](int k) { return std::to_string(-8 + 4 * k) + "\\-32\\32"; },
        "0\\1\\0\\0\\0\\-1");
    ASSERT_TRUE(axial && axial_series && sagittal_series);
    const auto study = opened_study::create();
    study->add_series(axial_series);
    study->add_series(sagittal_series);
    v.axial_view->show_series({axial_series});
    v.sagittal_view->show_series({sagittal_series});

    // A third view of the same axial series, synchronized with the axial by
    // image number: paging it moves the axial.
    const auto twin_view = v.make(L"L3");
    ASSERT_TRUE(twin_view);
    twin_view->set_position(0, 0, 130, 130);
    twin_view->show_series({axial_series});
    const auto twin = linked_views::container(twin_view);
    ASSERT_TRUE(twin);

    axial->make_current();
    std::shared_ptr<graphics::renderer> shown;
    axial->get_box_renderer(shown, 0);
    ASSERT_TRUE(shown);
    axial->select_renderer(shown, 1, 1, 1, 0, nullptr);

    // The row of the sagittal picture where the shown axial slice lies.
    const auto expected_row = [&] {
        std::shared_ptr<graphics::renderer> r;
        axial->get_box_renderer(r, 0);
        const auto image = r ? r->get_current_image() : nullptr;
        const auto opened = image ? image->get_opened_image() : nullptr;
        double m[16] = {};
        if (!opened || !opened->get_geometry_matrix(m, 0))
            return -1000.0;
        return 1 + (32 - m[14] + 0.5) * 2.0;
    };
    struct paging
    {
        const char* how;
        std::function<void()> step;
    };
    const auto sync = [&](const wchar_t* id, const std::shared_ptr<viewer::ocontainer_wnd>& on) {
        execute_sync_menu_entry(*v.w.app, create_menu_item(id, id, 0, 0, nullptr), on);
    };
    namespace vk = platform::input::vk;
    const paging steps[] = {
        {"Page Down", [&] { axial->dispatch_key_down(0, vk::next, 0, 0); }},
        {"the Down key", [&] { axial->dispatch_key_down(0, vk::down, 0, 0); }},
        {"the wheel", [&] { axial->on_wheel(1); }},
        {"the page slider", [&] { axial->set_position(0, 1); }},
        {"a cine step",
         [&] {
             ASSERT_EQ(axial->start_playback(0), 1);
             axial->on_timer(3);
             axial->stop(0);
         }},
        {"a synchronized view",
         [&] {
             // Image for image: the twin's last image moves the axial there.
             sync(L"SYNCHRO|SYNCPARAM|IDABS", twin);
             sync(L"SYNCHRO|SYNCHRONIZE", twin);
             sync(L"SYNCHRO|SYNCHRONIZE", axial);
             twin->dispatch_key_down(0, vk::end, 0, 0);
         }},
    };
    double last = expected_row();
    for (const paging& p : steps) {
        SCOPED_TRACE(p.how);
        p.step();
        const double row = expected_row();
        EXPECT_NE(row, last) << "the axial did not page";
        last = row;
        platform::bitmap picture = v.painted(v.sagittal_view, "links_scout_follows.png");
        const auto rows = green_rows(picture, 2, 128);
        ASSERT_FALSE(rows.empty()) << "no scout line";
        EXPECT_NEAR((rows.front() + rows.back()) / 2.0, row, 1.0);
    }
}

// Pixels of the magnified checkerboard that are neither of its two greys.
int blended_pixels(platform::bitmap& b)
{
    int count = 0;
    if (!b.lock())
        return count;
    for (int y = 20; y < 110; ++y)
        for (int x = 20; x < 110; ++x) {
            const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + x * 3;
            count += p[0] > 80 && p[0] < 180 ? 1 : 0;
        }
    b.unlock();
    return count;
}

TEST(view_type_2D_links, the_filter_flag_reaches_the_drawn_pixels)
{
    linked_views v;
    test::temp_folder folder;
    const auto series = make_plane_series(
        v.w, folder.path(), "f", 1, [](int) { return std::string("0\\0\\0"); }, "1\\0\\0\\0\\1\\0");
    ASSERT_TRUE(series);
    v.axial_view->show_series({series});
    const auto axial = linked_views::container(v.axial_view);
    axial->set_filter_enabled(0, 0, 0);
    platform::bitmap nearest = v.painted(v.axial_view, "links_nearest.png");
    axial->set_filter_enabled(1, 0, 0);
    platform::bitmap linear = v.painted(v.axial_view, "links_linear.png");
    const int sharp = blended_pixels(nearest), smooth = blended_pixels(linear);
    EXPECT_LT(sharp, 50);
    EXPECT_GT(smooth, 1000) << "nearest " << sharp << ", linear " << smooth;
}

// The index, in its controller's order, of the image the container's
// first box shows (-1 for none).
int shown_index(const std::shared_ptr<viewer::ocontainer_wnd>& c)
{
    std::shared_ptr<graphics::renderer> shown;
    c->get_box_renderer(shown, 0);
    std::shared_ptr<graphics::container_controller> controller;
    c->get_controller(controller);
    if (!shown || !controller || !controller->get_renderers())
        return -1;
    int index = 0;
    for (const auto& r : *controller->get_renderers()) {
        if (r == shown)
            return index;
        ++index;
    }
    return -1;
}

// Two axial series of one study, 1 mm apart (z = k + 0.25, 12 slices) and
// 4 mm apart (z = 4k, 3 slices), in two views of one synchronization group,
// each joined through Synchro > Synchronize: the keys that page one view
// move the other, by slice position to the slice nearest its own, by slice
// number image for image.
TEST(view_type_2D_links, synchronized_paging_moves_the_other_series)
{
    struct step
    {
        bool in_fine; // the key goes to the 1 mm view, else to the 4 mm one
        int key;
        int fine, coarse; // the images shown afterwards
    };
    struct mode_case
    {
        const wchar_t* mode;
        std::vector<step> steps;
    };
    namespace vk = platform::input::vk;
    const mode_case cases[] = {
        // The 4 mm view at z 4 and 8 shows z 4.25 and 8.25; the 1 mm view at
        // z 7.25, 6.25 and 5.25 shows z 8, 8 and 4 (no two slices are ever
        // equally near).
        {L"SYNCHRO|SYNCPARAM|POSABS",
         {{false, vk::next, 4, 1},
          {false, vk::next, 8, 2},
          {true, vk::prior, 7, 2},
          {true, vk::prior, 6, 2},
          {true, vk::prior, 5, 1},
          {true, vk::home, 0, 0},
          {true, vk::end, 11, 2}}},
        // Image for image; past the 4 mm view's last image it stays there.
        {L"SYNCHRO|SYNCPARAM|IDOFF",
         {{false, vk::next, 1, 1}, {true, vk::next, 2, 2}, {true, vk::next, 3, 2}, {false, vk::prior, 1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode, c.mode + std::wcslen(c.mode)));
        linked_views v(true);
        test::temp_folder folder;
        const auto fine = make_plane_series(
            v.w, folder.path(), "one", 12, [](int k) { return "-32\\-32\\" + std::to_string(k) + ".25"; },
            "1\\0\\0\\0\\1\\0");
        const auto coarse = make_plane_series(
            v.w, folder.path(), "four", 3, [](int k) { return "-32\\-32\\" + std::to_string(4 * k); },
            "1\\0\\0\\0\\1\\0");
        ASSERT_TRUE(fine && coarse);
        const auto study = opened_study::create();
        study->add_series(fine);
        study->add_series(coarse);
        v.axial_view->show_series({fine});
        v.sagittal_view->show_series({coarse});
        const auto one = linked_views::container(v.axial_view);
        const auto four = linked_views::container(v.sagittal_view);
        ASSERT_TRUE(one && four);
        ASSERT_EQ(one->get_page_count(), 12);
        ASSERT_EQ(four->get_page_count(), 3);

        const auto run = [&](const wchar_t* id, const std::shared_ptr<viewer::ocontainer_wnd>& on) {
            execute_sync_menu_entry(*v.w.app, create_menu_item(id, id, 0, 0, nullptr), on);
        };
        run(c.mode, four);
        run(L"SYNCHRO|SYNCHRONIZE", four);
        run(L"SYNCHRO|SYNCHRONIZE", one);
        EXPECT_TRUE(read_sync_state(one).member && read_sync_state(four).member);
        for (const auto& s : c.steps) {
            (s.in_fine ? one : four)->dispatch_key_down(0, s.key, 0, 0);
            EXPECT_EQ(shown_index(one), s.fine) << "after key " << s.key << (s.in_fine ? " in 1 mm" : " in 4 mm");
            EXPECT_EQ(shown_index(four), s.coarse) << "after key " << s.key << (s.in_fine ? " in 1 mm" : " in 4 mm");
        }
    }
}

// Three images side by side, each with an annotation; the user selects the
// first and the third in the container, then Annotations > Delete All in
// selected images (answered "Delete"): the second keeps its annotation.
TEST(view_type_2D_links, delete_all_in_selected_images_spares_the_others)
{
    linked_views v(true);
    test::temp_folder folder;
    const auto series = make_plane_series(
        v.w, folder.path(), "an", 3, [](int k) { return "0\\0\\" + std::to_string(k); }, "1\\0\\0\\0\\1\\0");
    ASSERT_TRUE(series);
    const auto study = opened_study::create();
    study->add_series(series);
    v.axial_view->set_position(0, 0, 390, 130);
    v.axial_view->show_series({series});
    const auto c = linked_views::container(v.axial_view);
    ASSERT_TRUE(c);
    c->set_grid(1, 3, 1);
    std::shared_ptr<graphics::container_controller> controller;
    c->get_controller(controller);
    ASSERT_TRUE(controller && controller->get_renderers());
    const std::vector<std::shared_ptr<graphics::renderer>> shown(controller->get_renderers()->begin(),
                                                                 controller->get_renderers()->end());
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& r : shown) {
        ASSERT_TRUE(r->get_main_image());
        ASSERT_EQ(r->get_main_image()->add_annotation(std::make_shared<cloning_annotation>(L"mark"), nullptr), 1);
    }
    c->deselect_all_but(1, 0, shown[0], nullptr, nullptr);
    c->select_renderer(shown[0], 1, 1, 1, 0, nullptr);
    c->select_renderer(shown[2], 1, 0, 1, 0, nullptr);

    viewer_menu_context context;
    context.container = c;
    context.controller = controller;
    const auto item = create_menu_item(L"ANNOT|DELETE_FROM_SELECTED_IMAGES", L"Delete All in selected images", 0, 0,
                                       nullptr);
    update_viewer_annot_menu_entry(*v.w.app, item, context);
    EXPECT_EQ(item->get_enabled(), 1) << "the selected images hold annotations";
    execute_viewer_annot_menu_entry(*v.w.app, item, context);
    ASSERT_EQ(v.w.app->messages.size(), 1u) << "the user is asked first";
    EXPECT_TRUE(shown[0]->get_main_image()->get_annotations().empty());
    EXPECT_EQ(shown[1]->get_main_image()->get_annotations().size(), 1u) << "an image not selected";
    EXPECT_TRUE(shown[2]->get_main_image()->get_annotations().empty());
    update_viewer_annot_menu_entry(*v.w.app, item, context);
    EXPECT_EQ(item->get_enabled(), 0) << "nothing left in the selected images";
}

} // namespace

namespace {

// A view hidden by its cell (another view type chosen there) leaves the
// scout group and draws nothing while its pages still follow the user;
// shown again it draws at once.
TEST(view_type_2D_links, a_hidden_view_draws_nothing_until_it_is_shown_again)
{
    linked_views v(true);
    test::temp_folder folder;
    const auto series = make_plane_series(
        v.w, folder.path(), "h", 3, [](int k) { return "0\\0\\" + std::to_string(k); }, "1\\0\\0\\0\\1\\0");
    ASSERT_TRUE(series);
    v.axial_view->show_series({series});
    const auto container = linked_views::container(v.axial_view);
    v.painted(v.axial_view, "links_hidden_before.png");
    EXPECT_EQ(container->is_window_hidden(), 0);

    v.axial_view->set_visible(false);
    EXPECT_EQ(container->is_window_hidden(), 1);
    const int painted = container->get_paint_count();
    container->next_page();
    v.axial_view->paint();
    EXPECT_EQ(container->get_current_page(), 1);
    EXPECT_EQ(container->get_paint_count(), painted) << "drawn while hidden";

    v.axial_view->set_visible(true);
    EXPECT_EQ(container->is_window_hidden(), 0);
    EXPECT_EQ(container->get_paint_count(), painted + 1);
}

// An image placed again in its view takes back the display it had there;
// placed as part of a series added with a view argument (its caller
// arranges the display), it takes back only its annotations and
// calibration.
TEST(view_type_2D_links, images_placed_with_a_view_argument_keep_the_callers_display)
{
    linked_views v(true);
    test::temp_folder folder;
    const auto series = make_plane_series(
        v.w, folder.path(), "p", 1, [](int) { return std::string("0\\0\\0"); }, "1\\0\\0\\0\\1\\0");
    ASSERT_TRUE(series);
    const auto view = v.axial_view;
    std::shared_ptr<graphics::container_controller> c;
    linked_views::container(view)->get_controller(c);
    ASSERT_TRUE(c);
    const auto shown = [&c]() -> std::shared_ptr<graphics::renderer> {
        const auto* list = c->get_renderers();
        return list && list->size() == 1 ? list->front() : nullptr;
    };
    view->show_series({series});
    ASSERT_TRUE(shown());
    shown()->get_camera()->translation.x = 12.5;
    shown()->set_key_mark(1);
    ASSERT_EQ(shown()->get_main_image()->add_annotation(std::make_shared<cloning_annotation>(L"top"), nullptr), 1);

    const int view_argument = 1;
    for (const bool with_argument : {false, true}) {
        SCOPED_TRACE(with_argument ? "with a view argument" : "without");
        view->clear(); // the states are stored as the series leaves
        c->add_series(series, 1, with_argument ? &view_argument : nullptr, 0);
        ASSERT_TRUE(shown());
        EXPECT_EQ(shown()->get_camera()->translation.x == 12.5, !with_argument);
        EXPECT_EQ(shown()->get_key_mark(), with_argument ? 0 : 1);
        EXPECT_EQ(shown()->get_main_image()->get_annotations().size(), 1u);
    }
}

} // namespace
