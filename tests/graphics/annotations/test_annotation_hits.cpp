/*
 * Tests how an annotation relates to its renderer. They cover window, image and pixel mappings;
 * hit codes for element ends and bodies; turning hit codes into selected segments; edit modes; the
 * cursor chosen by a hit; and drawing the selection. hit_fixture builds annotations whose elements
 * join given window pixels and adds them to the picture of renderer r. Renderer r sits in box 0 of
 * container c, and box 1 has no renderer. In these tests a hit code is ten times the element index
 * plus 0 for the body, 1 for the start, 2 for the end and 3 for both ends.
 */
#include "annotation_fakes.h"

#include "../containers/call_driver.h"

#include "core/managers/cursor_manager.h"
#include "graphics/annotation_segment.h"
#include "graphics/render_info.h"

#include <gtest/gtest.h>

namespace vemi::graphics::testing {
namespace {

struct hit_fixture : annotation_fixture
{

    // An annotation on the picture whose elements join the given window pixels pairwise.
    std::shared_ptr<annotation> add(const std::vector<std::pair<point2, point2>>& elements)
    {
        // Each call makes a fresh annotation of the fixture's type, so a test can add several and
        // remove them one by one.
        auto a = type->create_annotation(L"2D", L"a", nullptr);
        for (const auto& [p, q] : elements)
            a->add_line_element(at_pixel(p.x, p.y), at_pixel(q.x, q.y));
        r->picture->add_annotation(a, nullptr);
        return a;
    }
};

TEST_F(hit_fixture, window_image_and_pixel_mappings)
{
    auto a = add({});
    double x = 0;
    double y = 0;
    // Image (0.25, 0.1) lands at window (150, 39), and the reverse mapping below must give the
    // same point back within 1e-9.
    ASSERT_EQ(a->image_to_window(c, 0, {0.25, 0.1, 0}, x, y), 1);
    EXPECT_NEAR(x, 150, 1e-9);
    EXPECT_NEAR(y, 39, 1e-9);
    point3 back;
    ASSERT_EQ(a->window_to_image(c, 0, back, 150, 39), 1);
    EXPECT_NEAR(back.x, 0.25, 1e-9);
    EXPECT_NEAR(back.y, 0.1, 1e-9);
    // A failed mapping must leave its output point unchanged.
    point3 untouched{7, 7, 7};
    EXPECT_EQ(a->window_to_image(c, 1, untouched, 150, 40), 0); // no renderer in box 1
    EXPECT_EQ(untouched.x, 7);
    auto loose = type->create_annotation(L"2D", L"loose", nullptr);
    EXPECT_EQ(loose->image_to_window(c, 0, {0, 0, 0}, x, y), 0); // no holding image
    double px = 0;
    double py = 0;
    EXPECT_EQ(a->image_to_pixel(r, {0, 0, 0}, px, py), 0); // no frame data
}

TEST_F(hit_fixture, hit_codes_follow_the_element_rules)
{
    struct case_t
    {
        const char* what;
        std::vector<std::pair<point2, point2>> elements;
        point2 at;
        int expected;
    };
    // Elements are given in window pixels, and the tolerance is 10 × 10. For example, in "end
    // point of a later element beats an earlier body" the body of element 0 passes through (100,
    // 20), but element 1 starts at (103, 22), within tolerance, so the result is 1 × 10 + 1 = 11.
    const std::vector<case_t> cases = {
        {"short element, both ends inside", {{{100, 50}, {102, 52}}}, {101, 51}, 3},
        {"start inside", {{{100, 50}, {180, 50}}}, {101, 51}, 1},
        {"end inside", {{{20, 50}, {100, 50}}}, {101, 51}, 2},
        {"body only", {{{20, 50}, {180, 50}}}, {100, 52}, 0},
        {"end point of a later element beats an earlier body",
         {{{20, 20}, {180, 20}}, {{103, 22}, {103, 90}}},
         {100, 20},
         11},
        {"a later body does not replace an earlier one",
         {{{0, 90}, {10, 90}}, {{50, 20}, {150, 20}}, {{100, 0}, {100, 95}}},
         {100, 20},
         10},
        {"nothing", {{{20, 80}, {180, 80}}}, {100, 20}, -1},
    };
    for (const case_t& k : cases) {
        auto a = add(k.elements);
        std::shared_ptr<cursor> shape;
        EXPECT_EQ(a->hit_test(c, 0, k.at.x, k.at.y, 10, 10, nullptr, &shape), k.expected) << k.what;
        EXPECT_EQ(a->hit_test(c, 1, k.at.x, k.at.y, 10, 10, nullptr, nullptr), -1) << k.what;
        // After removal the annotation has no holding picture, so the same hit gives −1.
        r->picture->remove_annotation(a);
        EXPECT_EQ(a->hit_test(c, 0, k.at.x, k.at.y, 10, 10, nullptr, nullptr), -1) << k.what;
    }
}

TEST_F(hit_fixture, segment_hits_name_positions_in_the_segment_list)
{
    auto a = add({{{20, 20}, {180, 20}}, {{180, 20}, {180, 90}}});
    a->update_segments(r, {});
    std::vector<int> hits;
    // (178, 22) is near the end of element 0 (code 2) and the start of element 1 (code 11). The
    // return value is the first code, and `hits` lists both in element order.
    EXPECT_EQ(a->hit_test(c, 0, 178, 22, 10, 10, &hits, nullptr), 2); // the end of element 0 first
    EXPECT_EQ(hits, (std::vector<int>{2, 11}));
    hits.clear();
    EXPECT_EQ(a->hit_test(c, 0, 100, 21, 10, 10, &hits, nullptr), 0);
    EXPECT_EQ(hits, (std::vector<int>{0}));
}

TEST_F(hit_fixture, classify_hit_table)
{
    auto a = add({});
    struct case_t
    {
        int code, answer, point, body;
    };
    // Rows: code 20 is a body, codes 21 and 3 are points, and −1 answers 0 with both flags
    // cleared. The flags start at 9, so every row must overwrite them.
    for (const case_t k : {case_t{20, 1, 0, 1}, case_t{21, 1, 1, 0}, case_t{3, 1, 1, 0}, case_t{-1, 0, 0, 0}}) {
        int point = 9;
        int body = 9;
        EXPECT_EQ(a->classify_hit(r, k.code, &point, &body), k.answer) << k.code;
        EXPECT_EQ(point, k.point) << k.code;
        EXPECT_EQ(body, k.body) << k.code;
    }
}

TEST_F(hit_fixture, selecting_parts_and_wholes)
{
    auto a = add({{{20, 20}, {180, 20}}, {{180, 20}, {180, 90}}});
    a->update_segments(r, {});
    const std::vector<int> first{0};
    const std::vector<int> second{10};

    // Select with hits: the item and the named segment.
    EXPECT_EQ(a->select_parts(1, r, &first, 0), 1);
    EXPECT_EQ(a->accepts_renderer(r, nullptr), 1);
    EXPECT_EQ(a->has_selected_segment(r), 1);
    // select_parts returns 1 only when something changes.
    EXPECT_EQ(a->select_parts(1, r, &first, 0), 0); // nothing new
    EXPECT_EQ(a->select_parts(1, r, &second, 0), 1);
    std::vector<int> elements;
    a->get_selected_elements(r, elements);
    EXPECT_EQ(elements, (std::vector<int>{0, 1}));

    // Deselect one with hits: the annotation stays selected.
    EXPECT_EQ(a->select_parts(0, r, &first, 0), 1);
    EXPECT_EQ(a->select_parts(0, r, &second, 0), 1);
    EXPECT_EQ(a->is_selected(), 1);
    // Deselect with hits while no segment is selected: the whole goes.
    EXPECT_EQ(a->select_parts(0, r, &second, 0), 1);
    EXPECT_EQ(a->is_selected(), 0);
    EXPECT_EQ(a->select_parts(0, r, &second, 0), 0); // not selected

    // Clear all.
    a->select_parts(1, r, &first, 0);
    a->select_parts(1, r, &second, 0);
    EXPECT_EQ(a->select_parts(0, r, &first, 1), 1);
    EXPECT_EQ(a->has_selected_segment(r), 0);
    EXPECT_EQ(a->is_selected(), 1);

    // The whole annotation: its segments are deselected.
    a->select_parts(1, r, &first, 0);
    // The annotation is already selected, so the return is 0, but the selected segments are still
    // cleared.
    EXPECT_EQ(a->select(1, r), 0);
    EXPECT_EQ(a->has_selected_segment(r), 0);
    EXPECT_EQ(a->select(0, r), 1);
    EXPECT_EQ(a->select_segments(r), 1);
    EXPECT_EQ(a->deselect_segments(r), 1);
    EXPECT_EQ(a->deselect_segments(r), 0);

    // Out-of-range hit codes are ignored; unselectable segments stay off.
    annotation::segment_list named;
    // Codes 55 and −1 are dropped, and the size of 2 comes from the repeated code 0 being listed
    // twice.
    a->get_hit_segments(r, {0, 0, 55, -1}, named);
    EXPECT_EQ(named.size(), 2u);
    // Element 0's segment is made unselectable, so hit code 0 can no longer select it.
    a->get_segments(r).front()->selectable = 0;
    a->select_parts(1, r, &first, 0);
    EXPECT_EQ(a->has_selected_segment(r), 0);

    // Not selectable: never selected.
    auto b = add({{{20, 60}, {180, 60}}});
    b->set_selectable(0);
    EXPECT_EQ(b->select(1, r), 0);
    EXPECT_EQ(b->select_parts(1, r, &first, 0), 0);
    EXPECT_EQ(b->is_selected(), 0);
}

TEST_F(hit_fixture, edit_modes)
{
    auto a = add({});
    EXPECT_EQ(a->begin_creation(c, 0), 1);
    EXPECT_EQ(a->get_edit_mode(), 1);
    EXPECT_EQ(a->end_creation(c, 0), 1);
    EXPECT_EQ(a->get_edit_mode(), 0);
    // The last argument of begin_edit becomes the edit mode, and hit −1 is accepted, as the mode 3
    // call shows.
    EXPECT_EQ(a->begin_edit(c, 0, 11, 2), 1);
    EXPECT_EQ(a->get_edit_mode(), 2);
    EXPECT_EQ(a->end_edit(c, 0, 1), 1);
    EXPECT_EQ(a->begin_edit(c, 0, -1, 3), 1);
    EXPECT_EQ(a->get_edit_mode(), 3);
    a->end_edit(c, 0, 0);
    EXPECT_EQ(a->get_edit_mode(), 0);
}

TEST(annotation_cursor, point_over_an_end_and_move_over_a_body)
{
    struct cursor_app final : container_test_app
    {
        std::shared_ptr<cursor_manager> get_cursor_manager() const override { return cursors; }
        std::shared_ptr<cursor_manager> cursors;
    };
    auto app = std::make_shared<cursor_app>();
    auto type = make_test_type(app);
    auto r = std::make_shared<cell_renderer>(app);
    auto c = std::make_shared<cell_container>(app, r);
    auto a = type->create_annotation(L"2D", L"a", nullptr);
    a->add_line_element(at_pixel(20, 50), at_pixel(180, 50));
    r->picture->add_annotation(a, nullptr);
    std::shared_ptr<cursor> shape;
    // (20, 50) is element 0's start (code 1), (100, 50) its body (code 0), and (100, 90) misses.
    EXPECT_EQ(a->hit_test(c, 0, 20, 50, 10, 10, nullptr, &shape), 1);
    EXPECT_EQ(shape, nullptr); // no cursor manager
    app->cursors = std::make_shared<ocursor_manager>(app);
    EXPECT_EQ(a->hit_test(c, 0, 20, 50, 10, 10, nullptr, &shape), 1);
    EXPECT_EQ(shape, nullptr); // unknown ids give none
    // Only after POINT and MOVE are created and registered does an end hit give POINT and a body
    // hit give MOVE.
    auto point = app->cursors->create_cursor(L"POINT", nullptr, 0);
    auto move = app->cursors->create_cursor(L"MOVE", nullptr, 0);
    app->cursors->set(point, 1);
    app->cursors->set(move, 1);
    EXPECT_EQ(a->hit_test(c, 0, 20, 50, 10, 10, nullptr, &shape), 1);
    EXPECT_EQ(shape, point);
    EXPECT_EQ(a->hit_test(c, 0, 100, 50, 10, 10, nullptr, &shape), 0);
    EXPECT_EQ(shape, move);
    EXPECT_EQ(a->hit_test(c, 0, 100, 90, 10, 10, nullptr, &shape), -1);
    EXPECT_EQ(shape, nullptr); // emptied first
}

TEST_F(hit_fixture, the_selection_is_drawn_over_the_selected_segments_with_handles)
{
    auto a = add({{{20, 20}, {180, 20}}, {{180, 20}, {180, 90}}});
    a->update_segments(r, {});
    auto d = std::make_shared<call_driver>();
    render_info info(r);
    a->render_selection(d, info, r);
    EXPECT_TRUE(d->calls.empty()); // not selected
    const std::vector<int> second{10};
    a->select_parts(1, r, &second, 0);
    // Display scale 2 doubles the set line width, 3 to 6, for the selection drawing.
    r->display_scale = 2.0;
    a->use_default_line_width = 0;
    a->line_width = 3;
    a->render_selection(d, info, r);
    ASSERT_EQ(d->of("line").size(), 1u); // the selected segment only
    const auto line = d->of("line").front().values;
    // The selected segment is the vertical element at window x 180, so it is drawn at scene x 80.
    EXPECT_NEAR(line[0], 80, 1e-9); // scene x = 200 x (image x) = window x - 100
    EXPECT_NEAR(line[2], 80, 1e-9);
    EXPECT_EQ(d->of("line_width").front().values.front(), 6.0);
    EXPECT_EQ(d->of("point_size").front().values.front(), 12.0);
    // Handles are drawn at all four element ends, even though only one segment is selected.
    EXPECT_EQ(d->of("point").size(), 4u); // both ends of both elements
}

} // namespace
} // namespace vemi::graphics::testing
