/*
 * Runs a Python script that writes DICOM images into a fresh temporary folder, then opens them
 * through the real DICOM manager into cell renderers. Pixel positions of the shown frame are
 * turned into image points, test-kind annotations are laid along pixel segments, and length or
 * angle markers are hung under them. Helpers must run in this order: SetUp first, then show or
 * show_in, and only then lay, measure or angle_between, because to_image reads the size of the
 * frame already on the picture.
 */
#pragma once

#include "annotation_fakes.h"

#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/annotation_intersection.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/oannotation_2d_angle_marker.h"
#include "graphics/annotations/oannotation_2d_length_marker.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The images of the marker tests, written by write_marker_images.py
// (pydicom) and opened for real, with helpers that lay test-kind
// annotations over them in pixel coordinates and hang markers on them.
namespace vemi::graphics::testing {

using pixel_segment = std::array<double, 4>;

struct marker_images : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<test_type> type = make_test_type(app);
    std::shared_ptr<annotation_type> length_type =
        create_annotation_2d_length_marker_type(app, L"2D_LENGTH_MARKER", L"Length Marker", 0);
    std::shared_ptr<annotation_type> angle_marker_type =
        create_annotation_2d_angle_marker_type(app, L"2D_ANGLE_MARKER", L"Angle Marker", 0);
    test::temp_folder folder;
    std::vector<std::shared_ptr<opened_image>> sources;

    void SetUp() override
    {
        // The manager is installed before anything is shown, since show_in creates every file
        // through it.
        app->dicom = create_dicom_manager(app);
        const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR
                                    "/tests/graphics/annotations/write_marker_images.py\" \"" +
                                    folder.narrow("") + "\"";
        // A script that fails stops the test here, before any helper looks for an image in the
        // folder.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Shows the current frame of `name` in `r`.
    template <class R> void show_in(const std::shared_ptr<R>& r, const std::string& name)
    {
        auto file = app->dicom->create_file();
        ASSERT_TRUE(file && file->load(folder.wide(name), 0, 0)) << name;
        auto source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        r->picture->set_opened_image(source);
        // sources keeps each opened image referenced until the fixture is destroyed.
        sources.push_back(source);
        r->picture->set_frame_data(0, 0, source->create_image(0, nullptr, nullptr));
    }

    std::shared_ptr<cell_renderer> show(const std::string& name)
    {
        auto r = std::make_shared<cell_renderer>(app);
        show_in(r, name);
        return r;
    }

    // The image point of pixel position (x, y) of `r`'s current frame.
    template <class R> static point3 to_image(const std::shared_ptr<R>& r, double x, double y)
    {
        std::shared_ptr<dicom_image> data;
        r->picture->get_frame_data(0, data, nullptr);
        std::int32_t w = 0;
        std::int32_t h = 0;
        EXPECT_TRUE(data && data->get_size(&w, &h));
        // Pixel rows count from the top, image y from the bottom, and the centre of the frame is
        // the origin. For a 100 x 100 frame, pixel (25, 25) gives (0.25 - 0.5, 0.75 - 0.5) =
        // (-0.25, 0.25). A failed size read is only an EXPECT, so the test goes on.
        return {x / w - 0.5, (h - y) / h - 0.5, 0};
    }

    // A test-kind annotation on `r`'s picture, one element a pixel segment.
    template <class R>
    std::shared_ptr<annotation> lay(const std::shared_ptr<R>& r, const std::vector<pixel_segment>& segments)
    {
        auto a = type->create_annotation(L"2D", L"m1", nullptr);
        for (const pixel_segment& s : segments)
            a->add_line_element(to_image(r, s[0], s[1]), to_image(r, s[2], s[3]));
        r->picture->add_annotation(a, nullptr);
        return a;
    }

    // A whole element of `a` as a measured segment.
    static std::shared_ptr<annotation_segment> whole(const std::shared_ptr<annotation>& a, int element)
    {
        // Two end intersections, of kinds 0 and 1, each link back to this same element, so the
        // segment covers the element from one end to the other.
        auto s = annotation_segment::create(a, element, 1);
        for (int which = 0; which < 2; ++which) {
            auto end = annotation_intersection::create();
            end->kind = which;
            end->first_link.set_link(which, a, element);
            s->set_end(which, end);
        }
        return s;
    }

    // A length marker under `parent` measuring every element of `source`.
    template <class R>
    std::shared_ptr<oannotation_2d_length_marker> measure(const std::shared_ptr<R>& r,
                                                          const std::shared_ptr<annotation>& parent,
                                                          const std::shared_ptr<annotation>& source)
    {
        auto m = std::dynamic_pointer_cast<oannotation_2d_length_marker>(
            length_type->create_annotation(L"2D", L"", nullptr));
        // Every segment of source is measured, whole, one segment per element and in element
        // order; the marker itself hangs on element 0 of parent.
        m->parent_element = 0;
        for (int i = 0; i < source->get_line_element_count(); ++i)
            m->segments.push_back(whole(source, i));
        EXPECT_TRUE(r->picture->add_annotation(m, parent));
        // Segments are updated only after the marker is attached, and with no intersections
        // supplied.
        m->update_segments(r, {});
        return m;
    }

    // An angle marker under `a` between its elements 0 and 1.
    template <class R>
    std::shared_ptr<oannotation_2d_angle_marker> angle_between(const std::shared_ptr<R>& r,
                                                               const std::shared_ptr<annotation>& a)
    {
        auto m = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(
            angle_marker_type->create_annotation(L"2D", L"", nullptr));
        m->parent_element = 0;
        // The second annotation is a itself, so both arms of the angle come from the same
        // annotation: parent element 0 and second element 1.
        m->set_second_annotation(a);
        m->second_element = 1;
        EXPECT_TRUE(r->picture->add_annotation(m, a));
        // The default anchor is placed only once the marker is on the picture, and placing it must
        // report 1.
        EXPECT_EQ(m->place_default_anchor(r), 1);
        return m;
    }
};

} // namespace vemi::graphics::testing
