/*
 * Exercises the two-point annotation kinds (line, measure and arrow) through fake app, renderer
 * and tool-container objects, with `kind_driver` feeding them pointer presses, moves and releases
 * at window pixels. The tests check what each factory builds and what its clone copies. They check
 * creation by press, drag and release, point and body edits with and without cancelling, and the
 * measure's length action at creation. They also check the arrow head's window geometry and
 * write/read round trips of the record. Most loops remove their annotation from `r->picture` at
 * the end of each case, so the next case sees only its own annotation.
 */
#include "annotation_tool_fakes.h"

#include "core/values/blob.h"

#include "../recording_driver.h"

#include "graphics/annotation_action.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotations/oannotation_2d_arrow.h"
#include "graphics/annotations/oannotation_2d_line.h"
#include "graphics/annotations/oannotation_2d_measure.h"
#include "graphics/annotations/oannotation_2d_polyline.h"
#include "graphics/containers/ocontainer_support_set.h"
#include "graphics/render_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <typeinfo>

namespace vemi::graphics::testing {
namespace {

// Members initialise in declaration order, so `app` exists before the renderer and container that
// take it, and `drive` receives `r` and `c` already built; gtest makes a fresh fixture for every
// test.
struct line_fixture : ::testing::Test
{
    std::shared_ptr<container_test_app> app = std::make_shared<container_test_app>();
    std::shared_ptr<cell_renderer> r = std::make_shared<cell_renderer>(app);
    std::shared_ptr<tool_container> c = std::make_shared<tool_container>(app, r);
    kind_driver drive{r, c};
    std::shared_ptr<annotation_type> line = create_annotation_2d_line_type(app, L"2D_LINE", L"Line", 1);
    std::shared_ptr<annotation_type> measure = create_annotation_2d_measure_type(app, L"2D_MEASURE", L"Measure", 1);
    std::shared_ptr<annotation_type> arrow = create_annotation_2d_arrow_type(app, L"2D_ARROW", L"Arrow", 1);
};

// Only x and y are compared, each to within 1e-12; z is never checked.
void expect_point(const point3& p, const point3& expected)
{
    EXPECT_NEAR(p.x, expected.x, 1e-12);
    EXPECT_NEAR(p.y, expected.y, 1e-12);
}

TEST_F(line_fixture, types_make_their_kinds)
{
    struct case_t
    {
        std::shared_ptr<annotation_type> type;
        std::wstring id;
        int measurable;
    };
    // The arrow is the one kind expected to report itself as not measurable.
    const case_t cases[] = {{line, L"2D_LINE", 1}, {measure, L"2D_MEASURE", 1}, {arrow, L"2D_ARROW", 0}};
    for (const case_t& k : cases) {
        // Starting `status` at -1 lets the later check show that `create_annotation` actually
        // wrote 0 into it.
        int status = -1;
        auto a = k.type->create_annotation(L"2D", L"m3", &status);
        ASSERT_TRUE(a);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(k.type->get_id(), k.id);
        EXPECT_EQ(k.type->get_version(), L"1.0.0");
        EXPECT_EQ(k.type->get_category(), 1);
        EXPECT_EQ(a->get_type(), k.type);
        EXPECT_EQ(a->get_line_element_count(), 1);
        EXPECT_EQ(a->is_measurable(), k.measurable);
        // Moving the end away from its default before cloning shows that the clone copies the
        // element's points rather than starting fresh.
        a->get_line_element(0)->end = {0.25, 0.125, 0};
        // `dynamic_pointer_cast` gives null if the clone is not an `annotation`, which the assert
        // then catches before anything dereferences it.
        auto copy = std::dynamic_pointer_cast<annotation>(a->clone());
        ASSERT_TRUE(copy);
        // `typeid` on the dereferenced objects compares dynamic types, so a clone built as a
        // plainer base type would fail here.
        EXPECT_EQ(typeid(*copy), typeid(*a));
        EXPECT_EQ(copy->get_name(), L"m3");
        EXPECT_EQ(copy->get_support_set_name(), L"2D");
        EXPECT_EQ(copy->get_line_element_count(), 1);
        expect_point(copy->get_line_element(0)->end, {0.25, 0.125, 0});
    }
}

// Press, drag and release: the line keeps its two points when longer than
// 3.0 window pixels and goes when not.
TEST_F(line_fixture, creation_drops_lines_of_three_pixels_or_less)
{
    struct case_t
    {
        std::shared_ptr<annotation_type> type;
        double length;
        int kept;
    };
    // The lengths straddle the threshold for every kind: 3.0 is dropped and 3.01 is kept.
    const case_t cases[] = {{line, 0.0, 0},  {line, 3.0, 0},  {line, 3.01, 1},   {line, 40, 1},
                            {arrow, 3.0, 0}, {arrow, 3.01, 1}, {measure, 3.0, 0}, {measure, 3.01, 1}};
    for (const case_t& k : cases) {
        c->tool->cancels.clear();
        // Edit mode 1 marks a creation in progress; it must drop to 0 once the release finishes
        // it.
        auto a = drive.start(*k.type, 60, 30);
        EXPECT_EQ(a->get_edit_mode(), 1);
        // The pointer is moved to the midpoint before release; for example, length 40 moves to x
        // 80 and releases at x 100.
        drive.move(a, 60 + k.length / 2, 30);
        drive.release(a, 60 + k.length, 30);
        // The tool records exactly one finish with code 0, whether the line was kept or dropped.
        EXPECT_EQ(c->tool->cancels, std::vector<int>{0}) << k.length;
        EXPECT_EQ(drive.kept(a), k.kept) << k.length;
        EXPECT_EQ(a->get_edit_mode(), 0);
        if (k.kept) {
            const auto* e = a->get_line_element(0);
            expect_point(e->start, at_pixel(60, 30));
            expect_point(e->end, at_pixel(60 + k.length, 30));
        }
    }
}

// While creating, the start stays where the press was and the end follows each move, with one
// redraw of code 0 per move.
TEST_F(line_fixture, the_end_follows_the_pointer_while_creating)
{
    auto a = drive.start(*line, 20, 20);
    drive.move(a, 70, 60);
    expect_point(a->get_line_element(0)->end, at_pixel(70, 60));
    expect_point(a->get_line_element(0)->start, at_pixel(20, 20));
    EXPECT_EQ(c->redraws, std::vector<int>{0});
}

// Hit codes 1 and 2 drag one point (mode 2); mode 3 moves the whole line;
// a cancelled edit puts both points back exactly.
TEST_F(line_fixture, edits_drag_the_grabbed_point_or_move_the_line)
{
    struct case_t
    {
        int hit_code;
        int mode;
        point3 start;
        point3 end;
    };
    // Worked cases for a line from (20,20) to (80,20). Hit 2 grabs the end at (80,20), drags it to
    // (90,45) and the start stays. Hit 1 grabs the start and drags it to (35,30). Mode 3 presses
    // at (80,20) and ends at (95,30), an offset of (15,10) added to both points.
    const case_t cases[] = {
        {2, 2, at_pixel(20, 20), at_pixel(90, 45)},
        {1, 2, at_pixel(35, 30), at_pixel(80, 20)},
        {-1, 3, at_pixel(35, 30), at_pixel(95, 30)},
    };
    for (const case_t& k : cases) {
        // Each case runs twice: once finished by a release and once cancelled mid-drag.
        for (const int cancel : {0, 1}) {
            auto a = drive.start(*line, 20, 20);
            drive.release(a, 80, 20);
            const auto* e = a->get_line_element(0);
            const point3 start = e->start;
            const point3 end = e->end;
            c->tool->cancels.clear();
            // The press lands on the grabbed point: the start pixel for hit code 1, otherwise the
            // end pixel.
            drive.edit(a, k.hit_code, k.mode, k.hit_code == 1 ? 20 : 80, 20);
            if (k.mode == 3) {
                drive.move(a, 90, 25);
                drive.move(a, 95, 30);
            } else {
                drive.move(a, k.hit_code == 1 ? 35 : 90, k.hit_code == 1 ? 30 : 45);
            }
            if (cancel) {
                // A last argument of 1 cancels the drag; exact equality is used because a cancel
                // must restore the stored coordinates bit for bit.
                c->tool->end_drag(c, 0, 1);
                EXPECT_EQ(e->start.x, start.x);
                EXPECT_EQ(e->start.y, start.y);
                EXPECT_EQ(e->end.x, end.x);
                EXPECT_EQ(e->end.y, end.y);
            } else {
                // The release at (0,0) does not move anything: the expected points are those of
                // the last move.
                drive.release(a, 0, 0);
                if (k.mode == 2) {
                    EXPECT_EQ(c->tool->cancels, std::vector<int>{0});
                } else {
                    EXPECT_TRUE(c->tool->cancels.empty()); // the tool ends a move itself
                    c->tool->end_drag(c, 0, 0);
                }
                expect_point(e->start, k.start);
                expect_point(e->end, k.end);
            }
            // Removing the line keeps it from lingering on the picture during the next iteration.
            r->picture->remove_annotation(a);
        }
    }
}

// Without a current tool the release still places the end.
TEST_F(line_fixture, without_a_tool_nothing_finishes)
{
    // With no current tool, creation never finishes: the edit mode stays 1 after the release, yet
    // the end is still placed.
    c->tool = nullptr;
    auto a = create_annotation_2d_line_type(app, L"2D_LINE", L"Line", 1)->create_annotation(L"2D", L"m1", nullptr);
    r->picture->add_annotation(a, nullptr);
    a->begin_creation(c, 0);
    a->on_left_button_down(c, 0, 10, 10, 0, 0);
    a->on_left_button_up(c, 0, 50, 10, 0, 0);
    EXPECT_EQ(a->get_edit_mode(), 1);
    expect_point(a->get_line_element(0)->end, at_pixel(50, 10));
}

// The measure runs "2D_LENGTH" on itself at its creation press, selected
// alone; without the action it is a plain line.
class recording_action final : public annotation_action
{
public:
    using annotation_action::annotation_action;
    // Records the annotations that the cell's shown renderer collects with argument 1 at the
    // moment availability is asked, then answers with the configurable `available` flag.
    int is_available(const container_ptr& c, int cell) override
    {
        std::shared_ptr<renderer> shown;
        c->get_view_renderer(shown, cell);
        graphics::renderer::annotation_list selected;
        shown->collect_annotations(selected, 1);
        selection_seen = selected;
        return available;
    }
    // Counts calls and reports success.
    int execute(const container_ptr&, int) override
    {
        ++executed;
        return 1;
    }
    int available = 1;
    int executed = 0;
    graphics::renderer::annotation_list selection_seen;
};

TEST_F(line_fixture, the_measure_runs_the_length_action_on_itself)
{
    // A second line is already selected, so the test can show the new measure ends up selected
    // alone.
    auto other = line->create_annotation(L"2D", L"m9", nullptr);
    r->picture->add_annotation(other, nullptr);
    other->select(1, r);
    struct case_t
    {
        int registered;
        int available;
        int executed;
    };
    // Registered and available runs the action once; registered but unavailable runs it zero
    // times; not registered never selects the measure.
    for (const case_t k : {case_t{1, 1, 1}, case_t{1, 0, 0}, case_t{0, 1, 0}}) {
        // A fresh support set for each case keeps earlier registrations from carrying over.
        auto set = ocontainer_support_set::create(app, L"2D", 0);
        auto length = std::make_shared<recording_action>(app, 1, L"2D_LENGTH", L"Length", 0);
        length->available = k.available;
        if (k.registered)
            set->register_annotation_action(length, 1);
        c->set = set;
        auto a = drive.start(*measure, 10, 10);
        EXPECT_EQ(length->executed, k.executed);
        if (k.registered) {
            // The action saw only the new measure, even though `other` had been selected before.
            EXPECT_EQ(length->selection_seen, graphics::renderer::annotation_list{a});
            EXPECT_TRUE(a->is_selected_by(r));
        } else {
            EXPECT_FALSE(a->is_selected_by(r));
        }
        drive.release(a, 60, 10);
        // The 50-pixel drag is well over 3 pixels, so the measure is kept in every case.
        EXPECT_EQ(drive.kept(a), 1);
    }
}

// The head: two triangles from the tip, sides 25 window pixels times the
// display scale, 12 degrees off the shaft, in the selection colour when
// selected.
TEST_F(line_fixture, arrow_heads_keep_their_window_size)
{
    struct case_t
    {
        double display_scale;
        double zoom;
        int selected;
        double side;
    };
    // The side grows with `display_scale` (25 × 1.5 = 37.5) but not with the zoom set through
    // `ortho_width`, so the head keeps its window size at every zoom.
    const case_t cases[] = {{1.0, 200, 0, 25}, {1.5, 200, 0, 37.5}, {1.0, 50, 1, 25}, {1.0, 800, 0, 25}};
    for (const case_t& k : cases) {
        r->display_scale = k.display_scale;
        r->cam->ortho_width = k.zoom;
        r->cam->update_matrix();
        // The head's tip sits at the press point (100,49), and the shaft runs along +x to
        // (140,49).
        auto a = drive.start(*arrow, 100, 49);
        drive.release(a, 140, 49);
        if (k.selected)
            a->select(1, r);
        auto d = std::make_shared<recording_driver>();
        // The driver's viewport matches the `viewport` array given to `project_point`, so
        // projected points are in the same window pixels.
        d->set_viewport(0, 0, 200, 100);
        render_info info(r);
        r->cam->get_inverse_world_matrix(info.view, nullptr);
        info.projection = r->cam->get_projection_matrix(0.5);
        info.model_view = info.view;
        a->render(d, info);
        ASSERT_EQ(d->triangles.size(), 2u);
        const double viewport[4] = {0, 0, 200, 100};
        auto window = [&](double x, double y) {
            point3 out;
            EXPECT_TRUE(project_point({x, y, 0}, info.model_view, info.projection, viewport, out));
            return out;
        };
        std::uint32_t line_colour = 0;
        a->get_line_colour(line_colour);
        const std::uint32_t expected = k.selected ? annotation_selection_colour : line_colour;
        for (const auto& t : d->triangles) {
            const point3 tip = window(t.points[0], t.points[1]);
            EXPECT_NEAR(tip.x, 100, 1e-9);
            EXPECT_NEAR(tip.y, 49, 1e-9);
            // The four colour bytes are packed low byte first to compare with the `uint32` from
            // `get_line_colour`; byte 3 is widened before the 24-bit shift.
            const std::uint32_t drawn = t.color[0] | t.color[1] << 8 | t.color[2] << 16 | std::uint32_t(t.color[3]) << 24;
            EXPECT_EQ(drawn, expected);
        }
        // First triangle: tip, left corner, base centre; second: tip, base centre, right corner.
        const point3 left = window(d->triangles[0].points[2], d->triangles[0].points[3]);
        const point3 base = window(d->triangles[0].points[4], d->triangles[0].points[5]);
        const point3 right = window(d->triangles[1].points[4], d->triangles[1].points[5]);
        // For side 25, the base centre lies 25·cos 12° ≈ 24.45 px along the shaft and each corner
        // 25·sin 12° ≈ 5.20 px off it; for side 37.5 these become ≈ 36.68 and ≈ 7.80.
        EXPECT_NEAR(std::hypot(left.x - 100, left.y - 49), k.side, 1e-9) << k.zoom;
        EXPECT_NEAR(std::hypot(right.x - 100, right.y - 49), k.side, 1e-9);
        EXPECT_NEAR(base.x - 100, k.side * std::cos(12 * std::numbers::pi / 180), 1e-9);
        EXPECT_NEAR(base.y, 49, 1e-9);
        EXPECT_NEAR(std::fabs(left.y - 49), k.side * std::sin(12 * std::numbers::pi / 180), 1e-9);
        r->picture->remove_annotation(a);
    }
}

TEST_F(line_fixture, an_arrow_without_length_draws_a_head_of_no_extent)
{
    // The start and end coincide, so there is no shaft direction to build the head from.
    auto a = arrow->create_annotation(L"2D", L"m1", nullptr);
    r->picture->add_annotation(a, nullptr);
    a->get_line_element(0)->start = {0.1, 0.1, 0};
    a->get_line_element(0)->end = {0.1, 0.1, 0};
    auto d = std::make_shared<recording_driver>();
    d->set_viewport(0, 0, 200, 100);
    render_info info(r);
    // `model_view` is set directly to the camera's inverse world matrix, unlike the previous test,
    // which copied `view`.
    r->cam->get_inverse_world_matrix(info.model_view, nullptr);
    info.projection = r->cam->get_projection_matrix(0.5);
    a->render(d, info);
    ASSERT_EQ(d->triangles.size(), 2u);
    // Every vertex of both triangles must coincide with the first one, the tip.
    for (const auto& t : d->triangles)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(std::hypot(t.points[2 * i] - t.points[0], t.points[2 * i + 1] - t.points[1]), 0, 1e-12);
    // Not under an image: nothing of its own is drawn.
    r->picture->remove_annotation(a);
    // Once the arrow is off the picture, rendering it into a fresh driver records no triangles.
    auto lone = std::make_shared<recording_driver>();
    a->render(lone, info);
    EXPECT_TRUE(lone->triangles.empty());
}

// The kinds keep the base record: written and read back in both byte
// orders they are equal, the polyline with all its segments.
TEST_F(line_fixture, records_round_trip)
{
    auto polyline = create_annotation_2d_polyline_type(app, L"2D_POLYLINE", L"Polyline", 1);
    for (const auto& type : {line, measure, arrow, polyline}) {
        for (const int swap : {0, 1}) {
            auto a = type->create_annotation(L"2D", L"m4", nullptr);
            // Clearing first replaces the factory's default element with known points, so the
            // comparison does not depend on defaults.
            a->clear_line_elements();
            a->add_line_element({-0.25, 0.125, 0}, {0.375, -0.0625, 0});
            if (type == polyline)
                a->add_line_element({0.375, -0.0625, 0}, {0.1, 0.3, 0});
            // The `swap` flag picks the byte order of the blob, so both orders are written and
            // read.
            auto b = core::blob::create(swap);
            ASSERT_EQ(a->write(*b, -1, nullptr), 1);
            // Reading into an annotation made under a different name means `equals` can only pass
            // on what `read` restores.
            auto back = type->create_annotation(L"2D", L"other", nullptr);
            // Rewinding to offset 0 makes the read start at the first byte written.
            b->seek_read(0);
            ASSERT_EQ(back->read(*b, -1, nullptr), 1) << swap;
            EXPECT_EQ(back->get_line_element_count(), a->get_line_element_count());
            EXPECT_EQ(back->equals(a), 1) << swap;
        }
    }
}

} // namespace
} // namespace vemi::graphics::testing
