/*
 * Runs a Python script that writes DICOM images and an exports.txt of expected results into a
 * temporary folder. For each listed case, the line-export test loads the named image into a
 * renderer, builds a line or polyline from pixel points and exports it into an XML pdoc
 * dictionary. It then compares the Points entry's unit and coordinate strings with the script's
 * text. show loads an image into a renderer, image_point turns pixel positions into the centred
 * coordinates the annotations take, and split cuts the text fields apart. A second test checks
 * annotations that report a successful export yet write no Points entry.
 */
#include "annotation_fakes.h"

#include "db/xml/xml_pdoc.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotations/oannotation_2d_arrow.h"
#include "graphics/annotations/oannotation_2d_line.h"
#include "graphics/annotations/oannotation_2d_polyline.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vemi::graphics::testing {
namespace {

// Lines and polylines on images written by write_line_images.py (pydicom),
// exported and compared with the texts the script computed.
struct export_fixture : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    test::temp_folder folder;
    // Holds every opened image for the whole test, beside the renderers that show them.
    std::vector<std::shared_ptr<opened_image>> sources;

    void SetUp() override
    {
        app->dicom = create_dicom_manager(app);
        // The path is joined with the VEMI_SOURCE_DIR string at compile time. The script receives
        // the temporary folder, and a non-zero exit stops the test.
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/annotations/write_line_images.py\" \"" +
                                    folder.narrow("") + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Loads the named file, wraps it in an opened image, shows that in a new renderer and builds
    // frame 0's data. Load failures are reported but do not stop the test.
    std::shared_ptr<cell_renderer> show(const std::string& name)
    {
        auto file = app->dicom->create_file();
        EXPECT_TRUE(file && file->load(folder.wide(name), 0, 0)) << name;
        auto source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        auto r = std::make_shared<cell_renderer>(app);
        r->picture->set_opened_image(source);
        sources.push_back(source);
        r->picture->set_frame_data(0, 0, source->create_image(0, nullptr, nullptr));
        return r;
    }

    // Maps a pixel into a range from -0.5 to 0.5 centred on the image, with y flipped so rows
    // counted downward become upward. With a 100 by 100 image, pixel (25, 75) gives (-0.25,
    // -0.25).
    static point3 image_point(const std::shared_ptr<cell_renderer>& r, double x, double y)
    {
        std::shared_ptr<dicom_image> data;
        r->picture->get_frame_data(0, data, nullptr);
        std::int32_t w = 0;
        std::int32_t h = 0;
        EXPECT_TRUE(data && data->get_size(&w, &h));
        return {x / w - 0.5, (h - y) / h - 0.5, 0};
    }
};

// Cuts at each separator with getline. "a||b" yields "a", "", "b", a trailing separator adds no
// empty part, and empty text gives no parts.
std::vector<std::string> split(const std::string& text, char by)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);)
        out.push_back(part);
    return out;
}

TEST_F(export_fixture, lines_and_polylines_export_their_points)
{
    auto line = create_annotation_2d_line_type(app, L"2D_LINE", L"Line", 1);
    auto polyline = create_annotation_2d_polyline_type(app, L"2D_POLYLINE", L"Polyline", 1);
    std::ifstream in(folder.path("exports.txt"));
    int count = 0;
    // Each line holds five fields separated by '|': image file, kind, space-separated "x,y"
    // pixels, unit and ';'-separated coordinate texts.
    for (std::string text; std::getline(in, text);) {
        const auto fields = split(text, '|');
        ASSERT_EQ(fields.size(), 5u) << text;
        auto r = show(fields[0]);
        std::vector<point3> points;
        for (const std::string& p : split(fields[2], ' ')) {
            const auto xy = split(p, ',');
            points.push_back(image_point(r, std::stod(xy[0]), std::stod(xy[1])));
        }
        std::shared_ptr<annotation> a;
        // "line" takes the first two points; any other kind becomes a polyline.
        if (fields[1] == "line") {
            a = line->create_annotation(L"2D", L"m1", nullptr);
            a->get_line_element(0)->start = points[0];
            a->get_line_element(0)->end = points[1];
        } else {
            a = polyline->create_annotation(L"2D", L"m1", nullptr);
            // Joins consecutive points, so n points give n - 1 segments.
            for (std::size_t i = 0; i + 1 < points.size(); ++i)
                a->add_line_element(points[i], points[i + 1]);
        }
        // The annotation is added to the picture before exporting because the export takes the
        // renderer.
        r->picture->add_annotation(a, nullptr);
        auto doc = xml::create_pdoc(nullptr);
        ASSERT_TRUE(doc->create_default());
        auto parent = doc->new_dictionary();
        ASSERT_EQ(a->export_entries(*doc, parent.get(), r), 1) << text;
        auto entry = parent->get_dictionary(L"Points");
        ASSERT_TRUE(entry) << text;
        // The expected text widens byte by byte, which matches only for ASCII.
        EXPECT_EQ(entry->get_string(L"Unit"), std::wstring(fields[3].begin(), fields[3].end())) << text;
        auto coordinates = entry->get_array(L"Coordinates");
        ASSERT_TRUE(coordinates);
        const auto texts = split(fields[4], ';');
        ASSERT_EQ(coordinates->count(), int(texts.size())) << text;
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(coordinates->get_string(int(i)), std::wstring(texts[i].begin(), texts[i].end())) << text;
        // Without a renderer or a parent the export fails.
        EXPECT_EQ(a->export_entries(*doc, nullptr, r), 0);
        EXPECT_EQ(a->export_entries(*doc, parent.get(), nullptr), 0);
        ++count;
    }
    // Five cases are expected, so a short or unreadable exports.txt also fails.
    EXPECT_EQ(count, 5);
}

// An arrow with one segment, a line with two and a polyline with none each return 1 from the
// export, yet none of them writes a Points dictionary.
TEST_F(export_fixture, what_is_not_exported)
{
    auto r = show("plain.dcm");
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    struct case_t
    {
        std::shared_ptr<annotation_type> type;
        int elements;
    };
    const case_t cases[] = {
        {create_annotation_2d_arrow_type(app, L"2D_ARROW", L"Arrow", 1), 1},
        {create_annotation_2d_line_type(app, L"2D_LINE", L"Line", 1), 2},
        {create_annotation_2d_polyline_type(app, L"2D_POLYLINE", L"Polyline", 1), 0},
    };
    for (const case_t& k : cases) {
        auto a = k.type->create_annotation(L"2D", L"m1", nullptr);
        // Cleared first so each annotation holds exactly the listed number of segments.
        a->clear_line_elements();
        for (int i = 0; i < k.elements; ++i)
            a->add_line_element(image_point(r, 2, 2), image_point(r, 20, 20));
        r->picture->add_annotation(a, nullptr);
        auto parent = doc->new_dictionary();
        EXPECT_EQ(a->export_entries(*doc, parent.get(), r), 1);
        EXPECT_EQ(parent->get_dictionary(L"Points"), nullptr);
    }
}

} // namespace
} // namespace vemi::graphics::testing
