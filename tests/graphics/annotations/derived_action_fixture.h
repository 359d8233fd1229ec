#pragma once

#include "annotation_fakes.h"

#include "graphics/annotation_intersection.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/actions/oannotation_2d_action_angle.h"
#include "graphics/annotations/actions/oannotation_2d_action_length.h"
#include "graphics/annotations/oannotation_2d_angle_marker.h"
#include "graphics/annotations/oannotation_2d_length_marker.h"
#include "graphics/containers/ocontainer_support_set.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The derived-annotation actions' surroundings: a "2D" support set with the
// derived kinds, a picture that can refuse attachments, a renderer that
// rebuilds every annotation's segments as the 2D renderer does, and the
// container showing it in box 0 with that set.
namespace vemi::graphics::testing {

// An image that refuses to hang annotations under others while `refuse`.
class refusing_picture final : public image
{
public:
    using image::image;
    int add_annotation(const std::shared_ptr<annotation>& a, const std::shared_ptr<item>& parent) override
    {
        return refuse && parent ? 0 : image::add_annotation(a, parent);
    }
    bool refuse = false;
};

class segment_refreshing_renderer final : public cell_renderer
{
public:
    explicit segment_refreshing_renderer(std::shared_ptr<application> app) : cell_renderer(std::move(app))
    {
        own_picture->scale = picture->scale;
        own_picture->update_matrix();
        picture = own_picture;
    }
    void update_annotation_intersections() override
    {
        annotation_list all;
        picture->collect_annotations(all, 2, nullptr);
        const auto self = std::static_pointer_cast<renderer>(shared_from_this());
        annotation::intersection_list found;
        for (auto a = all.begin(); a != all.end(); ++a)
            for (auto b = std::next(a); b != all.end(); ++b)
                (*a)->intersect_with(self, *b, found);
        for (const auto& a : all) {
            a->get_segments(self).clear();
            a->update_segments(self, found);
        }
        ++refreshes;
    }
    // The label font of the markers.
    std::wstring get_font(int index, int* size, int* colour) override
    {
        if (size)
            *size = 10;
        if (colour)
            *colour = 0;
        return index == 1 ? L"DejaVu Sans" : std::wstring();
    }
    std::shared_ptr<refusing_picture> own_picture = std::make_shared<refusing_picture>(L"picture");
    int refreshes = 0;
};

class support_set_container final : public cell_container
{
public:
    using cell_container::cell_container;
    void get_support_set(std::shared_ptr<container_support_set>& out) override { out = set; }
    std::shared_ptr<container_support_set> set;
};

struct derived_action_fixture : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<test_type> type = make_test_type(app);
    std::shared_ptr<segment_refreshing_renderer> r = std::make_shared<segment_refreshing_renderer>(app);
    std::shared_ptr<support_set_container> c = std::make_shared<support_set_container>(app, r);
    std::shared_ptr<ocontainer_support_set> set = ocontainer_support_set::create(app, L"2D", 0);

    void SetUp() override
    {
        set->register_annotation_type(
            create_annotation_2d_length_marker_type(app, L"2D_LENGTH_MARKER", L"Length Marker", 0), 1);
        set->register_annotation_type(
            create_annotation_2d_angle_marker_type(app, L"2D_ANGLE_MARKER", L"Angle Marker", 0), 1);
        c->set = set;
    }

    // A test-kind annotation of the set `set_name` on the picture, its
    // elements joining the window pixel points in turn (a polyline), named
    // by the next free name.
    std::shared_ptr<annotation> polyline(const std::vector<point2>& window_points, const wchar_t* set_name = L"2D")
    {
        auto a = type->create_annotation(set_name, make_unique_annotation_name(r), nullptr);
        for (std::size_t i = 0; i + 1 < window_points.size(); ++i)
            a->add_line_element(at_pixel(window_points[i].x, window_points[i].y),
                                at_pixel(window_points[i + 1].x, window_points[i + 1].y));
        r->picture->add_annotation(a, nullptr);
        return a;
    }

    // Rebuilds the segments, then selects each annotation of `picks` with
    // the segments of its listed elements, in that order.
    struct pick
    {
        std::shared_ptr<annotation> a;
        std::vector<int> elements;
    };
    void select_in_order(const std::vector<pick>& picks)
    {
        r->update_annotation_intersections();
        r->deselect_annotations();
        for (const pick& p : picks) {
            p.a->select(1, r);
            for (const auto& s : p.a->get_segments(r))
                for (const int e : p.elements)
                    if (s->element_index == e)
                        s->selected = 1;
        }
    }

    // Every annotation of the picture, children included, in order.
    renderer::annotation_list all_annotations() const
    {
        image::annotation_list out;
        r->picture->collect_annotations(out, 2, r);
        return out;
    }
    renderer::annotation_list selected() const
    {
        renderer::annotation_list out;
        r->collect_annotations(out, 1);
        return out;
    }
    // The annotations of the picture of the kind K.
    template <class K> std::vector<std::shared_ptr<K>> all_of() const
    {
        std::vector<std::shared_ptr<K>> out;
        for (const auto& a : all_annotations())
            if (auto k = std::dynamic_pointer_cast<K>(a))
                out.push_back(k);
        return out;
    }

    // After a one-shot run: box 0 redrawn once, nothing current, idle.
    void expect_finished(const annotation_action& action, std::size_t redraws = 1)
    {
        EXPECT_EQ(action.active, 0);
        EXPECT_EQ(c->current_action.lock(), nullptr);
        EXPECT_EQ(c->redraws, std::vector<int>(redraws, 0));
    }
};

} // namespace vemi::graphics::testing
