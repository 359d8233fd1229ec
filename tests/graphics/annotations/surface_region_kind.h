/*
 * test_region fills in the surface base's hooks for tests. Its bounds and mask come from a ring of
 * line elements or from a turned ellipse. Its area and centre come straight from fields the test
 * sets, and a counter and a switch let a test watch mask drawing or make it fail. region_type
 * creates these regions and hands each one a shared pointer to itself through its weak self.
 * make_region_type sets that pointer once a shared_ptr owns the type.
 */
#pragma once

#include "graphics/annotation_line_element.h"
#include "graphics/annotation_type.h"
#include "graphics/annotations/annotation_surface.h"
#include "graphics/image.h"
#include "dicom/image/dicom_image.h"
#include "gui/bitmap.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// A region kind on the surface base for the tests and the benchmark.
namespace vemi::graphics::testing {

// A polygon (one element an edge, a closed ring) or an ellipse given by its
// centre (image point), half axes in pixels and the cosine and sine of its
// turn.  Area and centre are whatever the test sets.
class test_region final : public annotation_surface
{
public:
    using annotation_surface::annotation_surface;

    std::shared_ptr<item> clone() override { return nullptr; }

    // Answers 1 with the image-space box around the vertices or the ellipse's corners, and 0 when
    // there are no points or the ellipse cannot be placed.
    int get_bounds(double& x_min, double& x_max, double& y_min, double& y_max) override
    {
        std::vector<point3> points;
        if (ellipse) {
            const renderer_ptr r = on.lock();
            double px = 0;
            double py = 0;
            // frame_size also stores width and height, which pixel_to_image needs to map the
            // corners back.
            if (!r || !image_to_pixel(r, centre, px, py) || !frame_size(r))
                return 0;
            // Takes the corners of the turned a x b box, where (u, v) turns to (u cos - v sin, u
            // sin + v cos); with a 20, b 10, cos 0 and sin 1, the corner (20, 10) lands at (px -
            // 10, py + 20), and the box around these corners contains the ellipse.
            for (const auto& [u, v] : {std::pair{-a, -b}, {a, -b}, {a, b}, {-a, b}})
                points.push_back(pixel_to_image(px + u * cos - v * sin, py + u * sin + v * cos));
        } else {
            // Starts alone suffice for a ring, where each end is the next element's start.
            for (int i = 0; i < get_line_element_count(); ++i)
                points.push_back(get_line_element(i)->start);
        }
        if (points.empty())
            return 0;
        x_min = x_max = points[0].x;
        y_min = y_max = points[0].y;
        for (const point3& p : points) {
            x_min = std::min(x_min, p.x);
            x_max = std::max(x_max, p.x);
            y_min = std::min(y_min, p.y);
            y_max = std::max(y_max, p.y);
        }
        return 1;
    }

    int draw_mask(const renderer_ptr& r, bitmap& mask, int x_offset, int y_offset) override
    {
        // Counted before fail_mask is checked, so failed calls are counted too.
        ++masks_drawn;
        if (fail_mask)
            return 0;
        const bitmap_colour white{255, 255, 255};
        if (ellipse) {
            double px = 0;
            double py = 0;
            if (!image_to_pixel(r, centre, px, py))
                return 0;
            // fill_ellipse takes full axes, hence 2a and 2b, and the offsets move the centre into
            // mask coordinates.
            mask.fill_ellipse(white, false, px - x_offset, py - y_offset, 2 * a, 2 * b, cos, -sin, sin, cos);
            return 1;
        }
        std::vector<bitmap_point> points;
        for (int i = 0; i < get_line_element_count(); ++i) {
            double px = 0;
            double py = 0;
            // Any vertex that cannot be converted fails the whole mask.
            if (!image_to_pixel(r, get_line_element(i)->start, px, py))
                return 0;
            points.push_back({px - x_offset, py - y_offset});
        }
        mask.fill_polygon(white, false, int(points.size()), points.data());
        return 1;
    }

    int get_area(const renderer_ptr&, double& out, int& unit) override
    {
        out = area;
        unit = area_unit;
        // The status comes from has_area, which is 0 by default, so no area is reported until a
        // test sets one; get_center works the same way with has_centre.
        return has_area;
    }

    int get_center(const renderer_ptr&, point2& out, int& unit) override
    {
        out = centre_value;
        unit = centre_unit;
        return has_centre;
    }

    // Reads the size of the current frame of the image found in r into width and height, and
    // answers 0 when there is no frame data or no size.
    int frame_size(const renderer_ptr& r)
    {
        std::shared_ptr<dicom_image> data;
        const auto i = find_image_in(r);
        if (i)
            i->get_frame_data(i->get_current_frame(), data, nullptr);
        return data && data->get_size(&width, &height) ? 1 : 0;
    }
    point3 pixel_to_image(double x, double y) const
    {
        // Uses the same mapping as the fixture's to_image: pixel (0, height) gives (-0.5, -0.5).
        return {x / width - 0.5, (height - y) / height - 0.5, 0};
    }

    bool ellipse = false;
    // Held weakly, so a region does not keep its renderer alive, and get_bounds fails for an
    // ellipse once the renderer is gone.
    std::weak_ptr<renderer> on;
    point3 centre{};
    // The half axes are in pixels, and cos and sin default to no turn.
    double a = 0, b = 0, cos = 1, sin = 0;
    std::int32_t width = 0, height = 0;
    int fail_mask = 0;
    int masks_drawn = 0;

    int has_area = 0;
    double area = 0;
    int area_unit = 8;
    int has_centre = 0;
    point2 centre_value{};
    int centre_unit = 0;
};

class region_type final : public annotation_type
{
public:
    explicit region_type(std::shared_ptr<application> app)
        : annotation_type(std::move(app), 1, L"TEST_REGION", L"Test region", L"1.0.0", 1)
    {
    }
    std::shared_ptr<annotation> create_annotation(const std::wstring& set, const std::wstring& name,
                                                  int* status) override
    {
        // Creation always reports status 0.
        if (status)
            *status = 0;
        // self.lock() is empty unless the type came from make_region_type, and in that case the
        // region gets a null type.
        return std::make_shared<test_region>(std::shared_ptr<annotation_type>(self.lock()), set, name);
    }
    std::weak_ptr<annotation_type> self;
};

inline std::shared_ptr<region_type> make_region_type(std::shared_ptr<application> app)
{
    auto t = std::make_shared<region_type>(std::move(app));
    // self can only be set once a shared_ptr owns the type, so it is assigned after make_shared.
    t->self = t;
    return t;
}

} // namespace vemi::graphics::testing
