// The angle and length actions on selections made in a box: what they
// offer, what they make, where it hangs and what is selected afterwards.

#include "annotation_tool_fakes.h"
#include "derived_action_fixture.h"

#include "graphics/annotations/oannotation_2d_measure.h"

#include "graphics/annotations/actions/derived_action_steps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vemi::graphics::testing {
namespace {

struct angle_action_fixture : derived_action_fixture
{
    // The action comes from its factory with the id and title it is registered under.
    std::shared_ptr<annotation_action> action = create_annotation_2d_action_angle(app, L"2D_ANGLE", L"Angle");
};

struct length_action_fixture : derived_action_fixture
{
    std::shared_ptr<annotation_action> action = create_annotation_2d_action_length(app, L"2D_LENGTH", L"Length");
};

// Availability counts selected segments across all selected annotations; exactly two are required,
// whether on one annotation or two, touching or not.
TEST_F(angle_action_fixture, offered_for_exactly_two_selected_elements)
{
    auto first = polyline({{10, 10}, {60, 10}, {60, 60}, {110, 60}});
    auto second = polyline({{10, 90}, {190, 90}});
    auto third = polyline({{150, 10}, {190, 40}});
    struct case_t
    {
        const char* what;
        std::vector<pick> picks;
        int available;
    };
    const case_t cases[] = {
        {"one element each of two", {{first, {0}}, {second, {0}}}, 1},
        {"two elements of one", {{first, {0, 1}}}, 1},
        {"two apart on one", {{first, {0, 2}}}, 1},
        {"a trailing selection without segments", {{first, {0}}, {second, {0}}, {third, {}}}, 1},
        {"one element", {{first, {1}}}, 0},
        {"three elements", {{first, {0, 1}}, {second, {0}}}, 0},
        {"three of one", {{first, {0, 1, 2}}}, 0},
        {"nothing selected", {}, 0},
    };
    for (const case_t& k : cases) {
        select_in_order(k.picks);
        EXPECT_EQ(action->is_available(c, 0), k.available) << k.what;
        // Cell 1 is a box without a renderer; the action is never offered there.
        EXPECT_EQ(action->is_available(c, 1), 0) << k.what << ": a box without renderer";
    }
}

TEST_F(angle_action_fixture, two_lines_give_one_marker_under_the_first_selected_alone)
{
    auto first = polyline({{10, 10}, {110, 10}});
    auto second = polyline({{20, 30}, {120, 90}});
    // The second line is picked first, so the selection order differs from the picture order.
    select_in_order({{second, {0}}, {first, {0}}});
    ASSERT_EQ(action->is_available(c, 0), 1);
    EXPECT_EQ(action->execute(c, 0), 1);
    const auto markers = all_of<oannotation_2d_angle_marker>();
    ASSERT_EQ(markers.size(), 1u);
    const auto& m = markers.front();
    // The selection's order: the second line was selected first, yet the
    // annotations are taken as the image lists them.
    EXPECT_EQ(m->get_parent_annotation(), first);
    EXPECT_EQ(m->get_second_annotation(), second);
    EXPECT_EQ(m->parent_element, 0);
    EXPECT_EQ(m->second_element, 0);
    // The two lines hold m1 and m2, so the marker takes m3.
    EXPECT_EQ(m->get_name(), L"m3");
    EXPECT_EQ(m->get_support_set_name(), L"2D");
    // After a successful run the marker alone replaces the whole previous selection.
    EXPECT_EQ(selected(), renderer::annotation_list{m});
    EXPECT_EQ(r->refreshes, 2);
    // The anchor is the mean of the two selected stretches.
    const point3 a0 = at_pixel(10, 10), a1 = at_pixel(110, 10), b0 = at_pixel(20, 30), b1 = at_pixel(120, 90);
    // The expected anchor averages the four segment ends in image coordinates, not in window
    // pixels.
    EXPECT_NEAR(m->anchor.x, (a0.x + a1.x + b0.x + b1.x) / 4, 1e-12);
    EXPECT_NEAR(m->anchor.y, (a0.y + a1.y + b0.y + b1.y) / 4, 1e-12);
    expect_finished(*action);
}

TEST_F(angle_action_fixture, what_the_search_refuses_makes_nothing)
{
    // Each case lays its own scene; the scene is checked after the run.
    const auto run = [&](const char* what, const std::vector<pick>& picks, int kept, int second_element) {
        select_in_order(picks);
        const auto before = selected();
        c->redraws.clear();
        // `execute` returns 1 whether or not a marker is made; the outcome shows only in the
        // scene.
        EXPECT_EQ(action->execute(c, 0), 1) << what;
        const auto markers = all_of<oannotation_2d_angle_marker>();
        ASSERT_EQ(markers.size(), std::size_t(kept)) << what;
        if (kept) {
            EXPECT_EQ(markers.front()->get_parent_annotation(), picks.front().a) << what;
            // A kept marker from a single-polyline selection refers to that polyline on both
            // sides.
            EXPECT_EQ(markers.front()->get_second_annotation(), picks.front().a) << what;
            EXPECT_EQ(markers.front()->parent_element, 0) << what;
            EXPECT_EQ(markers.front()->second_element, second_element) << what;
            EXPECT_EQ(selected(), renderer::annotation_list{markers.front()}) << what;
        } else {
            // Nothing kept: the selection stays as it was.
            EXPECT_EQ(selected(), before) << what;
        }
        expect_finished(*action);
        // The case's markers are removed so the next case counts only its own.
        for (const auto& m : markers)
            r->picture->remove_annotation(m);
    };
    auto bent = polyline({{10, 10}, {60, 10}, {60, 60}, {110, 60}});
    auto line = polyline({{10, 90}, {190, 90}});
    auto other = polyline({{150, 10}, {190, 40}}, L"OTHER");
    // Elements 0 and 1 share the point (60, 10) and form one chain, giving a marker from element 0
    // to element 1.
    run("two adjacent segments of one polyline", {{bent, {0, 1}}}, 1, 1);
    // Elements 0 and 2 share no end, so they make two chains and no angle.
    run("two segments apart: two chains", {{bent, {0, 2}}}, 0, 0);
    // This selection passes `is_available`, as the first test shows, yet `execute` makes nothing
    // from it.
    run("a trailing selection without segments", {{bent, {0}}, {line, {0}}, {other, {}}}, 0, 0);
    run("the second from another support set", {{bent, {0}}, {other, {0}}}, 0, 0);
    // The leading selection without segments is skipped, leaving a foreign segment first.
    run("the first from another support set", {{line, {}}, {other, {0}}, {line, {0}}}, 0, 0);
}

TEST_F(angle_action_fixture, without_the_marker_kind_or_a_set_nothing_is_made)
{
    auto first = polyline({{10, 10}, {110, 10}});
    auto second = polyline({{20, 30}, {120, 90}});
    for (const int with_set : {1, 0}) {
        // First a fresh set with no types registered, then no set at all; in both cases the marker
        // type cannot be found.
        c->set = with_set ? ocontainer_support_set::create(app, L"2D", 0) : nullptr;
        c->redraws.clear();
        select_in_order({{first, {0}}, {second, {0}}});
        EXPECT_EQ(action->execute(c, 0), 1);
        EXPECT_TRUE(all_of<oannotation_2d_angle_marker>().empty());
        // Unlike a successful run, the two selected lines stay selected.
        EXPECT_EQ(selected().size(), 2u);
        expect_finished(*action);
    }
}

TEST_F(length_action_fixture, three_chained_segments_give_one_marker_of_three_pieces)
{
    auto a = polyline({{10, 10}, {60, 10}, {60, 60}, {160, 60}});
    // All three elements chain end to end: (10,10)-(60,10)-(60,60)-(160,60).
    select_in_order({{a, {0, 1, 2}}});
    ASSERT_EQ(action->is_available(c, 0), 1);
    EXPECT_EQ(action->execute(c, 0), 1);
    const auto markers = all_of<oannotation_2d_length_marker>();
    ASSERT_EQ(markers.size(), 1u);
    const auto& m = markers.front();
    EXPECT_EQ(m->get_parent_annotation(), a);
    // `a` is m1, so the marker is m2.
    EXPECT_EQ(m->get_name(), L"m2");
    EXPECT_EQ(m->parent_element, 0);
    // The label sits at the midpoint of the marked run.
    EXPECT_EQ(m->label_position, 0.5);
    ASSERT_EQ(m->segments.size(), 3u);
    int element = 0;
    for (const auto& piece : m->segments) {
        EXPECT_EQ(piece->element_index, element);
        point3 first;
        point3 second;
        piece->get_end_positions(first, second);
        // Each piece's ends match its element's start and end, so a piece spans a whole element.
        EXPECT_NEAR(first.x, a->get_line_element(element)->start.x, 1e-12);
        EXPECT_NEAR(first.y, a->get_line_element(element)->start.y, 1e-12);
        EXPECT_NEAR(second.x, a->get_line_element(element)->end.x, 1e-12);
        EXPECT_NEAR(second.y, a->get_line_element(element)->end.y, 1e-12);
        ++element;
    }
    EXPECT_EQ(selected(), renderer::annotation_list{m});
    expect_finished(*action);
}

TEST_F(length_action_fixture, one_marker_per_chain_and_per_annotation_of_the_set)
{
    auto a = polyline({{10, 10}, {60, 10}, {60, 60}, {160, 60}});
    auto b = polyline({{10, 90}, {190, 90}});
    auto foreign = polyline({{150, 5}, {190, 30}}, L"OTHER");
    // Elements 0 and 2 of `a` are separate chains; `foreign` belongs to the set "OTHER" and is
    // skipped; `b` gives one chain.
    select_in_order({{a, {0, 2}}, {foreign, {0}}, {b, {0}}});
    EXPECT_EQ(action->execute(c, 0), 1);
    const auto markers = all_of<oannotation_2d_length_marker>();
    ASSERT_EQ(markers.size(), 3u);
    // In the image's order: a's two chains, then b's.
    const struct
    {
        std::shared_ptr<annotation> parent;
        int element;
        const wchar_t* name;
    } expected[] = {{a, 0, L"m4"}, {a, 2, L"m5"}, {b, 0, L"m6"}};
    renderer::annotation_list made;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(markers[i]->get_parent_annotation(), expected[i].parent) << i;
        ASSERT_EQ(markers[i]->segments.size(), 1u) << i;
        EXPECT_EQ(markers[i]->segments.front()->element_index, expected[i].element) << i;
        EXPECT_EQ(markers[i]->parent_element, expected[i].element) << i;
        EXPECT_EQ(markers[i]->get_name(), expected[i].name) << i;
        made.push_back(markers[i]);
    }
    EXPECT_EQ(selected(), made);
    expect_finished(*action);
}

