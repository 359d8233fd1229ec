// The annotation tool of the image containers over a kind of the annotation
// base: creation through the events it forwards, selection by press and
// rubber band, moves of selected siblings, handle edits, Escape, double
// clicks, and what it answers the container.

#include "tool_test_support.h"

#include "../../../graphics/recording_driver.h"

#include "../host_fixture.h"

#include "graphics/annotation.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_type.h"
#include "graphics/annotations/oannotation_2d_line.h"
#include "graphics/annotations/oannotation_2d_polyline.h"
#include "graphics/annotations/oannotation_2d_text.h"
#include "graphics/annotations/windows/oannotation_2d_text_wnd.h"
#include "graphics/render_info.h"
#include "graphics/camera.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "viewer/container/tools/ocontainer_tool_create_annotation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vemi::viewer::testing {
namespace {

using graphics::point3;

// One picture under an orthographic camera, as the 2D renderers show it:
// in the 200 x 100 box the image point (x, y) lies on the box pixel
// (100 + 200 x, 49 - 100 y).
class picture_renderer final : public graphics::renderer
{
public:
    // With the orthographic width equal to the box's 200 pixels and the picture scaled 200 x 100,
    // the picture's local range -0.5 to 0.5 spans the whole box in both directions. image_point
    // below relies on exactly this layout, so changing either number moves every hit in the tests.
    picture_renderer() : graphics::renderer(nullptr)
    {
        cam->orthographic = 1;
        cam->ortho_width = 200;
        cam->translation = {0, 0, 10};
        cam->update_matrix();
        picture->scale = {200, 100, 1};
        picture->update_matrix();
    }
    // The renderer offers only this one picture, so every annotation the tests add or create lives
    // on it and is looked up there.
    image_list get_images() override { return {picture}; }
    std::shared_ptr<graphics::image> get_current_image() override { return picture; }
    std::shared_ptr<graphics::camera> get_camera() override { return cam; }
    // Only counted: the test of a creation without length checks that at least one refresh
    // happened when the tool dropped the annotation.
    void refresh_annotations() override { ++refreshes; }

    std::shared_ptr<graphics::camera> cam = graphics::camera::create(L"camera");
    std::shared_ptr<graphics::image> picture = graphics::image::create(L"picture");
    int refreshes = 0;
};

// Inverse of the mapping in the class comment, giving picture-local coordinates for a box pixel.
// For example, box pixel (50, 20) gives x = (50 - 100) / 200 = -0.25 and y = (49 - 20) / 100 =
// 0.29, with z always 0.
point3 image_point(double x, double y) { return {(x - 100) / 200, (49 - y) / 100, 0}; }

// A line of the annotation base that builds itself from the events it
// receives: the press sets both ends, moves drag the end, the release ends
// the creation through the container's active tool.  Edits and moves are
// recorded.
class drawn_line final : public graphics::annotation
{
public:
    using graphics::annotation::annotation;

