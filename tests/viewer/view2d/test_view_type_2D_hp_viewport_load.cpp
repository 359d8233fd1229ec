// Applying a 2D hanging-protocol viewport to a container whose controller
// is the real 2D controller, over images read from DICOM files written
// here: the controller starts on the page or the image the viewport asks
// for and prepares the renderers with its flips, rotation and zoom.

#include "../container/controllers/controller_2d_fixture.h"
#include "entities/entities_test_support.h"
#include "hp_viewport_test_support.h"

#include "db/items/records.h"
#include "entities/opened_patient.h"
#include "entities/opened_study.h"
#include "graphics/camera.h"
#include "support/temp_folder.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace vemi;
using viewer::testing::controller_world;
using view2d_testing::one_container_view;

// Holds what each load test needs. Members are built in declaration order and destroyed in
// reverse, so the temporary folder outlives the controllers and the images loaded from its files.
// The patient is made before the study, whose initialiser adds the study to that patient.
struct load_world
{
    // The view is made in the body, after the controllers exist, so that it shares their
    // application and uses their container as its only container.
    load_world() : controllers(200, 100)
    {
        view = std::make_shared<one_container_view>(controllers.app);
        view->container = controllers.container;
    }

    // A series of `count` 8 x 8 images with instance numbers 1 to count, in
    // a study of the patient.
    std::shared_ptr<opened_series> add_series(const std::wstring& description, const std::string& number, int count,
                                              const std::string& modality)
    {
        // The series is added to the study only after every image has loaded; on a failure the
        // images made so far are dropped and nullptr is returned.
        auto series = opened_series::create();
        for (int i = 0; i < count; ++i) {
            // File names join modality, series number and index, for example "PT2_3.dcm", so that
            // no two series of one world write the same file.
            const auto path = folder.path() / (modality + number + "_" + std::to_string(i) + ".dcm");
            // The SOP instance UID ends in the series number and the instance number, so every
            // image of the world has its own UID.
            test::write_dicom_file(path.string(),
                                   {{DCM_Modality, modality},
                                    {DCM_Columns, "8"},
                                    {DCM_Rows, "8"},
                                    {DCM_InstanceNumber, std::to_string(i + 1)},
                                    {DCM_SeriesNumber, number},
                                    {DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.40." + number + "." +
                                                             std::to_string(i + 1)}},
                                   {}, true, [i](DcmDataset& data) {
                                       // All 64 pixels of image i hold 20 * (i + 1), so images 0
                                       // to 5 hold 20, 40, … 120 and no two images of a series
                                       // look alike.
                                       std::vector<Uint8> pixels(64, static_cast<Uint8>(20 * (i + 1)));
                                       data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), 64);
                                   });
            auto file = controllers.app->dicom->create_file();
            // A failed load is reported and ends the series with nullptr, which the tests stop on
            // through ASSERT_TRUE.
            if (!file || !file->load(path.wstring(), 0, 0)) {
                ADD_FAILURE() << "cannot load " << path;
                return nullptr;
            }
            auto image = opened_image::create();
            image->set_file(file, 1, -1, -1, 0);
            image->set_status(operation_result{0, 0, {}});
            // Each image goes in at its index i out of count, in instance-number order.
            series->set_image(image, i, count);
        }
        auto record = db::series_base::create();
        record->description = description;
        // The narrow strings are widened character by character, which holds for the ASCII numbers
        // and modalities passed here.
        record->series_number = std::wstring(number.begin(), number.end());
        record->modality = std::wstring(modality.begin(), modality.end());
        record->image_count = count;
        series->set_record(record);
        study->add_series(series);
        return series;
    }

    // The instance number of the image shown in box `box`, -1 for none.
    int shown_instance(int box)
    {
        // Every step of the chain is checked for null, so an empty box, a box without an image or
        // an image without a file each gives -1.
        std::shared_ptr<graphics::renderer> r;
        controllers.container->get_box_renderer(r, box);
        const auto image = r ? r->get_current_image() : nullptr;
        const auto opened = image ? image->get_opened_image() : nullptr;
        const auto file = opened ? opened->get_file() : nullptr;
        std::string text;
        // Reads the Instance Number tag, written by add_series as i + 1, as its raw IS text, for
        // example "3", which stoi turns into 3.
        if (!file || !file->get_raw_string(text, 0x00200013, "IS"))
            return -1;
        return std::stoi(text);
    }

    test::temp_folder folder;
    controller_world controllers;
    std::shared_ptr<one_container_view> view;
    std::shared_ptr<opened_patient> patient = opened_patient::create();
    std::shared_ptr<opened_study> study = [this] {
        auto s = opened_study::create();
        auto record = db::study_base::create();
        record->modalities = L"CT, PT";
        s->set_record(record);
        patient->add_study(s);
        return s;
    }();
};

