/*
 * Tests how an annotation's elements are cut into segments where other annotations cross them.
 * `intersect_with` collects crossing points, `update_segments` rebuilds the list held for a
 * renderer, and `get_element_segments` returns one element's segments in parameter order.
 * `find_chains` and `merge_chain` join segments across cuts and vertices. Further tests cover
 * snapping of crossing parameters, which pairs never cross, intersections that follow their
 * elements as they move, and dropping segment records for renderers that no longer exist.
 */
#include "annotation_fakes.h"

#include "graphics/annotation_intersection.h"
#include "graphics/annotation_segment.h"

#include <gtest/gtest.h>

namespace vemi::graphics::testing {
namespace {

struct segment_fixture : annotation_fixture
{

    // An annotation on the picture with one element per pair of points.
    std::shared_ptr<annotation> add(const std::vector<point3>& points, const std::wstring& name = L"a")
    {
        // n points give n-1 joined elements, each from a point to the next.
        auto a = type->create_annotation(L"2D", name, nullptr);
        for (std::size_t i = 1; i < points.size(); ++i)
            a->add_line_element(points[i - 1], points[i]);
        r->picture->add_annotation(a, nullptr);
        return a;
    }
    // Spans y from -0.2 to 0.2, so it misses anything at y = 0.3.
    std::shared_ptr<annotation> vertical(double x) { return add({{x, -0.2, 0}, {x, 0.2, 0}}, L"v"); }

    // The segments of `a` rebuilt from its crossings with `others`.
    annotation::segment_list& rebuild(const std::shared_ptr<annotation>& a,
                                      const std::vector<std::shared_ptr<annotation>>& others)
    {
        annotation::intersection_list points;
        for (const auto& o : others)
            a->intersect_with(r, o, points);
        // Clearing first stops the rebuilt list from accumulating segments from earlier rebuilds.
        a->get_segments(r).clear();
        a->update_segments(r, points);
        return a->get_segments(r);
    }
    static std::vector<std::pair<double, double>> ranges(const annotation::segment_list& list)
    {
        std::vector<std::pair<double, double>> out;
        for (const auto& s : list) {
            // -1 marks a range that `get_parameter_range` left unwritten.
            double low = -1;
            double high = -1;
            s->get_parameter_range(low, high);
            out.emplace_back(low, high);
        }
        return out;
    }
    // Three joined elements: element 0 runs along y = 0 from x = -0.4 to 0.4.
    std::shared_ptr<annotation> polyline() { return add({{-0.4, 0, 0}, {0.4, 0, 0}, {0.4, 0.3, 0}, {0.1, 0.3, 0}}); }
};

using range_list = std::vector<std::pair<double, double>>;

TEST_F(segment_fixture, an_uncrossed_element_gives_one_segment_from_start_to_end)
{
    // With no crossings, the single segment's ends have kind 0 (element start) and kind 1 (element
    // end).
    auto a = add({{-0.2, 0, 0}, {0.2, 0.1, 0}});
    auto& list = rebuild(a, {});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->get_end(0)->kind, 0);
    EXPECT_EQ(list.front()->get_end(1)->kind, 1);
    point3 p0;
    point3 p1;
    list.front()->get_end_positions(p0, p1);
    EXPECT_EQ(p0.x, -0.2);
    EXPECT_EQ(p1.y, 0.1);
}

TEST_F(segment_fixture, crossings_cut_the_elements_in_order)
{
    auto a = polyline();
    // Verticals at x = ±0.2 cross element 0 at t = (-0.2+0.4)/0.8 = 0.25 and 0.75, giving three
    // segments. Element 1 at x = 0.4 and element 2 at y = 0.3 are not crossed, so there are 3+1+1
    // = 5 segments.
    auto& list = rebuild(a, {vertical(-0.2), vertical(0.2)});
    ASSERT_EQ(list.size(), 5u);
    annotation::segment_list row;
    ASSERT_EQ(a->get_element_segments(r, 0, row), 1);
    const range_list expected{{0, 0.25}, {0.25, 0.75}, {0.75, 1}};
    const range_list got = ranges(row);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-12) << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-12) << i;
    }
    // Kind 2 marks an end made by a crossing rather than an element end.
    EXPECT_EQ(row.front()->get_end(1)->kind, 2);
    EXPECT_NEAR(row.front()->get_end(1)->position.x, -0.2, 1e-12);
    EXPECT_EQ(row.back()->get_end(1)->kind, 1);
}