    // Only raises the flag; the press handler reads it and, while it is set, builds the line from
    // the pointer.
    int begin_creation(const container_ptr&, int) override
    {
        creating = 1;
        return 1;
    }
    // Returns 1 only when the first element has length. A release at the press point leaves start
    // equal to end and returns 0, and so does a missing element. The test of a creation without
    // length relies on that 0 to see the annotation removed.
    int end_creation(const container_ptr&, int) override
    {
        creating = 0;
        const auto* e = get_line_element(0);
        return e && (e->start.x != e->end.x || e->start.y != e->end.y) ? 1 : 0;
    }
    // Records each request as (code, mode) so tests can compare the exact pair, such as {-1, 3}
    // for a body move. The return value comes from accepts_edit, so a test can make the annotation
    // refuse.
    int begin_edit(const container_ptr&, int, int code, int mode) override
    {
        edits.push_back({code, mode});
        return accepts_edit;
    }
    // Records the cancel flag of each end: 0 after a normal release or end_drag, 1 after Escape in
    // the move-of-three test.
    int end_edit(const container_ptr&, int, int cancel) override
    {
        ends.push_back(cancel);
        return 1;
    }
    // Every press is recorded. During a creation the old elements are dropped and a zero-length
    // line is placed at the press, so a later move only has to replace its end.
    int on_left_button_down(const target_ptr&, int, double x, double y, int, int) override
    {
        presses.push_back({x, y});
        if (creating) {
            clear_line_elements();
            add_line_element(image_point(x, y), image_point(x, y));
        }
        return 1;
    }
    // During a creation, the start of the existing element is kept and the end is set to the
    // pointer. Without a first element, for example before any press, the move is only recorded.
    int on_mouse_move(const target_ptr&, int, double x, double y, int, int) override
    {
        moves.push_back({x, y});
        if (creating && get_line_element(0)) {
            const point3 start = get_line_element(0)->start;
            clear_line_elements();
            add_line_element(start, image_point(x, y));
        }
        return 1;
    }
    // During a creation, the release finishes it through the container's active tool, as the real
    // kinds do. If the target is not an ocontainer_wnd, or has no active tool, nothing ends and
    // the tool stays active.
    int on_left_button_up(const target_ptr& c, int box, double, double, int, int) override
    {
        if (creating)
            if (auto* own = dynamic_cast<ocontainer_wnd*>(c.get()))
                if (const auto tool = own->get_active_tool())
                    tool->end_drag(c, box, 0);
        return 1;
    }
    int on_left_double_click(const target_ptr&, int, double, double, int, int) override
    {
        ++double_clicks;
        return 1;
    }
    // Says yes only to press value 3, which the tests use for double clicks, and only when
    // takes_double_click is set. Every other press value is refused with 0.
    int accepts_press(const target_ptr&, int, int value) override { return value == 3 ? takes_double_click : 0; }

    int creating = 0;
    int accepts_edit = 1;
    int takes_double_click = 0;
    int double_clicks = 0;
    // One (code, mode) pair per begin_edit call, in call order.
    std::vector<std::pair<int, int>> edits;
    // One cancel flag per end_edit call, in call order.
    std::vector<int> ends;
    std::vector<std::pair<double, double>> presses;
    std::vector<std::pair<double, double>> moves;
};

class line_type final : public graphics::annotation_type
{
public:
    explicit line_type(std::shared_ptr<application> app)
        : graphics::annotation_type(std::move(app), 1, L"TEST_LINE", L"Line", L"1.0.0", 1)
    {
    }
    // Reports status 0 and builds a selectable drawn_line that points back to this type. self must
    // already hold the owning shared_ptr; otherwise lock() yields an empty pointer and the line
    // has no type.
    std::shared_ptr<graphics::annotation> create_annotation(const std::wstring& set, const std::wstring& name,
                                                            int* status) override
    {
        if (status)
            *status = 0;
        auto made = std::make_shared<drawn_line>(self.lock(), set, name);
        made->set_selectable(1);
        return made;
    }
    // Weak, so the type does not own itself; annotation_box assigns it right after construction.
    std::weak_ptr<graphics::annotation_type> self;
};

struct annotation_box
{
    // Filling self here is what makes create_annotation work. Clearing the broadcasts makes each
    // count in the tests reflect only the tool's own actions, not the setup.
    annotation_box()
    {
        type->self = type;
        app->broadcasts.clear();
    }

    std::shared_ptr<graphics::container_wnd> c() const { return container; }
    // A selectable line on the picture between two box pixels.
    std::shared_ptr<drawn_line> add(double x0, double y0, double x1, double y1, const std::wstring& name,
                                    const std::shared_ptr<graphics::item>& parent = nullptr)
    {
        // Each line belongs to this type and is named as given. With a parent it becomes that
        // annotation's child rather than a top-level sibling, which the sibling test depends on.
        auto a = std::make_shared<drawn_line>(type, L"2D", name);
        a->set_selectable(1);
        a->add_line_element(image_point(x0, y0), image_point(x1, y1));
        shown->picture->add_annotation(a, parent);
        a->update_segments(shown, {});
        return a;
    }
    // A press handled as the container's dispatch does: the tool becomes
    // active, takes the press and gets it again as its own left press.
    void press(double x, double y, int shift = 0, int ctrl = 0)
    {
        container->set_active_tool(tool);
        // The second call only happens when press returned nonzero and the tool is still active. A
        // press that only selects ends the drag inside press, so the left-press handler is
        // skipped.
        if (tool->press(c(), 0, x, y, shift, ctrl, 0) && tool->is_active())
            tool->on_left_button_down(c(), 0, x, y, shift, ctrl);
    }
    // 1 when the line is selected for the shown renderer, else 0.
    int selected(const std::shared_ptr<drawn_line>& a) const { return a->is_selected_by(shown); }

