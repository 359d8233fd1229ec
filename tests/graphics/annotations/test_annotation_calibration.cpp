/*
 * Tests measuring through calibration regions on DICOM images that write_regions_command produces
 * in a temporary folder during SetUp; the images are then opened through the real DICOM manager.
 * show loads a file into a renderer's picture and keeps the opened image in sources. between adds
 * an annotation with one element given in pixel positions and builds its segments, which
 * measure_in_region and find_calibration_region then work from. Results are compared against the
 * table the script writes to expected.txt, and write_export_points is checked for its unit and
 * scaled coordinates.
 */
#include "annotation_fakes.h"

#include "dicom/data/dicom_file.h"
#include "dicom/data/image_region.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/annotation_export.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace vemi::graphics::testing {
namespace {

// Images written by write_regions.py (pydicom), opened for real, and the
// measurements the script computed for its table of pixel segments.
struct calibration_fixture : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<test_type> type = make_test_type(app);
    test::temp_folder folder;


    void SetUp() override
    {
        app->dicom = create_dicom_manager(app);
        const std::string command = write_regions_command(folder.narrow(""));
        // A failed script stops the test, because every image and expected.txt come from it.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A renderer showing the current frame of `name`.
    std::shared_ptr<cell_renderer> show(const std::string& name)
    {
        auto file = app->dicom->create_file();
        EXPECT_TRUE(file && file->load(folder.wide(name), 0, 0)) << name;
        auto source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        auto r = std::make_shared<cell_renderer>(app);
        r->picture->set_opened_image(source);
        // The opened image is kept for as long as the fixture lives, next to the renderer that
        // shows it.
        sources.push_back(source);
        r->picture->set_frame_data(0, 0, source->create_image(0, nullptr, nullptr));
        return r;
    }

    // An annotation on `r`'s picture with one element between two pixel positions.
    std::shared_ptr<annotation> between(const std::shared_ptr<cell_renderer>& r, double x0, double y0, double x1,
                                        double y1)
    {
        std::shared_ptr<dicom_image> data;
        r->picture->get_frame_data(0, data, nullptr);
        std::int32_t w = 0;
        std::int32_t h = 0;
        EXPECT_TRUE(data && data->get_size(&w, &h));
        // Maps a pixel to image coordinates centred on 0 with y pointing up. For a 100 x 50 frame,
        // pixel (0, 0) gives (-0.5, 0.5) and (100, 50) gives (0.5, -0.5).
        const auto to_image = [&](double x, double y) { return point3{x / w - 0.5, (h - y) / h - 0.5, 0}; };
        auto a = type->create_annotation(L"2D", L"m1", nullptr);
        a->add_line_element(to_image(x0, y0), to_image(x1, y1));
        r->picture->add_annotation(a, nullptr);
        a->update_segments(r, {});
        return a;
    }

    std::vector<std::shared_ptr<opened_image>> sources;
};

TEST_F(calibration_fixture, measurements_match_the_script)
{
    std::ifstream in(folder.path("expected.txt"));
    std::map<std::string, std::shared_ptr<cell_renderer>> shown;
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        double x0, y0, x1, y1, first, second;
        int found, kind;
        // Each line holds a file, the pixel ends, whether a region is found, the value kind, and
        // two expected values.
        ASSERT_TRUE(fields >> name >> x0 >> y0 >> x1 >> y1 >> found >> kind >> first >> second) << line;
        auto& r = shown[name];
        // Each file is shown once and reused for its later lines.
        if (!r)
            r = show(name);
        auto a = between(r, x0, y0, x1, y1);
        ASSERT_EQ(a->get_segments(r).size(), 1u);
        double length = -1;
        double horizontal = -1;
        double vertical = -1;
        int value_kind = -1;
        std::shared_ptr<image_region> region;
        const int answer = a->get_segments(r).front()->measure_in_region(r, &length, &horizontal, &vertical,
                                                                         value_kind, &region);
        EXPECT_EQ(answer, found) << line;
        const auto near = [](double got, double want) {
            // The tolerance is relative, 1e-9 of the expected value, and becomes absolute 1e-9 for
            // values below 1 in size.
            return std::fabs(got - want) <= 1e-9 * std::max(1.0, std::fabs(want));
        };
        if (found) {
            EXPECT_EQ(value_kind, kind) << line;
            EXPECT_TRUE(region) << line;
            // Kind 0 gives one length; any other kind gives a horizontal value and a vertical
            // value.
            if (kind == 0) {
                EXPECT_TRUE(near(length, first)) << line << " got " << length;
            } else {
                EXPECT_TRUE(near(horizontal, first)) << line << " got " << horizontal;
                EXPECT_TRUE(near(vertical, second)) << line << " got " << vertical;
            }
        }
        std::vector<const annotation_line_element*> elements{a->get_line_element(0)};
        // find_calibration_region must agree with measure_in_region on whether a region exists.
        EXPECT_EQ(a->find_calibration_region(r, elements) != nullptr, found != 0) << line;
        // Removing the annotation keeps the shared picture free of earlier lines' annotations.
        r->picture->remove_annotation(a);
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST_F(calibration_fixture, a_calibrated_region_measures_with_the_deltas_in_force)
{
    auto r = show("plain.dcm");
    auto a = between(r, 0, 0, 30, 40);
    double length = 0;
    int kind = -1;
    std::shared_ptr<image_region> region;
    ASSERT_EQ(a->get_segments(r).front()->measure_in_region(r, &length, nullptr, nullptr, kind, &region), 1);
    // (0,0) to (30,40) is a 3-4-5 triangle, so the uncalibrated length is 50 pixels.
    EXPECT_NEAR(length, 50.0, 1e-9); // pixels
    region->delta_x = region->delta_y = 0.01;
    region->units_x = region->units_y = 3;
    ASSERT_EQ(a->get_segments(r).front()->measure_in_region(r, &length, nullptr, nullptr, kind, nullptr), 1);
    // With deltas of 0.01 the same 50 pixels measure 50 x 0.01 = 0.5.
    EXPECT_NEAR(length, 0.5, 1e-12); // centimetres
    EXPECT_EQ(kind, 0);
    // The measure used the changed delta_x, while current_delta_x keeps what was loaded.
    EXPECT_EQ(region->current_delta_x, 1.0); // the file's value stays
}

TEST_F(calibration_fixture, no_frame_or_no_image_gives_no_region)
{
    auto r = std::make_shared<cell_renderer>(app);
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({0, 0, 0}, {0.1, 0.1, 0});
    r->picture->add_annotation(a, nullptr);
    a->update_segments(r, {});
    int kind = -1;
    // With no frame data, measuring fails with 0 even when every output pointer is null.
    EXPECT_EQ(a->get_segments(r).front()->measure_in_region(r, nullptr, nullptr, nullptr, kind, nullptr), 0);
    EXPECT_EQ(a->find_calibration_region(r, {a->get_line_element(0)}), nullptr);
    auto shown = show("ultrasound.dcm");
    auto b = between(shown, 1, 1, 2, 2);
    EXPECT_EQ(b->find_calibration_region(shown, {}), nullptr); // no points, no whole-frame region
}

TEST_F(calibration_fixture, exported_points_are_scaled_pixel_positions)
{
    struct case_t
    {
        std::string file;
        std::wstring unit;
        std::wstring first;
        std::wstring second;
    };
    const case_t cases[] = {
        {"spacing.dcm", L"Centimeters", L"{0.250000, 1.000000}", L"{2.750000, 1.000000}"},
        {"plain.dcm", L"Points", L"{10.000000, 20.000000}", L"{40.000000, 20.000000}"},
    };
    for (const case_t& k : cases) {
        auto r = show(k.file);
        // In spacing.dcm, x scales by 0.025 and y by 0.05, so pixel (10, 20) gives {0.25, 1.0} and
        // (110, 20) gives {2.75, 1.0}. plain.dcm keeps pixel values under Points.
        auto a = between(r, 10, 20, k.file == "plain.dcm" ? 40 : 110, 20);
        auto doc = xml::create_pdoc(nullptr);
        ASSERT_TRUE(doc->create_default());
        auto parent = doc->new_dictionary();
        const auto* e = a->get_line_element(0);
        ASSERT_EQ(write_export_points(*doc, parent.get(), r, *a, {e->start, e->end}), 1);
        auto points = parent->get_dictionary(L"Points");
        ASSERT_TRUE(points) << k.file;
        EXPECT_EQ(points->get_string(L"Unit"), k.unit);
        auto coordinates = points->get_array(L"Coordinates");
        ASSERT_TRUE(coordinates);
        ASSERT_EQ(coordinates->count(), 2);
        EXPECT_EQ(coordinates->get_string(0), k.first);
        EXPECT_EQ(coordinates->get_string(1), k.second);
    }
    // Without pixel positions the entry is left out rather than written as zeros.
    auto r = std::make_shared<cell_renderer>(app);
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({0, 0, 0}, {0.1, 0.1, 0});
    r->picture->add_annotation(a, nullptr);
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto parent = doc->new_dictionary();
    // This renderer has no frame, so there are no pixel positions and no Points entry, yet the
    // call still returns 1.
    EXPECT_EQ(write_export_points(*doc, parent.get(), r, *a, {{0, 0, 0}}), 1);
    EXPECT_EQ(parent->get_dictionary(L"Points"), nullptr);
    EXPECT_EQ(write_export_points(*doc, nullptr, r, *a, {}), 0);
    // A null parent or a null renderer returns 0.
    EXPECT_EQ(write_export_points(*doc, parent.get(), nullptr, *a, {}), 0);
}

} // namespace
} // namespace vemi::graphics::testing
