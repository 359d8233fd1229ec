// The orthogonal and parallel actions: one line per piece of the selected
// chains, sized in scene lengths, hung under the measured annotation and
// selected with their segments.

#include "derived_action_fixture.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/actions/oannotation_2d_action_orthogonal.h"
#include "graphics/annotations/oannotation_2d_orthogonal.h"
#include "graphics/annotations/oannotation_2d_parallel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vemi::graphics::testing {
namespace {

// Registers the orthogonal and parallel types in the fixture's set, so the actions can create the
// lines they make.
struct derived_lines_fixture : derived_action_fixture
{
    void SetUp() override
    {
        derived_action_fixture::SetUp();
        set->register_annotation_type(create_annotation_2d_orthogonal_type(app, L"2D_ORTHOGONAL", L"Ortho", 0), 1);
        set->register_annotation_type(create_annotation_2d_parallel_type(app, L"2D_PARALLEL", L"Parallel", 0), 1);
    }
    // Scene length of v along the picture's x axis: the picture is scaled
    // by 200 on x.
    static double scene_x(double v) { return 200 * std::fabs(v); }
    // Image length of element `e` of `a`.
    static double image_length(const std::shared_ptr<annotation>& a, int e)
    {
        const auto* line = a->get_line_element(e);
        return std::hypot(line->end.x - line->start.x, line->end.y - line->start.y);
    }
    // Every new line is selected, with every one of its segments.
    template <class K> void expect_selected_with_segments(const std::vector<std::shared_ptr<K>>& lines)
    {
        renderer::annotation_list expected(lines.begin(), lines.end());
        EXPECT_EQ(selected(), expected);
        for (const auto& line : lines)
            for (const auto& s : line->get_segments(r))
                EXPECT_EQ(s->selected, s->selectable) << line->get_name();
    }
};

TEST_F(derived_lines_fixture, three_chained_segments_give_three_double_orthogonals)
{
    auto action = create_annotation_2d_action_double_orthogonal(app, L"2D_DOUBLE_ORTHOGONAL", L"Double");
    auto a = polyline({{10, 10}, {60, 10}, {60, 60}, {160, 60}});
    select_in_order({{a, {0, 1, 2}}});
    ASSERT_EQ(action->is_available(c, 0), 1);
    EXPECT_EQ(action->execute(c, 0), 1);
    const auto lines = all_of<oannotation_2d_orthogonal>();
    ASSERT_EQ(lines.size(), 3u);
    // `a` is m1, so the three lines take m2 to m4, one per element in element order.
    const wchar_t* names[] = {L"m2", L"m3", L"m4"};
    // Going by 2 pixels per 0.01 units along x, element 0 spans 50 px = 0.25 units, so `length1` =
    // scene_x(0.0625) = 12.5.
    for (int i = 0; i < 3; ++i) {
        const auto& o = lines[std::size_t(i)];
        EXPECT_EQ(o->get_parent_annotation(), a);
        EXPECT_EQ(o->get_name(), names[i]);
        EXPECT_EQ(o->get_single(), 0);
        EXPECT_EQ(o->segment_index, i);
        EXPECT_NEAR(o->position1, 0.5, 1e-12);
        EXPECT_NEAR(o->position2, 0.5, 1e-12);
        EXPECT_NEAR(o->length1, scene_x(0.25 * image_length(a, i)), 1e-9) << i;
        // The second side mirrors the first, with the length of equal size and opposite sign.
        EXPECT_EQ(o->length2, -o->length1);
    }
    expect_selected_with_segments(lines);
    expect_finished(*action);
}

TEST_F(derived_lines_fixture, single_orthogonal_keeps_the_second_side)
{
    auto action = create_annotation_2d_action_single_orthogonal(app, L"2D_SINGLE_ORTHOGONAL", L"Single");
    auto a = polyline({{20, 20}, {120, 80}});
    select_in_order({{a, {0}}});
    EXPECT_EQ(action->execute(c, 0), 1);
    const auto lines = all_of<oannotation_2d_orthogonal>();
    ASSERT_EQ(lines.size(), 1u);
    // A freshly created orthogonal from the registered type supplies the defaults that the second
    // side must keep.
    const auto fresh = std::dynamic_pointer_cast<oannotation_2d_orthogonal>(
        set->find_annotation_type(L"2D_ORTHOGONAL")->create_annotation(L"2D", L"", nullptr));
    // The single orthogonal sets only side one, at the midpoint with a quarter-length.
    EXPECT_EQ(lines[0]->get_single(), 1);
    EXPECT_NEAR(lines[0]->position1, 0.5, 1e-12);
    EXPECT_NEAR(lines[0]->length1, scene_x(0.25 * image_length(a, 0)), 1e-9);
    EXPECT_EQ(lines[0]->position2, fresh->position2);
    EXPECT_EQ(lines[0]->length2, fresh->length2);
    expect_selected_with_segments(lines);
    expect_finished(*action);
}

TEST_F(derived_lines_fixture, parallel_spans_the_piece_at_a_scene_distance)
{
    auto action = create_annotation_2d_action_parallel(app, L"2D_PARALLEL", L"Parallel");
    // Crossed by a second line: element 0 of the first is cut in two, and
    // only its second part is selected.
    auto a = polyline({{20, 50}, {180, 50}});
    auto cut = polyline({{60, 10}, {60, 90}});
    // The crossing is computed first, so element 0 of `a` splits into two segments at x = 60.
    r->update_annotation_intersections();
    select_in_order({});
    a->select(1, r);
    auto& segments = a->get_segments(r);
    ASSERT_EQ(segments.size(), 2u);
    // `segments.back()` is the part past the crossing, and only it is marked selected.
    segments.back()->selected = 1;
    EXPECT_EQ(action->execute(c, 0), 1);
    const auto lines = all_of<oannotation_2d_parallel>();
    ASSERT_EQ(lines.size(), 1u);
    const auto& p = lines[0];
    EXPECT_EQ(p->get_parent_annotation(), a);
    EXPECT_EQ(p->segment_index, 0);
    // The crossing lies a quarter along the line.
    EXPECT_NEAR(p->start_position, 0.25, 1e-9);
    EXPECT_NEAR(p->end_position, 1.0, 1e-9);
    // The connector lies halfway along the selected span: (0.25 + 1.0) / 2 = 0.625.
    EXPECT_NEAR(p->connector_position, 0.625, 1e-9);
    // The distance is a scene length: scene_x(0.2) = 40.
    EXPECT_NEAR(p->distance, scene_x(0.2), 1e-9);
    expect_selected_with_segments(lines);
    expect_finished(*action);
    (void)cut;
}

TEST_F(derived_lines_fixture, short_foreign_or_refused_pieces_get_nothing)
{
    struct case_t
    {
        const char* what;
        std::vector<point2> points;
        const wchar_t* set_name;
        bool refuse;
    };
    // 0.01 image units are 2 window pixels along x.
    const case_t cases[] = {{"0.01 long", {{100, 50}, {102, 50}}, L"2D", false},
                            {"shorter", {{50, 50}, {50.5, 50.2}}, L"2D", false},
                            {"another support set", {{20, 20}, {120, 80}}, L"OTHER", false},
                            {"the image refuses", {{20, 20}, {120, 80}}, L"2D", true}};
    // Every case is run against all three actions.
    const std::shared_ptr<annotation_action> actions[] = {
        create_annotation_2d_action_single_orthogonal(app, L"2D_SINGLE_ORTHOGONAL", L"Single"),
        create_annotation_2d_action_double_orthogonal(app, L"2D_DOUBLE_ORTHOGONAL", L"Double"),
        create_annotation_2d_action_parallel(app, L"2D_PARALLEL", L"Parallel")};
    for (const case_t& k : cases)
        for (const auto& action : actions) {
            r->own_picture->refuse = k.refuse;
            auto a = polyline(k.points, k.set_name);
            select_in_order({{a, {0}}});
            c->redraws.clear();
            // Each action is still offered; the refusal shows only after the run.
            ASSERT_EQ(action->is_available(c, 0), 1) << k.what;
            EXPECT_EQ(action->execute(c, 0), 1) << k.what;
            // No line is added, and the measured polyline stays as the only annotation.
            EXPECT_EQ(all_annotations(), renderer::annotation_list{a}) << k.what;
            EXPECT_TRUE(selected().empty()) << k.what;
            expect_finished(*action);
            r->picture->remove_annotation(a);
        }
}

// With the picture scaled 200 x 100 the pieces stand perpendicular in the
// scene, not in image space, and follow their base when it moves.
TEST_F(derived_lines_fixture, orthogonals_stand_perpendicular_in_the_scene)
{
    auto action = create_annotation_2d_action_double_orthogonal(app, L"2D_DOUBLE_ORTHOGONAL", L"Double");
    auto a = polyline({{20, 20}, {120, 80}});
    select_in_order({{a, {0}}});
    EXPECT_EQ(action->execute(c, 0), 1);
    const auto lines = all_of<oannotation_2d_orthogonal>();
    ASSERT_EQ(lines.size(), 1u);
    const auto scene_direction = [&](const annotation_line_element& e) {
        // The picture's world matrix maps image points to the scene; directions are compared there
        // after normalising.
        matrix4 m = identity_matrix4();
        r->picture->get_world_matrix(m, nullptr);
        const point3 s = transform_affine(m, e.start);
        const point3 t = transform_affine(m, e.end);
        point2 d{t.x - s.x, t.y - s.y};
        normalize_vector2(d);
        return d;
    };
    const auto check = [&](const char* when) {
        const point2 base = scene_direction(*a->get_line_element(0));
        ASSERT_GE(lines[0]->get_line_element_count(), 1) << when;
        for (int i = 0; i < lines[0]->get_line_element_count(); ++i) {
            const point2 piece = scene_direction(*lines[0]->get_line_element(i));
            // A dot product near zero between unit directions means the piece stands at right
            // angles to its base in the scene.
            EXPECT_LT(std::fabs(base.x * piece.x + base.y * piece.y), 1e-12) << when << " piece " << i;
        }
    };
    check("made");
    a->get_line_element(0)->end = at_pixel(40, 90);
    // After the base's end moves, its direction and then the orthogonal's geometry are recomputed
    // before the second check.
    a->get_line_element(0)->update_direction();
    lines[0]->update_geometry(r);
    check("turned");
}

} // namespace
} // namespace vemi::graphics::testing
