#pragma once

#include "annotation_tool_fakes.h"

#include "core/values/blob.h"
#include "db/xml/xml_pdoc.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/annotation_line_element.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The region kinds' tests: the protocol fixture of annotation_tool_fakes.h
// and the images of write_shape_images.py (pydicom) with the areas and
// centres it computed for a table of polygons and ellipses.
namespace vemi::graphics::testing {

// One line of shapes.txt.
struct shape_row
{
    std::string kind;
    std::string file;
    int area_found = 0;
    double area = 0;
    int unit = 0;
    double centre_x = 0;
    double centre_y = 0;
    std::vector<point2> points;
};

struct shape_fixture : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<cell_renderer> r = std::make_shared<cell_renderer>(app);
    std::shared_ptr<tool_container> c = std::make_shared<tool_container>(app, r);
    kind_driver drive{r, c};

    // Runs a script of steps on a new annotation of `type`: "p x y" press
    // (the first one starts the annotation), "m x y" move, "u x y" release,
    // "d x y" double click (its first press comes as "p"), "k key" key.
    std::shared_ptr<annotation> run_steps(annotation_type& type, const std::vector<std::string>& steps)
    {
        std::shared_ptr<annotation> a;
        for (const std::string& s : steps) {
            char what = 0;
            double x = 0;
            double y = 0;
            std::sscanf(s.c_str(), "%c %lf %lf", &what, &x, &y);
            if (what == 'p' && !a)
                a = drive.start(type, x, y);
            else if (what == 'p')
                a->on_left_button_down(c, 0, x, y, 0, 0);
            else if (what == 'm')
                drive.move(a, x, y);
            else if (what == 'u')
                drive.release(a, x, y);
            else if (what == 'd')
                a->on_left_double_click(c, 0, x, y, 0, 0);
            else if (what == 'k')
                a->on_key_down(c, 0, int(x), 0, 0);
        }
        return a;
    }
    // The window points of `points` (image space), rounded to 1e-6.
    std::vector<std::array<double, 2>> windows(const std::shared_ptr<annotation>& a,
                                               const std::vector<point3>& points)
    {
        std::vector<std::array<double, 2>> out;
        for (const point3& p : points) {
            const auto w = drive.window_of(a, p);
            out.push_back({std::round(w[0] * 1e6) / 1e6, std::round(w[1] * 1e6) / 1e6});
        }
        return out;
    }
    // The starts of the elements.
    static std::vector<point3> starts(const std::shared_ptr<annotation>& a)
    {
        std::vector<point3> out;
        for (int i = 0; i < a->get_line_element_count(); ++i)
            out.push_back(a->get_line_element(i)->start);
        return out;
    }
    // 1 when every element ends where the next one starts, the last on the
    // first.
    static int is_ring(const std::shared_ptr<annotation>& a)
    {
        const int n = a->get_line_element_count();
        for (int i = 0; i < n; ++i) {
            const point3& end = a->get_line_element(i)->end;
            const point3& next = a->get_line_element((i + 1) % n)->start;
            if (end.x != next.x || end.y != next.y)
                return 0;
        }
        return n > 0 ? 1 : 0;
    }
    // Takes `a` off the picture and clears what the tool kept.
    void forget(const std::shared_ptr<annotation>& a)
    {
        r->picture->remove_annotation(a);
        c->tool->creating = nullptr;
        c->tool->editing = nullptr;
        c->tool->cancels.clear();
    }
    // An edit of `a` as the select tool drives it: begin_edit with the hit
    // code and mode and a press at `from`, a move half way and one to `to`;
    // then a cancel through the tool, or a release at `to` (the tool ends
    // what the release left open).  Answers the finishes the release asked
    // for.
    std::vector<int> edit_drag(const std::shared_ptr<annotation>& a, int hit_code, int mode,
                               std::array<double, 2> from, std::array<double, 2> to, int cancel)
    {
        c->tool->cancels.clear();
        drive.edit(a, hit_code, mode, from[0], from[1]);
        drive.move(a, (from[0] + to[0]) / 2, (from[1] + to[1]) / 2);
        drive.move(a, to[0], to[1]);
        if (cancel) {
            c->tool->end_drag(c, 0, 1);
            return {};
        }
        drive.release(a, to[0], to[1]);
        const std::vector<int> finishes = c->tool->cancels;
        if (a->get_edit_mode() != 0)
            c->tool->end_drag(c, 0, 0);
        return finishes;
    }
    // The bytes a blob holds.
    static std::vector<std::uint8_t> bytes_of(core::blob& b)
    {
        std::vector<std::uint8_t> out(b.size());
        b.seek_read(0);
        int error = 0;
        b.read_bytes(out.data(), std::uint32_t(out.size()), error);
        b.seek_read(0);
        return out;
    }
};

struct shape_images : shape_fixture
{
    test::temp_folder folder;
    std::vector<std::shared_ptr<opened_image>> sources;
    std::vector<shape_row> rows;

    void SetUp() override
    {
        app->dicom = create_dicom_manager(app);
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/annotations/write_shape_images.py\" \"" +
                                    folder.narrow("") + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(folder.path("shapes.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            shape_row row;
            int count = 0;
            fields >> row.kind >> row.file >> row.area_found >> row.area >> row.unit >> row.centre_x >>
                row.centre_y >> count;
            for (int i = 0; i < count; ++i) {
                point2 p;
                fields >> p.x >> p.y;
                row.points.push_back(p);
            }
            rows.push_back(row);
        }
        ASSERT_FALSE(rows.empty());
    }

    // Shows the current frame of `name` in the fixture's renderer.
    void show(const std::string& name)
    {
        auto file = app->dicom->create_file();
        ASSERT_TRUE(file && file->load(folder.wide(name), 0, 0)) << name;
        auto source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        r->picture->set_opened_image(source);
        sources.push_back(source);
        r->picture->set_frame_data(0, 0, source->create_image(0, nullptr, nullptr));
    }

    // The "Points" entry of `a`'s export for the fixture's renderer: its
    // unit, centre (empty when none) and coordinate texts; 0 when missing.
    struct exported_points
    {
        std::wstring unit;
        std::wstring centre;
        std::vector<std::wstring> points;
    };
    int export_points(annotation& a, exported_points& out)
    {
        auto doc = xml::create_pdoc(nullptr);
        if (!doc->create_default())
            return 0;
        auto parent = doc->new_dictionary();
        if (a.export_entries(*doc, parent.get(), r) != 1)
            return 0;
        const auto points = parent->get_dictionary(L"Points");
        const auto coordinates = points ? points->get_array(L"Coordinates") : nullptr;
        if (!coordinates)
            return 0;
        out.unit = points->get_string(L"Unit");
        out.centre = points->get_string(L"Center");
        out.points.clear();
        for (int i = 0; i < coordinates->count(); ++i)
            out.points.push_back(coordinates->get_string(i));
        return 1;
    }

    // The image point of pixel position (x, y) of the current frame.
    point3 to_image(double x, double y) const
    {
        std::shared_ptr<dicom_image> data;
        r->picture->get_frame_data(0, data, nullptr);
        std::int32_t w = 0;
        std::int32_t h = 0;
        EXPECT_TRUE(data && data->get_size(&w, &h));
        return {x / w - 0.5, (h - y) / h - 0.5, 0};
    }
};

} // namespace vemi::graphics::testing