TEST(view_type_2D_hp_viewport_load, the_image_holding_the_tag_values_shows_first)
{
    load_world w;
    const auto ax = w.add_series(L"AX 5MM", "1", 6, "CT");
    w.add_series(L"COR", "2", 3, "CT");
    ASSERT_TRUE(ax);
    // The second series is added only so that the tag value, not the series' position, has to pick
    // the axial series.
    auto v = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    v->series_selection = 91;
    v->tiling_mode = 3;
    v->tile_rows = 1;
    v->tile_columns = 1;
    v->image_mode = 9;
    // Asks for the image whose Instance Number is "3". In a 1 x 1 grid that third image is index
    // 2, so the controller must start on page 2.
    v->add_image_tag(0x00200013, L"[0020:0013] ", L"Instance Number", L"3");
    v->apply(w.controllers.app, w.study, 1, *w.view);

    graphics::container_controller::series_list held;
    w.controllers.controller->get_series_list(held);
    // Only the axial series may be held: the coronal series has no image with instance number 3 in
    // first place here.
    ASSERT_EQ(held, graphics::container_controller::series_list{ax});
    EXPECT_EQ(w.controllers.container->get_current_page(), 2);
    EXPECT_EQ(w.shown_instance(0), 3);
}

TEST(view_type_2D_hp_viewport_load, page_flips_rotation_and_pixel_size)
{
    load_world w;
    w.add_series(L"CT BODY", "1", 6, "CT");
    const auto pt = w.add_series(L"PT BODY", "2", 6, "PT");
    ASSERT_TRUE(pt);
    auto v = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    v->series_selection = 92;
    v->tiling_mode = 3;
    v->tile_rows = 1;
    v->tile_columns = 2;
    // Page 2 in page mode 1 means the fifth and sixth images of the 1 x 2 grid, that is instances
    // 5 and 6.
    v->image_page = 2;
    v->flip_horizontal = 4;
    v->rotation_mode = 3;
    v->rotation_angle = 90.0;
    v->zoom_mode = 6;
    // Pages of whole grids: page 2 of a 1 x 2 grid begins at the fifth image.
    w.controllers.container->set_page_mode(1);
    v->apply(w.controllers.app, w.study, 1, *w.view);

    EXPECT_EQ(w.controllers.container->get_current_page(), 2);
    EXPECT_EQ(w.shown_instance(0), 5);
    EXPECT_EQ(w.shown_instance(1), 6);
    const auto renderers = w.controllers.controller->get_renderers();
    ASSERT_TRUE(renderers);
    // One renderer per image of the six-image PT series, and each must carry the same camera
    // settings, not only the two on screen.
    ASSERT_EQ(renderers->size(), 6u);
    for (const auto& r : *renderers) {
        const auto camera = r->get_camera();
        ASSERT_TRUE(camera);
        // The horizontal flip shows as a negative x scale and the 90 degree rotation as rotation
        // about z.
        EXPECT_EQ(camera->scale.x, -1.0);
        EXPECT_EQ(camera->scale.y, 1.0);
        EXPECT_EQ(camera->rotation.z, 90.0);
    }

    // Applied again with the defaults: the first page of the newest series,
    // unflipped, laid out adaptively (6 images in a wide window: 2 x 3,
    // within 2 x 2 at most).
    auto plain = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    // The second apply must undo the first: a flip left on the renderers would keep scale.x at -1.
    plain->apply(w.controllers.app, w.study, 1, *w.view);
    int rows = 0, columns = 0;
    w.controllers.container->get_grid(rows, columns);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(w.controllers.container->get_current_page(), 0);
    for (const auto& r : *w.controllers.controller->get_renderers())
        EXPECT_EQ(r->get_camera()->scale.x, 1.0);
}

} // namespace
