#pragma once

#include "annotation_tool_fakes.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/oannotation_2d_orthogonal.h"
#include "graphics/annotations/oannotation_2d_parallel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A base line of the test kind on the fakes' picture, whose world matrix
// scales x by 200 and y by 100 (so image and scene angles differ), with the
// orthogonal and parallel lines hung under it and dragged through the
// fakes' container in window pixels.
namespace vemi::graphics::testing {

struct derived_line_scene : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<test_type> type = make_test_type(app);
    std::shared_ptr<cell_renderer> r = std::make_shared<cell_renderer>(app);
    std::shared_ptr<tool_container> c = std::make_shared<tool_container>(app, r);
    std::shared_ptr<annotation_type> orthogonal_type =
        create_annotation_2d_orthogonal_type(app, L"2D_ORTHOGONAL", L"Orthogonal", 0);
    std::shared_ptr<annotation_type> parallel_type =
        create_annotation_2d_parallel_type(app, L"2D_PARALLEL", L"Parallel", 0);
    std::shared_ptr<annotation> base;

    void SetUp() override
    {
        base = type->create_annotation(L"2D", L"base", nullptr);
        base->add_line_element({-0.3, -0.2, 0}, {0.2, 0.3, 0});
        r->picture->add_annotation(base, nullptr);
        c->tool->picture = r->picture;
    }

    const annotation_line_element& base_line() const { return *base->get_line_element(0); }

    // The base segment's point at parameter t (image coordinates).
    point3 on_base(double t) const
    {
        const annotation_line_element& e = base_line();
        return {e.start.x + t * (e.end.x - e.start.x), e.start.y + t * (e.end.y - e.start.y), 0};
    }

    // Puts the base segment at (a, b) and lets its children follow.
    void move_base(const point3& a, const point3& b)
    {
        annotation_line_element* e = base->get_line_element(0);
        e->start = a;
        e->end = b;
        e->update_direction();
        base->propagate_to_children(r, 0);
    }

    std::shared_ptr<oannotation_2d_orthogonal> hang_orthogonal(int single, double first, double second)
    {
        auto o = std::dynamic_pointer_cast<oannotation_2d_orthogonal>(
            orthogonal_type->create_annotation(L"2D", L"orthogonal", nullptr));
        o->set_single(single);
        o->segment_index = 0;
        o->length1 = first;
        o->length2 = second;
        EXPECT_TRUE(r->picture->add_annotation(o, base));
        o->update_geometry(r);
        return o;
    }

    std::shared_ptr<oannotation_2d_parallel> hang_parallel(double distance)
    {
        auto p = std::dynamic_pointer_cast<oannotation_2d_parallel>(
            parallel_type->create_annotation(L"2D", L"parallel", nullptr));
        p->segment_index = 0;
        p->distance = distance;
        EXPECT_TRUE(r->picture->add_annotation(p, base));
        p->update_geometry(r);
        return p;
    }

    point3 scene_of(const point3& p)
    {
        point3 out;
        EXPECT_TRUE(base->image_to_world(r, p, out));
        return out;
    }

    // The scene vector from a to b (image points).
    point2 scene_vector(const point3& a, const point3& b)
    {
        const point3 sa = scene_of(a);
        const point3 sb = scene_of(b);
        return {sb.x - sa.x, sb.y - sa.y};
    }
    point2 scene_vector(const annotation_line_element& e) { return scene_vector(e.start, e.end); }

    static point2 unit_of(const point2& v)
    {
        const double l = std::hypot(v.x, v.y);
        return {v.x / l, v.y / l};
    }
    static double dot_of(const point2& a, const point2& b) { return a.x * b.x + a.y * b.y; }
    static double cross_of(const point2& a, const point2& b) { return a.x * b.y - a.y * b.x; }

    // |cos| of the scene angle between `e` and the base segment.
    double scene_cosine_to_base(const annotation_line_element& e)
    {
        return std::fabs(dot_of(unit_of(scene_vector(e)), unit_of(scene_vector(base_line()))));
    }

    // Begins an edit of `a` on `hit_code` in `mode` and moves the pointer to
    // the window position of image point `to`.
    void drag_to(const std::shared_ptr<annotation>& a, int hit_code, int mode, const point3& to)
    {
        c->tool->editing = a;
        a->begin_edit(c, 0, hit_code, mode);
        move_pointer_to(a, to);
    }
    // Moves the pointer of the current edit to image point `to`.
    void move_pointer_to(const std::shared_ptr<annotation>& a, const point3& to)
    {
        double x = 0;
        double y = 0;
        ASSERT_TRUE(a->image_to_window(c, 0, to, x, y));
        a->on_mouse_move(c, 0, x, y, 0, 0);
    }
};

inline void expect_same_point(const point3& a, const point3& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

} // namespace vemi::graphics::testing