TEST_F(segment_fixture, parameters_snap_to_the_element_ends)
{
    struct case_t
    {
        double t;
        std::size_t segments;
        double low;
        double high;
    };
    // x = -0.4 + 0.8 t on element 0.
    const case_t cases[] = {{0.9995, 1, 0, 1}, {-0.0005, 1, 0, 1}, {1.01, 1, 0, 1}, {0.5, 2, 0, 0.5}};
    for (const case_t& k : cases) {
        auto a = add({{-0.4, 0, 0}, {0.4, 0, 0}});
        auto other = vertical(-0.4 + 0.8 * k.t);
        annotation::intersection_list points;
        a->intersect_with(r, other, points);
        EXPECT_EQ(points.size(), k.t > 1.001 ? 0u : 1u) << k.t;
        if (!points.empty()) {
            const double t = points.front()->first_link.parameter;
            EXPECT_TRUE(t == 0.0 || t == 1.0 || t == 0.5) << t;
        }
        auto& list = rebuild(a, {other});
        ASSERT_EQ(list.size(), k.segments) << k.t;
        EXPECT_EQ(ranges(list).front(), std::make_pair(k.low, k.high)) << k.t;
    }
}

// Four cases give no points: a parallel line, an annotation of category 2, one never added to the
// picture, and one whose element is disabled.
TEST_F(segment_fixture, parallels_other_categories_and_other_images_do_not_cross)
{
    auto a = add({{-0.4, 0, 0}, {0.4, 0, 0}});
    annotation::intersection_list points;
    a->intersect_with(r, add({{-0.4, 0.1, 0}, {0.4, 0.1, 0}}), points);
    EXPECT_TRUE(points.empty());
    auto other_type = make_test_type(app, 2);
    auto foreign = other_type->create_annotation(L"2D", L"x", nullptr);
    foreign->add_line_element({0, -0.3, 0}, {0, 0.3, 0});
    r->picture->add_annotation(foreign, nullptr);
    a->intersect_with(r, foreign, points);
    EXPECT_TRUE(points.empty());
    auto loose = type->create_annotation(L"2D", L"loose", nullptr);
    loose->add_line_element({0, -0.3, 0}, {0, 0.3, 0});
    a->intersect_with(r, loose, points);
    EXPECT_TRUE(points.empty());
    auto disabled = vertical(0);
    disabled->get_line_element(0)->enabled = 0;
    a->intersect_with(r, disabled, points);
    EXPECT_TRUE(points.empty());
}

TEST_F(segment_fixture, intersections_follow_their_elements)
{
    auto a = add({{-0.4, 0, 0}, {0.4, 0, 0}});
    auto v = vertical(0);
    annotation::intersection_list points;
    a->intersect_with(r, v, points);
    ASSERT_EQ(points.size(), 1u);
    auto p = points.front();
    // Moving the vertical to x = 0.2 moves the crossing to t = (0.2+0.4)/0.8 = 0.75.
    v->get_line_element(0)->start.x = 0.2;
    v->get_line_element(0)->end.x = 0.2;
    v->get_line_element(0)->update_direction();
    EXPECT_EQ(p->update_position(), 1);
    EXPECT_NEAR(p->position.x, 0.2, 1e-12);
    EXPECT_NEAR(p->first_link.parameter, 0.75, 1e-12);
    // x = 0.9 lies beyond the element's end at 0.4, so the update fails and the old position is
    // kept.
    v->get_line_element(0)->start.x = 0.9;
    v->get_line_element(0)->end.x = 0.9;
    EXPECT_EQ(p->update_position(), 0); // outside: unchanged
    EXPECT_NEAR(p->position.x, 0.2, 1e-12);
    auto copy = p->clone();
    EXPECT_EQ(copy->kind, 2);
    EXPECT_EQ(copy->second_link.owner.lock(), v);
    // `v` was the last annotation added; once it is dropped and removed, the weak link expires and
    // both the update and `get_link` return 0.
    v.reset();
    r->picture->remove_annotation(r->picture->get_annotations().back());
    EXPECT_EQ(p->update_position(), 0);
    EXPECT_EQ(p->second_link.get_link(nullptr, nullptr, nullptr), 0);
}

// Two segments of element 0 of `a` whose ends are kind-2 points at the
// given parameters.
annotation::segment_ptr segment_between(const std::shared_ptr<annotation>& a, double t0, double t1)
{
    auto s = annotation_segment::create(a, 0, 1);
    for (int which : {0, 1}) {
        auto p = annotation_intersection::create();
        p->kind = 0;
        // Each end links to element 0 of `a` at its parameter, which is what the parameter ranges
        // are read from.
        p->first_link.set_link(which ? t1 : t0, a, 0);
        s->set_end(which, p);
    }
    return s;
}

