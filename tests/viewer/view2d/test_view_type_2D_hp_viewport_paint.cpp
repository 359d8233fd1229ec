// A 2D view on screen (offscreen platform) filled by a hanging-protocol
// viewport through the real 2D controller: the chosen series' images in the
// viewport's grid, flipped as it asks.  The pictures are saved beside the
// test output.

#include "entities/entities_test_support.h"
#include "support/message_pump.h"
#include "support/temp_folder.h"
#include "view2d_test_support.h"

#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "entities/opened_patient.h"
#include "entities/opened_study.h"
#include "gui/mfc_dialog.h"
#include "platform/bitmap.h"
#include "viewer/container/controllers/register_container_controllers.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace vemi;
using namespace vemi::view2d_testing;
using namespace std::chrono_literals;

// Averages the first three bytes of pixel (x, y). The row starts at y * stride and the pixel at x
// times 3 for bgr24, otherwise 4, so (10, 2) in a bgr24 bitmap of stride 720 starts at byte 1470.
// A failed lock gives -1.
int brightness(platform::bitmap& b, int x, int y)
{
    if (!b.lock())
        return -1;
    const int bytes = b.format() == platform::pixel_format::bgr24 ? 3 : 4;
    const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + std::ptrdiff_t(x) * bytes;
    const int value = (p[0] + p[1] + p[2]) / 3;
    // The lock is released before returning, so the same bitmap can be read again by the next
    // call.
    b.unlock();
    return value;
}

// A series of `count` 16 x 16 images, grey with a white 4 x 4 mark at the
// top left and a black pixel at the bottom right, and its record.
std::shared_ptr<opened_series> marked_series(view_world& w, const std::filesystem::path& folder,
                                             const std::wstring& description, const std::string& number, int count)
{
    auto s = opened_series::create();
    for (int i = 0; i < count; ++i) {
        // Files are named by series number and index, for example "s2_0.dcm", so several series
        // share one folder.
        const auto path = folder / ("s" + number + "_" + std::to_string(i) + ".dcm");
        test::write_dicom_file(path.string(),
                               {{DCM_Modality, "CT"},
                                {DCM_Columns, "16"},
                                {DCM_Rows, "16"},
                                {DCM_InstanceNumber, std::to_string(i + 1)},
                                {DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.41." + number + "." +
                                                         std::to_string(i + 1)}},
                               {}, true, [](DcmDataset& data) {
                                   std::vector<Uint8> pixels(256, 60);
                                   // Rows 0 to 3 and columns 0 to 3, that is indices y * 16 + x
                                   // from 0 to 51, form the white mark.
                                   for (int y = 0; y < 4; ++y)
                                       for (int x = 0; x < 4; ++x)
                                           pixels[std::size_t(y * 16 + x)] = 255;
                                   pixels[255] = 0; // the grey shows between black and white
                                   data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), 256);
                               });
        auto image = w.open_image(path);
        // A failed open ends the series with nullptr, which the test stops on.
        if (!image)
            return nullptr;
        s->set_image(image, i, count);
    }
    auto record = db::series_base::create();
    record->description = description;
    record->series_number = std::wstring(number.begin(), number.end());
    record->image_count = count;
    s->set_record(record);
    return s;
}

