/*
 * For each valid case in the fixture's table, a fresh renderer shows the case's image and frame, a
 * polygon or an ellipse is laid from the case's parameters in pixel coordinates, the case's
 * thresholds are copied onto it, and compute_statistics must give the case's count and its six
 * values within a relative error of 1e-12. The table's parameters are x, y pairs for a polygon and
 * centre, half axes, cosine and sine for an ellipse. lay_ellipse turns these into the ellipse's
 * own frame and four corners before update_shape builds its shape.
 */
#include "surface_fixture.h"

#include "graphics/annotations/oannotation_2d_ellipse.h"
#include "graphics/annotations/oannotation_2d_polygon.h"
#include "graphics/annotations/region_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The statistics of the real polygon and ellipse kinds over the surface
// script's regions and images: their bounds and masks must give the
// script's counts and sums.
namespace vemi::graphics::testing {
namespace {

using region_kinds = surface_images;

// An ellipse of the kind whose frame and corners put its half axes a and b
// along the pixel directions (cos, sin) and (-sin, cos) about pixel (cx, cy).
std::shared_ptr<oannotation_2d_ellipse> lay_ellipse(region_kinds& f, const std::shared_ptr<cell_renderer>& r,
                                                    annotation_type& type, const std::vector<double>& p)
{
    auto e = std::dynamic_pointer_cast<oannotation_2d_ellipse>(type.create_annotation(L"2D", L"e", nullptr));
    std::shared_ptr<dicom_image> data;
    r->picture->get_frame_data(r->picture->get_current_frame(), data, nullptr);
    std::int32_t w = 0;
    std::int32_t h = 0;
    EXPECT_TRUE(data && data->get_size(&w, &h));
    // Params are read as centre (cx, cy), half axes a and b, and the cosine c and sine s of the
    // turn.
    const double cx = p[0], cy = p[1], a = p[2], b = p[3], c = p[4], s = p[5];
    // Pixel directions in image space (x / W, -y / H), normalised.
    point2 x_axis{c / w, -s / h};
    // Pixel y runs opposite to image y and a pixel's image size differs per axis, hence the
    // division by the width and height and the flipped sign before normalising.
    point2 y_axis{-s / w, -c / h};
    normalize_vector2(x_axis);
    normalize_vector2(y_axis);
    e->orientation = frame_of_axes(x_axis, y_axis);
    // The corners of the bounding box in the ellipse's own u, v axes, turned by (c, s): px = cx +
    // u c - v s, py = cy + u s + v c. With c = 1 and s = 0 they are simply (cx ± a, cy ± b).
    const double uv[4][2] = {{-a, -b}, {a, -b}, {a, b}, {-a, b}};
    for (std::size_t i = 0; i < 4; ++i) {
        const double px = cx + uv[i][0] * c - uv[i][1] * s;
        const double py = cy + uv[i][0] * s + uv[i][1] * c;
        // Corners are stored in the ellipse's local frame, so orientation must be set before
        // to_local is called.
        e->corners[i] = e->to_local(f.to_image(r, px, py));
    }
    e->update_shape();
    EXPECT_TRUE(r->picture->add_annotation(e, nullptr));
    return e;
}

TEST_F(region_kinds, match_the_surface_script)
{
    auto polygon_type = create_annotation_2d_polygon_type(app, L"2D_POLYGON", L"Polygon", 1);
    auto ellipse_type = create_annotation_2d_ellipse_type(app, L"2D_ELLIPSE", L"Ellipse", 1);
    const auto table = cases();
    int ellipses = 0;
    int measured = 0;
    for (const surface_case& c : table) {
        SCOPED_TRACE(c.name);
        if (c.valid != 1)
            continue;
        auto r = std::make_shared<cell_renderer>(app);
        show_in(r, c.file, c.frame);
        std::shared_ptr<annotation_surface> s;
        if (c.kind == "polygon") {
            auto p = std::dynamic_pointer_cast<oannotation_2d_polygon>(
                polygon_type->create_annotation(L"2D", L"p", nullptr));
            // A polygon's parameters are flat x, y pairs; j wraps to 0 at the last vertex, closing
            // the ring.
            const std::size_t n = c.params.size() / 2;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t j = (i + 1) % n;
                p->add_line_element(to_image(r, c.params[2 * i], c.params[2 * i + 1]),
                                    to_image(r, c.params[2 * j], c.params[2 * j + 1]));
            }
            EXPECT_TRUE(r->picture->add_annotation(p, nullptr));
            s = p;
        } else {
            s = lay_ellipse(*this, r, *ellipse_type, c.params);
            ++ellipses;
        }
        // Thresholds and their switches are copied from the case before computing, since the
        // expected counts and sums depend on them.
        s->min_threshold_enabled = c.min_on;
        s->min_threshold = c.min;
        s->max_threshold_enabled = c.max_on;
        s->max_threshold = c.max;
        const auto stats = s->compute_statistics(r);
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->valid, 1);
        EXPECT_EQ(stats->count, c.count);
        const double got[6] = {stats->min,   stats->max,           stats->mean, stats->standard_deviation,
                               stats->total, stats->sum_of_squares};
        // The six values are compared in the order min, max, mean, standard deviation, total and
        // sum of squares, which is the order of the case's values.
        for (int i = 0; i < 6; ++i)
            EXPECT_LE(relative_error(got[i], c.values[i]), 1e-12) << i << ": " << got[i] << " " << c.values[i];
        ++measured;
    }
    // Lower bounds on how many cases ran, so a script whose cases are all marked invalid cannot
    // pass.
    EXPECT_GE(ellipses, 3);
    EXPECT_GE(measured, 15);
}

} // namespace
} // namespace vemi::graphics::testing
