/*
 * Tests the polyline kind by running scripts of input steps through `run_steps` from
 * `shape_fixture`, then reading back the chain's window vertices. Per the case labels, "p", "m",
 * "u" and "d" are press, move, release and double click at a pixel, and "k" sends a key code (13
 * Enter, 8 Backspace). The tests cover how creation finishes or is abandoned, which elements count
 * as neighbours, point and body edits that keep shared joints equal, and a dropped short segment
 * in mid-chain.
 */
#include "shape_fixture.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/oannotation_2d_polyline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi::graphics::testing {
namespace {

struct polyline_fixture : shape_fixture
{
    std::shared_ptr<annotation_type> type =
        create_annotation_2d_polyline_type(app, L"2D_POLYLINE", L"Polyline", 1);

    // Runs a script of steps (see run_steps).
    std::shared_ptr<annotation> run(const std::vector<std::string>& steps) { return run_steps(*type, steps); }

    // The window points of the chain: every start, then the last end.
    std::vector<std::array<double, 2>> vertices(const std::shared_ptr<annotation>& a)
    {
        // One start per element plus the last element's end gives n+1 vertices for n elements; an
        // empty chain gives an empty list.
        std::vector<point3> points = starts(a);
        if (a->get_line_element_count() > 0)
            points.push_back(a->get_line_element(a->get_line_element_count() - 1)->end);
        return windows(a, points);
    }
};

using vertex_list = std::vector<std::array<double, 2>>;

TEST_F(polyline_fixture, creation_protocol)
{
    struct case_t
    {
        const char* what;
        std::vector<std::string> steps;
        int kept;
        std::vector<int> finishes;
        vertex_list points;
    };
    // Enter and double click finish with code 0, while Backspace or Enter with only the first
    // segment drops the polyline and records code 1. Backspace after three points removes (80,50),
    // and the rubber-band end stays at the pointer (90,70).
    const case_t cases[] = {
        {"click without moving", {"p 10 10", "u 10 10"}, 0, {0}, {}},
        {"first segment of 3.0 px", {"p 60 30", "m 63 30", "u 63 30"}, 0, {0}, {}},
        {"first segment of 3.01 px goes on", {"p 60 30", "m 63.01 30", "u 63.01 30"}, 1, {}, {{60, 30}, {63.01, 30}}},
        {"Enter after two clicks",
         {"p 10 10", "m 40 10", "u 40 10", "m 60 20", "p 60 20", "u 60 20", "m 80 50", "p 80 50", "u 80 50",
          "m 90 70", "k 13"},
         1,
         {0},
         {{10, 10}, {60, 20}, {80, 50}}},
        {"double click",
         {"p 10 10", "m 40 10", "u 40 10", "p 60 20", "u 60 20", "m 80 50", "p 80 50", "u 80 50", "d 80 50"},
         1,
         {0},
         {{10, 10}, {60, 20}, {80, 50}}},
        {"Backspace takes back the last point",
         {"p 10 10", "m 40 10", "u 40 10", "p 60 20", "u 60 20", "p 80 50", "u 80 50", "m 90 70", "k 8"},
         1,
         {},
         {{10, 10}, {60, 20}, {90, 70}}},
        {"Backspace with the first segment only", {"p 10 10", "m 40 10", "u 40 10", "k 8"}, 0, {1}, {}},
        {"Enter with the first segment only", {"p 10 10", "m 40 10", "u 40 10", "k 13"}, 0, {1}, {}},
        {"other keys do nothing", {"p 10 10", "m 40 10", "u 40 10", "k 65"}, 1, {}, {{10, 10}, {40, 10}}},
    };
    for (const case_t& k : cases) {
        c->tool->cancels.clear();
        auto a = run(k.steps);
        EXPECT_EQ(drive.kept(a), k.kept) << k.what;
        EXPECT_EQ(c->tool->cancels, k.finishes) << k.what;
        if (k.kept) {
            EXPECT_EQ(vertices(a), k.points) << k.what;
        }
        r->picture->remove_annotation(a);
        // Clearing `creating` lets the next script start a fresh creation instead of extending
        // this one.
        c->tool->creating = nullptr;
    }
}

TEST_F(polyline_fixture, elements_join_their_neighbours_only)
{
    // One dragged segment and four further presses, then Enter, give four elements.
    auto a = run({"p 10 10", "m 40 10", "u 40 10", "p 60 20", "p 80 50", "p 90 90", "p 95 40", "k 13"});
    ASSERT_EQ(a->get_line_element_count(), 4);
    struct case_t
    {
        int i, j, order;
    };
    // `element_order` gives 1 when i directly precedes j, -1 when it directly follows, and 0 for
    // non-neighbours or the same element.
    for (const case_t k : {case_t{2, 3, 1}, case_t{3, 2, -1}, case_t{0, 2, 0}, case_t{0, 3, 0}, case_t{3, 0, 0},
                           case_t{1, 1, 0}})
        EXPECT_EQ(a->element_order(k.i, k.j), k.order) << k.i << " " << k.j;
}

// Dragging a shared point moves both copies; outer points move alone; a
// body move shifts everything; Escape restores every point.
TEST_F(polyline_fixture, edits_move_shared_points_together)
{
    struct case_t
    {
        int hit_code;
        int mode;
        double press_x, press_y;
        vertex_list after;
    };
    // Chain (10,10)-(60,20)-(80,50)-(90,90), dragged by (5,5). Hit codes 12 and 21 both grab the
    // joint at (80,50). Code 1 moves the first start and 22 the last end. Mode 3 shifts every
    // vertex by (5,5).
    const case_t cases[] = {
        {12, 2, 80, 50, {{10, 10}, {60, 20}, {85, 55}, {90, 90}}},
        {21, 2, 80, 50, {{10, 10}, {60, 20}, {85, 55}, {90, 90}}},
        {1, 2, 10, 10, {{15, 15}, {60, 20}, {80, 50}, {90, 90}}},
        {22, 2, 90, 90, {{10, 10}, {60, 20}, {80, 50}, {95, 95}}},
        {-1, 3, 30, 30, {{15, 15}, {65, 25}, {85, 55}, {95, 95}}},
    };
    for (const case_t& k : cases) {
        for (const int cancel : {0, 1}) {
            auto a = run({"p 10 10", "m 40 10", "u 40 10", "p 60 20", "p 80 50", "p 90 90", "k 13"});
            const vertex_list before = vertices(a);
            c->tool->cancels.clear();
            drive.edit(a, k.hit_code, k.mode, k.press_x, k.press_y);
            // Two moves make a total offset of (5,5) from the press.
            drive.move(a, k.press_x + 2, k.press_y + 2);
            drive.move(a, k.press_x + 5, k.press_y + 5);
            if (cancel) {
                c->tool->end_drag(c, 0, 1);
                EXPECT_EQ(vertices(a), before) << k.hit_code;
                // The chain's joints are equal again.
                for (int i = 0; i + 1 < a->get_line_element_count(); ++i) {
                    EXPECT_EQ(a->get_line_element(i)->end.x, a->get_line_element(i + 1)->start.x);
                    EXPECT_EQ(a->get_line_element(i)->end.y, a->get_line_element(i + 1)->start.y);
                }
            } else {
                drive.release(a, k.press_x + 5, k.press_y + 5);
                EXPECT_EQ(vertices(a), k.after) << k.hit_code;
                // A point drag records one finish with code 0 on release; a body move records none
                // until `end_drag`.
                EXPECT_EQ(c->tool->cancels, k.mode == 2 ? std::vector<int>{0} : std::vector<int>{}) << k.hit_code;
                c->tool->end_drag(c, 0, 0);
            }
            r->picture->remove_annotation(a);
        }
    }
}

TEST_F(polyline_fixture, a_short_segment_in_the_middle_leaves_a_gap)
{
    // The press at (61,21) is about 1.41 px from (60,20), under the 3 px limit, so that segment is
    // dropped. Element 0 still ends at 60 while element 1 starts at 61.
    auto a = run({"p 10 10", "m 40 10", "u 40 10", "p 60 20", "p 61 21", "p 90 90", "k 13"});
    EXPECT_EQ(drive.kept(a), 1);
    ASSERT_EQ(a->get_line_element_count(), 2);
    EXPECT_EQ(drive.window_of(a, a->get_line_element(0)->end)[0], drive.window_of(a, at_pixel(60, 20))[0]);
    EXPECT_NEAR(drive.window_of(a, a->get_line_element(1)->start)[0], 61, 1e-9);
}

} // namespace
} // namespace vemi::graphics::testing