TEST(view_type_2D_hp_viewport_paint, the_chosen_series_fill_the_grid_flipped)
{
    test::temp_folder folder;
    view_world w;
    // The real 2D controller, which applies what the viewport prepares.
    w.app->manager->register_container_controller_type(w.controllers, 0);
    viewer::register_container_controller_types(w.app);
    w.owner->show(true, false);
    const auto view = w.make_view(L"HP");
    ASSERT_TRUE(view && view->get_dialog());
    // Both boxes of the 1 x 2 grid fit in a 240 x 120 view.
    view->set_position(0, 0, 240, 120);

    const auto ax = marked_series(w, folder.path(), L"AX 5MM", "1", 1);
    const auto cor = marked_series(w, folder.path(), L"COR", "2", 1);
    const auto bone = marked_series(w, folder.path(), L"AX BONE", "3", 1);
    ASSERT_TRUE(ax && cor && bone);
    auto study = opened_study::create();
    study->set_record(db::study_base::create());
    // The series are added in reverse order of making. Both "AX 5MM" and "AX BONE" match the
    // criterion "AX" and "COR" does not, so the grid shows the two axial series whatever their
    // position.
    for (const auto& s : {bone, cor, ax})
        study->add_series(s);
    auto patient = opened_patient::create();
    patient->add_study(study);

    auto v = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    v->series_selection = 110;
    v->add_series_criterion(L"SERIESDESC", L"AX");
    v->tiling_mode = 3;
    v->tile_rows = 1;
    v->tile_columns = 2;
    v->flip_horizontal = 4;
    v->apply(w.app, study, 1, *view);

    // Lets the messages posted by apply run before painting, so the picture shows the loaded
    // images.
    vemi::testing::pump_for(30ms);
    view->paint();
    // The picture is saved as well as tested, so a failure can be seen afterwards.
    platform::bitmap shot = view->get_dialog()->grab_client();
    shot.save(std::filesystem::path(::testing::TempDir()) / "view2d_hp_viewport_flipped.png",
              platform::image_file_type::png);

    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(view->get_active_container());
    ASSERT_TRUE(container);
    int rows = 0, columns = 0;
    container->get_grid(rows, columns);
    // Rows times 10 plus columns checks both at once: 1 row of 2 columns gives 12.
    ASSERT_EQ(rows * 10 + columns, 12);
    for (int box = 0; box < 2; ++box) {
        SCOPED_TRACE(box);
        double x = 0, y = 0, bw = 0, bh = 0;
        container->get_box_rect(box, x, y, bw, bh);
        // The square image fitted in the middle of its box.
        const double side = std::min(bw, bh);
        const int left = int(x + (bw - side) / 2), top = int(y + (bh - side) / 2);
        const int near = int(side / 8), far = int(side - side / 8);
        // Flipped horizontally, the white mark lies at the top right, so the top left shows the
        // image's grey, the same as the bottom left.
        const int top_left = brightness(shot, left + near, top + near);
        const int top_right = brightness(shot, left + far, top + near);
        const int bottom_left = brightness(shot, left + near, top + far);
        EXPECT_GT(top_right, 200) << "the mark moved to the top right";
        EXPECT_LT(top_left, top_right);
        EXPECT_EQ(top_left, bottom_left) << "the grey of the image";
        // A box without an image paints black, 0, which the grey of the image must exceed.
        EXPECT_GT(top_left, 0) << "the box shows an image";
    }
    view->clear();
}

TEST(view_type_2D_hp_viewport_paint, pixel_to_pixel_with_a_window_level_preset)
{
    test::temp_folder folder;
    view_world w;
    w.app->manager->register_container_controller_type(w.controllers, 0);
    viewer::register_container_controller_types(w.app);
    // The preset goes in the user set that the viewport looks up by the name "SOFT".
    w.app->user_set = db::preference_set_base<wchar_t>::create();
    auto preset = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"SOFT", L"Soft tissue");
    // A window of width 100 centred on 60 runs from 10 to 110, so the image's grey 60 lands half
    // way, near 127 on screen, between the bounds checked below.
    preset->set_center(60.0);
    preset->set_width(100.0);
    w.app->user_set->groups[L"WL"].push_back(preset);
    w.owner->show(true, false);
    const auto view = w.make_view(L"HP");
    ASSERT_TRUE(view && view->get_dialog());
    view->set_position(0, 0, 240, 120);

    const auto ct = marked_series(w, folder.path(), L"CT", "1", 1);
    ASSERT_TRUE(ct);
    auto study = opened_study::create();
    study->set_record(db::study_base::create());
    study->add_series(ct);
    auto patient = opened_patient::create();
    patient->add_study(study);

    auto v = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    // The study holds one series, which the selection must pick.
    v->series_selection = 91;
    v->tiling_mode = 3;
    v->tile_rows = 1;
    v->tile_columns = 1;
    v->zoom_mode = 6;
    v->wl_mode = 2;
    v->wl_name = L"SOFT";
    v->apply(w.app, study, 1, *view);

    vemi::testing::pump_for(30ms);
    view->paint();
    platform::bitmap shot = view->get_dialog()->grab_client();
    shot.save(std::filesystem::path(::testing::TempDir()) / "view2d_hp_viewport_pixel_to_pixel.png",
              platform::image_file_type::png);

    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(view->get_active_container());
    ASSERT_TRUE(container);
    double x = 0, y = 0, bw = 0, bh = 0;
    container->get_box_rect(0, x, y, bw, bh);
    // At one screen pixel per image pixel, the 16 x 16 image spans cx - 8 to cx + 7 across and cy
    // - 8 to cy + 7 down.
    const int cx = int(x + bw / 2), cy = int(y + bh / 2);
    // One screen pixel per image pixel: the 16 pixels around the middle.
    const int grey = brightness(shot, cx, cy);
    EXPECT_GT(grey, 115) << "the preset's window puts 60 half way";
    EXPECT_LT(grey, 140);
    // cx - 6, cy - 6 lies inside the mark, which covers cx - 8 to cx - 5.
    EXPECT_GT(brightness(shot, cx - 6, cy - 6), 200) << "the mark at the top left";
    // cx - 11 and cx + 11 lie outside the image's columns from cx - 8 to cx + 7, where the box is
    // black.
    EXPECT_EQ(brightness(shot, cx - 11, cy), 0) << "the box around the small image";
    EXPECT_EQ(brightness(shot, cx + 11, cy), 0);
    view->clear();
}

} // namespace
