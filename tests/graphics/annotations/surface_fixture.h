/*
 * SetUp creates the DICOM manager and runs write_surface_images.py into a temporary folder. cases
 * then parses the table the script wrote, and show_in opens a named image into a renderer's
 * picture with every frame decoded. Tests pass pixel positions to polygon and ellipse, which
 * convert them to image space through to_image, build test_region annotations and add them to the
 * renderer's picture. show_in must follow SetUp, which installs the manager it loads through.
 * polygon and ellipse must follow show_in, since to_image reads the size of the current frame.
 * relative_error then scores computed statistics against the table.
 */
#pragma once

#include "marker_drawing.h"
#include "annotation_fakes.h"
#include "surface_region_kind.h"

#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The images of the surface tests written by write_surface_images.py
// (pydicom) and their table of expected statistics.
namespace vemi::graphics::testing {

// |got - want| relative to want (0 when equal): statistics against the
// script's exact sums.
inline double relative_error(double got, double want)
{
    // Exact equality answers 0 first, so two zeros never reach the division.
    if (got == want)
        return 0;
    // The 1e-300 floor keeps the divisor nonzero when want is 0; for example, got 2.0 against want
    // 1.9 gives 0.1 / 1.9, about 0.0526.
    return std::fabs(got - want) / std::max(std::fabs(want), 1e-300);
}

// One line of surfaces.txt.
struct surface_case
{
    // The text before the first tab, so it may contain spaces; every later field is separated by
    // whitespace.
    std::string name;
    std::string file;
    int frame = 0;
    std::string kind;
    // Sized by the count field that precedes the values in the line.
    std::vector<double> params;
    int min_on = 0;
    double min = 0;
    int max_on = 0;
    double max = 0;
    int valid = 0;
    std::uint32_t count = 0;
    double values[7] = {}; // min, max, mean, sd, total, sum of squares, area
    int unit = 0;
};

// A missing file gives no cases, and a line without a tab is skipped.
inline std::vector<surface_case> read_surface_cases(const std::string& path)
{
    std::vector<surface_case> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        surface_case c;
        c.name = line.substr(0, tab);
        std::istringstream fields(line.substr(tab + 1));
        std::size_t n = 0;
        // For example, a count of 6 reads the next six numbers into params, as many as ellipse()
        // indexes.
        fields >> c.file >> c.frame >> c.kind >> n;
        c.params.resize(n);
        for (double& p : c.params)
            fields >> p;
        fields >> c.min_on >> c.min >> c.max_on >> c.max >> c.valid >> c.count;
        for (double& v : c.values)
            fields >> v;
        fields >> c.unit;
        out.push_back(c);
    }
    return out;
}

// The images, opened for real, on renderers of the fakes.
struct surface_images : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<region_type> type = make_region_type(app);
    test::temp_folder folder;
    std::vector<std::shared_ptr<opened_image>> sources;

    void SetUp() override
    {
        // The manager must exist before show_in calls create_file on it.
        app->dicom = create_dicom_manager(app);
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/annotations/write_surface_images.py\" \"" +
                                    folder.narrow("") + "\"";
        // A failing script stops the test here, before any image is looked for.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Shows frame `frame` of `name` (.dcm) in `r`; every frame is decoded.
    template <class R> void show_in(const std::shared_ptr<R>& r, const std::string& name, int frame = 0)
    {
        auto file = app->dicom->create_file();
        // An ASSERT in this void helper returns only from show_in; the calling test keeps running
        // with the picture unchanged.
        ASSERT_TRUE(file && file->load(folder.wide(name + ".dcm"), 0, 0)) << name;
        auto source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        r->picture->set_opened_image(source);
        // Holding the shared_ptr keeps each opened image alive as long as the fixture.
        sources.push_back(source);
        // Decoding all frames lets set_current_frame pick any frame, and to_image reads its size
        // from whichever frame is current.
        for (int f = 0; f < r->picture->get_frame_count(); ++f)
            r->picture->set_frame_data(f, 0, source->create_image(f, nullptr, nullptr));
        r->picture->set_current_frame(frame);
    }

    // Maps a pixel position to image space, centred on 0 with y flipped; on a 200 x 100 frame,
    // pixel (50, 25) gives (50/200 - 0.5, (100 - 25)/100 - 0.5) = (-0.25, 0.25).
    template <class R> static point3 to_image(const std::shared_ptr<R>& r, double x, double y)
    {
        std::shared_ptr<dicom_image> data;
        r->picture->get_frame_data(r->picture->get_current_frame(), data, nullptr);
        std::int32_t w = 0;
        std::int32_t h = 0;
        EXPECT_TRUE(data && data->get_size(&w, &h));
        return {x / w - 0.5, (h - y) / h - 0.5, 0};
    }

    std::shared_ptr<test_region> make_region()
    {
        // The cast holds because region_type's create_annotation only makes test_region.
        return std::static_pointer_cast<test_region>(type->create_annotation(L"2D", L"m1", nullptr));
    }

    // A polygon through pixel positions (x0, y0, x1, y1, ...) on `r`'s picture.
    template <class R>
    std::shared_ptr<test_region> polygon(const std::shared_ptr<R>& r, const std::vector<double>& xy)
    {
        auto s = make_region();
        // An odd trailing value is ignored, and j wraps to 0 so the last edge closes the ring;
        // three points give edges 0-1, 1-2 and 2-0.
        const std::size_t n = xy.size() / 2;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            s->add_line_element(to_image(r, xy[2 * i], xy[2 * i + 1]), to_image(r, xy[2 * j], xy[2 * j + 1]));
        }
        // get_bounds reads the renderer from on, since it has no renderer parameter of its own.
        s->on = r;
        EXPECT_TRUE(r->picture->add_annotation(s, nullptr));
        return s;
    }

    // An ellipse: centre (pixels), half axes (pixels), cosine and sine of its turn.
    template <class R> std::shared_ptr<test_region> ellipse(const std::shared_ptr<R>& r, const std::vector<double>& p)
    {
        auto s = make_region();
        s->ellipse = true;
        // Only the centre is converted; the half axes stay in pixels, and p must hold at least six
        // values.
        s->centre = to_image(r, p[0], p[1]);
        s->a = p[2];
        s->b = p[3];
        s->cos = p[4];
        s->sin = p[5];
        s->on = r;
        EXPECT_TRUE(r->picture->add_annotation(s, nullptr));
        return s;
    }

    // Reads the table afresh on each call, so SetUp must already have run the script.
    std::vector<surface_case> cases() { return read_surface_cases(folder.narrow("surfaces.txt")); }
};

} // namespace vemi::graphics::testing