TEST_F(length_action_fixture, refused_or_foreign_selections_make_nothing_and_clear_the_selection)
{
    struct case_t
    {
        const char* what;
        bool refuse;
        const wchar_t* set_name;
    };
    const case_t cases[] = {{"the image refuses", true, L"2D"}, {"another support set", false, L"OTHER"}};
    for (const case_t& k : cases) {
        // The fake picture's `refuse` flag is set only for the first case and reset by the second.
        r->own_picture->refuse = k.refuse;
        auto a = polyline({{10, 10}, {60, 10}}, k.set_name);
        select_in_order({{a, {0}}});
        c->redraws.clear();
        ASSERT_EQ(action->is_available(c, 0), 1) << k.what;
        EXPECT_EQ(action->execute(c, 0), 1) << k.what;
        EXPECT_TRUE(all_of<oannotation_2d_length_marker>().empty()) << k.what;
        // A refused marker is no result: nothing is selected, the measured
        // line no longer either.
        EXPECT_TRUE(selected().empty()) << k.what;
        expect_finished(*action);
        // The measured line is removed so the next case starts from an empty picture.
        r->picture->remove_annotation(a);
    }
}

TEST_F(length_action_fixture, a_zero_length_piece_still_gets_its_marker_with_element_zero)
{
    // Both points coincide, so the only element has zero length.
    auto a = polyline({{40, 40}, {40, 40}});
    select_in_order({{a, {0}}});
    EXPECT_EQ(action->execute(c, 0), 1);
    const auto markers = all_of<oannotation_2d_length_marker>();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers.front()->parent_element, 0);
}