    std::shared_ptr<host_application> app = std::make_shared<host_application>();
    std::shared_ptr<picture_renderer> shown = std::make_shared<picture_renderer>();
    // Members are initialised in declaration order. box needs app and shown, and container and
    // type need box and app, so reordering these fields would hand uninitialised pointers to the
    // constructors.
    small_container box{app, 200, 100, {shown}};
    std::shared_ptr<test_container> container = box.container;
    std::shared_ptr<line_type> type = std::make_shared<line_type>(app);
    // The tool under test, created with its identifier and display name; annotation_box::press
    // makes it the container's active tool before each press.
    std::shared_ptr<ocontainer_tool_create_annotation> tool =
        std::make_shared<ocontainer_tool_create_annotation>(app, L"IMGTOOL_SELECT_ANNOTATION", L"Selection");
};

TEST(annotation_tool, a_drag_with_a_type_chosen_creates_the_next_m_name_selected_alone)
{
    annotation_box b;
    // m1 already exists and is selected. This lets the test check both the name picked for the new
    // line and that the creation leaves it selected alone.
    const auto other = b.add(10, 90, 30, 90, L"m1");
    other->select(1, b.shown);
    b.container->set_current_annotation_type(b.type);
    b.press(50, 20);
    // A press with an annotation type chosen starts a creation instead of selecting.
    ASSERT_TRUE(b.tool->creating);
    const auto made = std::dynamic_pointer_cast<drawn_line>(b.tool->creating);
    ASSERT_TRUE(made);
    // The name counts past the existing m1.
    EXPECT_EQ(made->get_name(), L"m2");
    b.tool->on_mouse_move(b.c(), 0, 150, 20, 0, 0);
    b.tool->on_left_button_up(b.c(), 0, 150, 20, 0, 0);
    EXPECT_FALSE(b.tool->creating);
    EXPECT_EQ(b.tool->is_active(), 0);
    EXPECT_TRUE(b.shown->picture->has_annotation(made));
    EXPECT_EQ(b.selected(made), 1);
    EXPECT_EQ(b.selected(other), 0);
    // Broadcast 2810 is counted once, and 2811 not at all, for the creation.
    EXPECT_EQ(b.app->count(2810), 1);
    EXPECT_EQ(b.app->count(2811), 0) << "a creation is announced by 2810 only";
    EXPECT_EQ(b.app->count(2764), 1);
    // The drag that made the line counts as movement.
    EXPECT_EQ(b.tool->has_moved(), 1);
    EXPECT_FALSE(b.container->get_active_tool());
}

TEST(annotation_tool, a_creation_without_length_is_removed_again)
{
    annotation_box b;
    b.container->set_current_annotation_type(b.type);
    b.press(50, 20);
    const auto made = b.tool->creating;
    ASSERT_TRUE(made);
    // The release at the press point gives a zero-length line, so end_creation returns 0 and the
    // tool takes it out of the picture.
    b.tool->on_left_button_up(b.c(), 0, 50, 20, 0, 0);
    EXPECT_FALSE(b.shown->picture->has_annotation(made));
    EXPECT_EQ(b.tool->is_active(), 0);
    EXPECT_GE(b.shown->refreshes, 1);
}

TEST(annotation_tool, escape_during_a_creation_removes_the_unfinished_annotation)
{
    annotation_box b;
    b.container->set_current_annotation_type(b.type);
    b.press(50, 20);
    const auto made = b.tool->creating;
    // The move gives the line length, so Escape (key 27), not a failed end_creation, is what
    // removes it.
    b.tool->on_mouse_move(b.c(), 0, 120, 40, 0, 0);
    b.tool->on_key_down(b.c(), 0, 27, 0, 0);
    EXPECT_FALSE(b.shown->picture->has_annotation(made));
    EXPECT_EQ(b.tool->is_active(), 0);
    // Broadcast 2764 is counted once, as in the finished creation.
    EXPECT_EQ(b.app->count(2764), 1);
}

TEST(annotation_tool, a_press_on_another_annotation_abandons_a_creation_and_selects_it)
{
    annotation_box b;
    // The line spans x 20 to 180 on row 80.
    const auto line = b.add(20, 80, 180, 80, L"m1");
    b.container->set_current_annotation_type(b.type);
    b.press(50, 20);
    const auto made = b.tool->creating;
    ASSERT_TRUE(made);
    // The creation spans presses; this one lands on the line.
    b.tool->on_left_button_down(b.c(), 0, 100, 81, 0, 0);
    EXPECT_FALSE(b.shown->picture->has_annotation(made));
    EXPECT_EQ(b.selected(line), 1);
}

TEST(annotation_tool, the_topmost_of_overlapping_annotations_is_selected_alone_and_moved)
{
    annotation_box b;
    // Two lines one pixel above and below the press at row 51. The later-added "b" is the topmost
    // and wins.
    const auto below = b.add(20, 50, 180, 50, L"a");
    const auto above = b.add(20, 52, 180, 52, L"b");
    b.press(100, 51);
    EXPECT_EQ(b.selected(above), 1);
    EXPECT_EQ(b.selected(below), 0);
    EXPECT_EQ(b.app->count(2810), 1);
    ASSERT_EQ(b.tool->moving.size(), 1u);
    EXPECT_EQ(b.tool->moving.front(), above);
    // One begin_edit with code -1 and mode 3 for a body move.
    EXPECT_EQ(above->edits, (std::vector<std::pair<int, int>>{{-1, 3}}));
    EXPECT_EQ(b.tool->is_active(), 1);
    // The move is passed on to the moved annotation once.
    b.tool->on_mouse_move(b.c(), 0, 110, 60, 0, 0);
    EXPECT_EQ(above->moves.size(), 1u);
    b.tool->on_left_button_up(b.c(), 0, 110, 60, 0, 0);
    // A normal end, not a cancel.
    EXPECT_EQ(above->ends, std::vector<int>{0});
    EXPECT_EQ(b.app->count(2811), 1);
    EXPECT_EQ(b.tool->is_active(), 0);
}

TEST(annotation_tool, shift_adds_the_topmost_and_ends_at_once)
{
    annotation_box b;
    const auto first = b.add(20, 20, 180, 20, L"a");
    const auto second = b.add(20, 80, 180, 80, L"b");
    // first is already selected, so the shift press must keep it and add second.
    first->select(1, b.shown);
    b.press(100, 80, 1, 0);
    EXPECT_EQ(b.selected(first), 1);
    EXPECT_EQ(b.selected(second), 1);
    // A shift press only selects; it starts no move.
    EXPECT_TRUE(b.tool->moving.empty());
    EXPECT_EQ(b.tool->is_active(), 0) << "a press that only selects ends the drag";
}

TEST(annotation_tool, ctrl_on_unselected_annotations_changes_nothing)
{
    annotation_box b;
    const auto line = b.add(20, 20, 180, 20, L"a");
    // A ctrl press on an unselected line leaves it unselected, broadcasts nothing and ends at
    // once.
    b.press(100, 20, 0, 1);
    EXPECT_EQ(b.selected(line), 0);
    EXPECT_EQ(b.app->count(2810), 0);
    EXPECT_EQ(b.tool->is_active(), 0);
}

TEST(annotation_tool, a_press_on_a_body_moves_the_selected_siblings_only)
{
    annotation_box b;
    const auto a = b.add(20, 20, 180, 20, L"a");
    const auto sibling = b.add(20, 60, 180, 60, L"b");
    const auto parent = b.add(20, 90, 60, 90, L"p");
    const auto child = b.add(120, 90, 180, 90, L"c");
    // Re-added under p, so child is no longer a sibling of a at the picture's top level.
    b.shown->picture->remove_annotation(child);
    b.shown->picture->add_annotation(child, parent);
    // All three are selected, but only a and sibling share a's level.
    for (const auto& x : {a, sibling, child})
        x->select(1, b.shown);
    b.press(100, 20);
    // Copied into a vector so the order can be compared. a comes first, followed by its selected
    // sibling.
    std::vector<std::shared_ptr<graphics::annotation>> moved(b.tool->moving.begin(), b.tool->moving.end());
    EXPECT_EQ(moved, (std::vector<std::shared_ptr<graphics::annotation>>{a, sibling}));
    // The child gets no begin_edit, so it is not moved.
    EXPECT_TRUE(child->edits.empty());

    // Released without movement: the pressed one stays selected alone.
    b.tool->on_left_button_up(b.c(), 0, 100, 20, 0, 0);
    EXPECT_EQ(b.selected(a), 1);
    EXPECT_EQ(b.selected(sibling), 0);
    EXPECT_EQ(b.selected(child), 0);
    EXPECT_EQ(b.app->count(2811), 1) << "the move group is announced, moved or not";
}

TEST(annotation_tool, escape_cancels_a_move_of_three)
{
    annotation_box b;
    std::vector<std::shared_ptr<drawn_line>> lines = {b.add(20, 20, 180, 20, L"a"), b.add(20, 50, 180, 50, L"b"),
                                                      b.add(20, 80, 180, 80, L"c")};
    for (const auto& l : lines)
        l->select(1, b.shown);
    // The press at row 50 lands on the middle line, and all three top-level lines are selected, so
    // all three move.
    b.press(100, 50);
    ASSERT_EQ(b.tool->moving.size(), 3u);
    std::size_t count = 0;
    // The listener reads the last argument of the 2811 broadcast as a list of annotations and
    // stores its size in count through the data pointer.
    b.app->add_listener(2811, &count, [](std::shared_ptr<application>&, int, void* data, std::intptr_t,
                                         std::intptr_t list) {
        *static_cast<std::size_t*>(data) = reinterpret_cast<const std::list<std::shared_ptr<graphics::annotation>>*>(list)->size();
        return 0;
    });
    // Escape (key 27) ends the move group as cancelled.
    b.tool->on_key_down(b.c(), 0, 27, 0, 0);
    EXPECT_EQ(count, 3u);
    for (const auto& l : lines)
        EXPECT_EQ(l->ends, std::vector<int>{1});
    EXPECT_EQ(b.tool->is_active(), 0);
}

TEST(annotation_tool, a_press_on_a_handle_of_a_selected_line_edits_it)
{
    annotation_box b;
    const auto line = b.add(20, 50, 180, 50, L"a");
    line->select(1, b.shown);
    // (180, 50) is the line's end point, which a selected line offers as a handle.
    b.press(180, 50);
    EXPECT_EQ(b.tool->editing, line);
    ASSERT_EQ(line->edits.size(), 1u);
    // Mode 2 marks a handle edit. The code's last digit, taken modulo 10, is nonzero here, unlike
    // the -1 / mode 3 pair of a body move.
    EXPECT_EQ(line->edits[0].second, 2);
    EXPECT_NE(line->edits[0].first % 10, 0);
    b.tool->on_mouse_move(b.c(), 0, 170, 40, 0, 0);
    EXPECT_EQ(line->moves.size(), 1u);
    // end_drag with cancel 0 ends the edit normally and broadcasts 2811 once.
    b.tool->end_drag(b.c(), 0, 0);
    EXPECT_EQ(b.app->count(2811), 1);
    EXPECT_EQ(line->ends, std::vector<int>{0});
}

TEST(annotation_tool, a_rubber_band_over_empty_space_deselects)
{
    annotation_box b;
    const auto line = b.add(20, 50, 180, 50, L"a");
    line->select(1, b.shown);
    // Row 10 is 40 rows from the line, so the press hits nothing. The rubber band it starts clears
    // the selection and ends the drag at once.
    b.press(100, 10);
    EXPECT_EQ(b.selected(line), 0);
    EXPECT_EQ(b.app->count(2810), 1);
    EXPECT_EQ(b.tool->is_active(), 0);
}

TEST(annotation_tool, double_clicks_go_to_the_one_annotation_that_takes_them)
{
    annotation_box b;
    // A 20-pixel line around the press at (100, 50) that accepts double clicks.
    const auto text = b.add(90, 50, 110, 50, L"t");
    text->takes_double_click = 1;
    text->select(1, b.shown);
    EXPECT_EQ(b.tool->accepts_press(b.c(), 0, 0, 100, 50, 3), 1);
    b.container->set_active_tool(b.tool);
    // Press value 3 marks the double click.
    ASSERT_EQ(b.tool->press(b.c(), 0, 100, 50, 0, 0, 3), 1);
    b.tool->on_left_double_click(b.c(), 0, 100, 50, 0, 0);
    EXPECT_EQ(text->double_clicks, 1);
    b.tool->end_drag(b.c(), 0, 0);

    // A second line five rows lower also lies near the point.
    b.add(90, 55, 110, 55, L"n");
    EXPECT_EQ(b.tool->accepts_press(b.c(), 0, 0, 100, 50, 3), 0) << "a second annotation within 10 pixels";
}

TEST(annotation_tool, presses_need_annotations_shown_and_a_renderer)
{
    annotation_box b;
    // Annotations are shown and a renderer is present, so an ordinary press is accepted.
    EXPECT_EQ(b.tool->accepts_press(b.c(), 0, 0, 10, 10, 0), 1);
    // Hides annotations, after which accepts_press refuses.
    b.container->set_show_annotations(0, 0, 0);
    EXPECT_EQ(b.tool->accepts_press(b.c(), 0, 0, 10, 10, 0), 0);
    EXPECT_EQ(b.tool->press(b.c(), 1, 10, 10, 0, 0, 0), 0) << "box 1 has no renderer";
    // A right or middle release does not end it.
    b.container->set_show_annotations(1, 0, 0);
    b.container->set_current_annotation_type(b.type);
    // Starts a creation with the type chosen, so the right and middle releases below meet an
    // active tool.
    b.press(50, 20);
    b.tool->on_right_button_up(b.c(), 0, 50, 20, 0, 0);
    b.tool->on_middle_button_up(b.c(), 0, 50, 20, 0, 0);
    EXPECT_EQ(b.tool->is_active(), 1);
    // Cancels the creation that is still running.
    b.tool->end_drag(b.c(), 0, 1);
}

// The tool over the line and polyline kinds: they end their creation
// through the container's current tool.
struct kind_box : annotation_box
{
    explicit kind_box(std::shared_ptr<graphics::annotation_type> chosen) : kind(std::move(chosen))
    {
        // The real kinds end their creation through the container's current tool, so the tool is
        // set there as well as the type.
        container->set_current_tool(tool, 0);
        container->set_current_annotation_type(kind);
    }
    point3 window_of(const std::shared_ptr<graphics::annotation>& a, const point3& p) const
    {
        double x = 0, y = 0;
        EXPECT_TRUE(a->image_to_window(container, 0, p, x, y));
        // Rounded to 1e-6 so that exact comparisons with pixel values hold. For example, 53.01
        // computed through the matrices compares equal to 50 + 3.01.
        return {std::round(x * 1e6) / 1e6, std::round(y * 1e6) / 1e6, 0};
    }
    // The container holds the chosen type weakly.
    std::shared_ptr<graphics::annotation_type> kind;
};

TEST(annotation_tool, draws_lines_and_drops_short_ones)
{
    // The limit is strict: a line of exactly 3 pixels is dropped, while 3.01 and 60 are kept.
    for (const double length : {3.0, 3.01, 60.0}) {
        kind_box b(graphics::create_annotation_2d_line_type(nullptr, L"2D_LINE", L"Line", 1));
        b.press(50, 20);
        const auto made = b.tool->creating;
        ASSERT_TRUE(made);
        b.tool->on_mouse_move(b.c(), 0, 50 + length, 20, 0, 0);
        b.tool->on_left_button_up(b.c(), 0, 50 + length, 20, 0, 0);
        EXPECT_EQ(b.tool->is_active(), 0);
        EXPECT_FALSE(b.tool->creating);
        const bool kept = length > 3.0;
        EXPECT_EQ(b.shown->picture->has_annotation(made), kept) << length;
        if (!kept)
            continue;
        EXPECT_EQ(made->is_selected_by(b.shown), 1);
        // The kept line ends at the release pixel, read back through the container's mapping.
        EXPECT_EQ(b.window_of(made, made->get_line_element(0)->end).x, 50 + length);
    }
}

TEST(annotation_tool, draws_polylines_point_by_point)
{
    struct case_t
    {
        const char* what;
        int finish_key; // 0: a double click at the last point
        std::vector<std::array<double, 2>> vertices;
    };
    const case_t cases[] = {
        {"Enter", 13, {{10, 10}, {60, 20}, {80, 50}}},
        {"double click", 0, {{10, 10}, {60, 20}, {80, 50}}},
    };
    // Both cases place the same three vertices. They differ only in how the polyline is finished.
    for (const case_t& k : cases) {
        kind_box b(graphics::create_annotation_2d_polyline_type(nullptr, L"2D_POLYLINE", L"Polyline", 1));
        b.press(10, 10);
        const auto made = b.tool->creating;
        ASSERT_TRUE(made);
        b.tool->on_mouse_move(b.c(), 0, 40, 10, 0, 0);
        // The first release ends the first press but adds no vertex at the pointer (40, 10).
        b.tool->on_left_button_up(b.c(), 0, 40, 10, 0, 0);
        EXPECT_EQ(b.tool->is_active(), 1) << "the release fixes no point";
        // Each press and release at a new point adds that point as a vertex.
        for (const auto& p : {std::array<double, 2>{60, 20}, std::array<double, 2>{80, 50}}) {
            b.tool->on_mouse_move(b.c(), 0, p[0], p[1], 0, 0);
            b.tool->on_left_button_down(b.c(), 0, p[0], p[1], 0, 0);
            b.tool->on_left_button_up(b.c(), 0, p[0], p[1], 0, 0);
        }
        if (k.finish_key) {
            // Enter (key 13) finishes after a move to (120, 70). That pointer position is not
            // added, as the expected three vertices show.
            b.tool->on_mouse_move(b.c(), 0, 120, 70, 0, 0);
            b.tool->on_key_down(b.c(), 0, k.finish_key, 0, 0);
        } else {
            // A double click at the last vertex finishes without repeating that vertex.
            b.tool->on_left_double_click(b.c(), 0, 80, 50, 0, 0);
        }
        EXPECT_EQ(b.tool->is_active(), 0) << k.what;
        ASSERT_TRUE(b.shown->picture->has_annotation(made)) << k.what;
        std::vector<std::array<double, 2>> vertices;
        // The vertices are the start of every element followed by the end of the last, in window
        // pixels.
        for (int i = 0; i < made->get_line_element_count(); ++i) {
            const point3 p = b.window_of(made, made->get_line_element(i)->start);
            vertices.push_back({p.x, p.y});
        }
        const point3 last = b.window_of(made, made->get_line_element(made->get_line_element_count() - 1)->end);
        vertices.push_back({last.x, last.y});
        EXPECT_EQ(vertices, k.vertices) << k.what;
    }
}

TEST(annotation_tool, escape_cancels_a_polyline)
{
    kind_box b(graphics::create_annotation_2d_polyline_type(nullptr, L"2D_POLYLINE", L"Polyline", 1));
    b.press(10, 10);
    const auto made = b.tool->creating;
    b.tool->on_mouse_move(b.c(), 0, 40, 10, 0, 0);
    b.tool->on_left_button_up(b.c(), 0, 40, 10, 0, 0);
    // A second vertex has just been pressed, but Escape still removes the whole unfinished
    // polyline.
    b.tool->on_left_button_down(b.c(), 0, 60, 20, 0, 0);
    b.tool->on_key_down(b.c(), 0, 27, 0, 0);
    EXPECT_FALSE(b.shown->picture->has_annotation(made));
    EXPECT_EQ(b.tool->is_active(), 0);
}

// The text kind under the tool: one press places it and ends the creation,
// a press that follows an editor commit leaves nothing, and a drag moves a
// selected text that Escape puts back.
struct text_box : annotation_box
{
    text_box()
    {
        container->set_current_tool(tool, 0);
        container->set_current_annotation_type(text_type);
    }
    std::shared_ptr<graphics::oannotation_2d_text> placed(double x, double y)
    {
        // Made through the type rather than the tool, so no creation is involved. status is not
        // requested.
        auto a = std::static_pointer_cast<graphics::oannotation_2d_text>(
            text_type->create_annotation(L"2D", L"m1", nullptr));
        a->set_anchor(image_point(x, y));
        // Top level on the picture, with no parent.
        shown->picture->add_annotation(a, nullptr);
        return a;
    }
    std::shared_ptr<graphics::oannotation_2d_text_type> text_type =
        std::static_pointer_cast<graphics::oannotation_2d_text_type>(
            graphics::create_annotation_2d_text_type(app, L"2D_TEXT", L"Text", 1));
};

TEST(annotation_tool, one_press_of_the_text_tool_places_a_selected_text)
{
    text_box b;
    b.press(60, 30);
    EXPECT_FALSE(b.tool->creating) << "placed by the press alone";
    EXPECT_EQ(b.tool->is_active(), 0);
    graphics::renderer::annotation_list all;
    // Collects the renderer's annotations; exactly one must be present after the single press.
    b.shown->collect_annotations(all, 2);
    ASSERT_EQ(all.size(), 1u);
    const auto made = std::dynamic_pointer_cast<graphics::oannotation_2d_text>(all.front());
    ASSERT_TRUE(made);
    EXPECT_NEAR(made->get_anchor().x, image_point(60, 30).x, 1e-9);
    EXPECT_NEAR(made->get_anchor().y, image_point(60, 30).y, 1e-9);
    EXPECT_EQ(made->is_selected_by(b.shown), 1);
    // Placed selected but not in edit mode.
    EXPECT_EQ(made->get_edit_mode(), 0);
}

TEST(annotation_tool, a_press_that_takes_the_focus_from_the_editor_places_no_text)
{
    text_box b;
    auto edited = b.placed(20, 20);
    const auto editor = b.text_type->get_editor(1);
    // The editor is aimed at box 0 and the placed text; the commit is what the next press follows
    // closely in time.
    editor->set_target(b.c(), 0, edited);
    editor->commit(L"Cyst");
    // The application's clock has not moved: the press is within 0.1 s.
    b.press(60, 30);
    graphics::renderer::annotation_list all;
    b.shown->collect_annotations(all, 2);
    EXPECT_EQ(all.size(), 1u) << "only the edited text";
    EXPECT_EQ(b.tool->is_active(), 0);
    // In another box the press places a text.
    EXPECT_EQ(editor->may_start_creation(b.c(), 1), 1);
}

TEST(annotation_tool, a_selected_text_follows_the_pointer_and_escape_puts_it_back)
{
    text_box b;
    // No type chosen, so the press below selects and moves instead of creating.
    b.container->set_current_annotation_type(nullptr);
    auto a = b.placed(40, 30);
    // The box of a 40 x 10 text as box 0's drawing lays it out.
    graphics::testing::recording_driver d;
    d.set_viewport(0, 0, 200, 100);
    graphics::render_info info(b.shown);
    b.shown->cam->get_inverse_world_matrix(info.view, nullptr);
    // The aspect 100 / 200 matches the box, so the text's box corners are laid out as box 0 would
    // draw them. The press hit below tests against those corners.
    info.projection = b.shown->cam->get_projection_matrix(100.0 / 200.0);
    std::array<point3, 4> world{};
    ASSERT_EQ(a->compute_box(d, info, 40, 10, world), 1);
    a->select(1, b.shown);
    // (60, 35) lies inside the 40 x 10 box laid out from the anchor at (40, 30).
    b.press(60, 35);
    ASSERT_EQ(b.tool->moving.size(), 1u) << "a body hit moves the text";
    // The pointer moves by (10, 10), so the anchor follows from (40, 30) to (50, 40).
    b.tool->on_mouse_move(b.c(), 0, 70, 45, 0, 0);
    EXPECT_NEAR(a->get_anchor().x, image_point(50, 40).x, 1e-9);
    EXPECT_NEAR(a->get_anchor().y, image_point(50, 40).y, 1e-9);
    b.tool->on_key_down(b.c(), 0, 27, 0, 0);
    EXPECT_NEAR(a->get_anchor().x, image_point(40, 30).x, 1e-9);
    EXPECT_NEAR(a->get_anchor().y, image_point(40, 30).y, 1e-9);
    // The box corners are restored with the anchor, so the first corner is back at x 40.
    EXPECT_NEAR(a->get_box_corners()[0].x, 40, 1e-6);
    EXPECT_EQ(b.tool->is_active(), 0);
}

} // namespace
} // namespace vemi::viewer::testing