TEST_F(segment_fixture, element_rows_refuse_overlaps_and_accept_touching)
{
    struct case_t
    {
        double a0, a1, b0, b1;
        int answer;
    };
    const case_t cases[] = {
        {0.5, 1, 0, 0.5, 1},     // touching, reordered
        {0, 0.5, 0.5, 1, 1},     // touching
        {0, 0.6, 0.5, 1, 0},     // overlapping
        {0.2, 0.4, 0, 1, 0},     // inside
        {0.5, 0.5, 0, 0.5, 1},   // zero length at the end of the other
    };
    for (const case_t& k : cases) {
        auto a = add({{-0.4, 0, 0}, {0.4, 0, 0}});
        auto& list = a->get_segments(r);
        list = {segment_between(a, k.a0, k.a1), segment_between(a, k.b0, k.b1)};
        annotation::segment_list row;
        // A row comes back sorted with 1 when the segments only touch, and empty with 0 when any
        // two overlap.
        EXPECT_EQ(a->get_element_segments(r, 0, row), k.answer) << k.a0 << " " << k.b0;
        if (k.answer) {
            ASSERT_EQ(row.size(), 2u);
            double low = 0;
            double high = 0;
            row.front()->get_parameter_range(low, high);
            EXPECT_EQ(low, std::min(k.a0, k.b0));
        } else {
            EXPECT_TRUE(row.empty());
        }
    }
}

TEST_F(segment_fixture, chains_join_at_vertices_and_bridge_only_when_asked)
{
    auto a = polyline();
    // Two lines through the same point of element 0 make a zero-length segment.
    auto& list = rebuild(a, {vertical(0), add({{-0.1, -0.1, 0}, {0.1, 0.1, 0}}, L"d")});
    ASSERT_EQ(list.size(), 5u);
    annotation::segment_list row;
    a->get_element_segments(r, 0, row);
    ASSERT_EQ(ranges(row), (range_list{{0, 0.5}, {0.5, 0.5}, {0.5, 1}}));
    const std::vector<annotation::segment_ptr> on0(row.begin(), row.end());
    annotation::segment_list on1;
    a->get_element_segments(r, 1, on1);

    // Without bridging, the missing zero-length segment splits the two into separate chains; with
    // bridging it is pulled in, giving one chain of three.
    EXPECT_EQ(a->find_chains(r, {on0[0], on0[2]}, 0).size(), 2u);
    auto bridged = a->find_chains(r, {on0[0], on0[2]}, 1);
    ASSERT_EQ(bridged.size(), 1u);
    EXPECT_EQ(bridged.front().size(), 3u);

    // The end of element 0 meets the start of element 1.
    auto joined = a->find_chains(r, {on1.front(), on0[2]}, 0);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined.front().front(), on0[2]);
    EXPECT_EQ(joined.front().back(), on1.front());

    // A lone zero-length bridge is trimmed away at both ends.
    auto trimmed = a->find_chains(r, {on0[1]}, 1);
    ASSERT_EQ(trimmed.size(), 1u);
    EXPECT_EQ(trimmed.front().size(), 1u);
    auto lone_bridge = a->find_chains(r, {on0[2], on0[1]}, 1);
    ASSERT_EQ(lone_bridge.size(), 1u);
    EXPECT_EQ(lone_bridge.front().size(), 2u);

    // Merging: one segment per element run, ends cloned.
    annotation::segment_list merged;
    // Bridged segments on one element merge into one unselectable segment spanning 0..1, whose
    // ends are new objects, not the originals.
    ASSERT_EQ(a->merge_chain(bridged.front(), merged), 1);
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(ranges(merged), (range_list{{0, 1}}));
    EXPECT_EQ(merged.front()->selectable, 0);
    EXPECT_NE(merged.front()->get_end(0), on0[0]->get_end(0));
    merged.clear();
    ASSERT_EQ(a->merge_chain(joined.front(), merged), 1);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged.front()->element_index, 0);
    EXPECT_EQ(merged.back()->element_index, 1);
    // The null entry shows that a failed merge empties the output list; element index 7 does not
    // exist on this three-element polyline.
    merged.push_back(nullptr);
    auto broken = segment_between(a, 0, 1);
    broken->first_end->first_link.element_index = 7;
    EXPECT_EQ(a->merge_chain({broken}, merged), 0);
    EXPECT_TRUE(merged.empty());
}

TEST_F(segment_fixture, dead_renderers_lose_their_records)
{
    auto a = add({{-0.4, 0, 0}, {0.4, 0, 0}});
    auto other = std::make_shared<cell_renderer>(app);
    auto info = a->get_segment_info(other);
    // Asking again for the same renderer returns the same record.
    EXPECT_EQ(a->get_segment_info(other), info);
    std::weak_ptr<annotation_segment_info> gone = info;
    info.reset();
    other.reset();
    // After the other renderer is gone, a lookup for `r` drops the dead renderer's record, so the
    // last owner of `info` releases it.
    a->get_segment_info(r);
    EXPECT_TRUE(gone.expired());
}

} // namespace
} // namespace vemi::graphics::testing