TEST(derived_action_steps, first_varying_element_skips_points)
{
    auto app = std::make_shared<container_test_app>();
    auto type = make_test_type(app);
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({0, 0, 0}, {0.1, 0, 0});
    a->add_line_element({0.1, 0, 0}, {0.2, 0, 0});
    // Each piece is a segment on `element` whose two ends are intersections linked to `a` at
    // parameters t0 and t1.
    const auto piece = [&](int element, double t0, double t1) {
        auto s = annotation_segment::create(a, element, 1);
        const double ts[2] = {t0, t1};
        for (int which = 0; which < 2; ++which) {
            auto end = annotation_intersection::create();
            end->kind = 2;
            end->first_link.set_link(ts[which], a, element);
            s->set_end(which, end);
        }
        return s;
    };
    // The first piece's ends share t = 0.3, so it is a point and is skipped; the second spans 0.2
    // to 0.7 and gives element 1.
    EXPECT_EQ(first_varying_element({piece(0, 0.3, 0.3), piece(1, 0.2, 0.7)}), 1);
    // A list holding only points, or an empty list, yields 0.
    EXPECT_EQ(first_varying_element({piece(1, 0.5, 0.5)}), 0);
    EXPECT_EQ(first_varying_element({}), 0);
}


// The measure runs the length action on itself as it is created: its
// marker follows the line as it is drawn.
TEST_F(length_action_fixture, a_new_measure_gets_its_length_marker)
{
    auto host = std::make_shared<tool_container>(app, r);
    // The length action is registered in the set and the set handed to the host, which makes it
    // available to the measure.
    set->register_annotation_action(action, 1);
    host->set = set;
    auto measure_type = create_annotation_2d_measure_type(app, L"2D_MEASURE", L"Measure", 1);
    // The driver plays a start, a drag and a release, as a user drawing the measure from (10, 10)
    // to (150, 70) would.
    kind_driver drive{r, host};
    auto a = drive.start(*measure_type, 10, 10);
    drive.move(a, 150, 70);
    drive.release(a, 150, 70);
    EXPECT_EQ(drive.kept(a), 1);
    const auto markers = all_of<oannotation_2d_length_marker>();
    ASSERT_EQ(markers.size(), 1u);
    const auto& m = markers.front();
    EXPECT_EQ(m->get_parent_annotation(), a);
    ASSERT_EQ(m->segments.size(), 1u);
    // The segments are refreshed from the finished line before their ends are read.
    m->update_segments(r, {});
    point3 first;
    point3 second;
    m->segments.front()->get_end_positions(first, second);
    const point3 start = at_pixel(10, 10);
    const point3 end = at_pixel(150, 70);
    EXPECT_NEAR(first.x, start.x, 1e-12);
    EXPECT_NEAR(first.y, start.y, 1e-12);
    EXPECT_NEAR(second.x, end.x, 1e-12);
    EXPECT_NEAR(second.y, end.y, 1e-12);
    EXPECT_EQ(action->active, 0);
    // Once the marker is made the action has finished, and the host holds no current action.
    EXPECT_EQ(host->current_action.lock(), nullptr);
}

} // namespace
} // namespace vemi::graphics::testing
