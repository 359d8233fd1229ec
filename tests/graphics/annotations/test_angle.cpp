/*
 * Drives the 2D angle annotation through mouse and key events on a container that reports a fixed
 * 200 x 100 viewport, with a tool that records each end_drag call. Creation takes a press at A,
 * then a release at B that ends the first leg and starts the second, then a press at C. Legs under
 * a length threshold either cancel the creation or are dropped. A support set that registers the
 * angle marker type makes each angle in set 2D grow a marker child once its first leg is down.
 * Further tests cover handle and body edits with cancel, marker releases, export of A, B and C,
 * and relinking of cloned markers.
 */
#include "marker_fixture.h"

#include "db/xml/xml_pdoc.h"
#include "graphics/annotations/oannotation_2d_angle.h"
#include "graphics/container_tool.h"
#include "graphics/containers/ocontainer_support_set.h"
#include "graphics/item_clone_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vemi::graphics::testing {
namespace {

// A tool that records how the annotation asked it to end the gesture.
class end_recording_tool final : public container_tool
{
public:
    std::wstring get_id() const override { return L"TOOL"; }
    std::wstring get_title() const override { return L"Tool"; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return 0; }
    std::uint8_t get_default_mouse_buttons() const override { return 0; }
    // Records the cancel argument in call order: 1 when the annotation cancels the gesture, 0 when
    // it ends it normally.
    void end_drag(const container_ptr&, int, int cancel) override { ends.push_back(cancel); }

    std::vector<int> ends;
};

// The fakes' cell (200 x 100, the image scaled by (200, 100)) with a current
// tool and a support set.
class protocol_container final : public quiet_container
{
public:
    // r becomes view 0, and every other view index answers null.
    protocol_container(std::shared_ptr<application> app, std::shared_ptr<renderer> r)
        : quiet_container(std::move(app)), shown(std::move(r))
    {
    }
    void get_view_renderer(std::shared_ptr<renderer>& out, int view_index) override
    {
        out = view_index == 0 ? shown : nullptr;
    }
    // Every view reports the same viewport, so the tests' window coordinates are pixels of a 200 x
    // 100 cell.
    void get_view_viewport(int, double& x, double& y, double& w, double& h) override
    {
        x = y = 0;
        w = 200;
        h = 100;
    }
    void get_current_tool(std::shared_ptr<container_tool>& out) override { out = tool; }
    void get_support_set(std::shared_ptr<container_support_set>& out) override { out = set; }
    void redraw_cell(int view_index) override { redraws.push_back(view_index); }

    std::shared_ptr<renderer> shown;
    std::shared_ptr<end_recording_tool> tool = std::make_shared<end_recording_tool>();
    // Null until SetUp fills it.
    std::shared_ptr<container_support_set> set;
    std::vector<int> redraws;
};

struct angle_fixture : annotation_fixture
{
    std::shared_ptr<annotation_type> angle_type =
        create_annotation_2d_angle_type(app, L"2D_ANGLE", L"Angle", 1);
    std::shared_ptr<annotation_type> marker_type =
        create_annotation_2d_angle_marker_type(app, L"2D_ANGLE_MARKER", L"Angle Marker", 0);
    std::shared_ptr<protocol_container> box = std::make_shared<protocol_container>(app, r);

    void SetUp() override
    {
        // Only the marker type is registered, under set 2D, so angles made in any other set get no
        // marker.
        auto set = ocontainer_support_set::create(app, L"2D", 0);
        set->register_annotation_type(marker_type, 1);
        box->set = set;
    }

    // A new angle in creation, its first point pressed at (x, y).
    std::shared_ptr<oannotation_2d_angle> start(double x, double y, const wchar_t* set_name = L"2D")
    {
        // The angle goes onto the picture before begin_creation, and the press records A.
        auto a = std::dynamic_pointer_cast<oannotation_2d_angle>(angle_type->create_annotation(set_name, L"m1", nullptr));
        r->picture->add_annotation(a, nullptr);
        a->begin_creation(box, 0);
        a->on_left_button_down(box, 0, x, y, 0, 0);
        return a;
    }

    // An angle drawn through the window points A, B and C.
    std::shared_ptr<oannotation_2d_angle> drawn(point2 a, point2 b, point2 c)
    {
        // Press at A, move and release at B to close the first leg, then move to C and press
        // there; that press ends the gesture, and end_creation keeps the angle.
        auto angle = start(a.x, a.y);
        angle->on_mouse_move(box, 0, b.x, b.y, 0, 0);
        angle->on_left_button_up(box, 0, b.x, b.y, 0, 0);
        angle->on_mouse_move(box, 0, c.x, c.y, 0, 0);
        angle->on_left_button_down(box, 0, c.x, c.y, 0, 0);
        EXPECT_EQ(angle->end_creation(box, 0), 1);
        return angle;
    }

    // Compares x and y with at_pixel of the window point to within 1e-12; z is not checked.
    static void expect_at(const point3& p, double wx, double wy, const char* what)
    {
        const point3 want = at_pixel(wx, wy);
        EXPECT_NEAR(p.x, want.x, 1e-12) << what;
        EXPECT_NEAR(p.y, want.y, 1e-12) << what;
    }
};

// A first leg of 10 pixels is cancelled with end_drag(1), leaving one element and no marker; a leg
// of 10.5 pixels survives with two elements and a marker.
TEST_F(angle_fixture, a_short_first_leg_cancels)
{
    const struct
    {
        double length;
        int cancelled;
        int elements;
    } rows[] = {{10.0, 1, 1}, {10.5, 0, 2}};
    for (const auto& row : rows) {
        box->tool->ends.clear();
        auto a = start(50, 50);
        a->on_mouse_move(box, 0, 50 + row.length, 50, 0, 0);
        a->on_left_button_up(box, 0, 50 + row.length, 50, 0, 0);
        EXPECT_EQ(box->tool->ends, row.cancelled ? std::vector<int>{1} : std::vector<int>{}) << row.length;
        EXPECT_EQ(a->get_line_element_count(), row.elements) << row.length;
        EXPECT_EQ(a->get_angle_marker() != nullptr, !row.cancelled) << row.length;
    }
}

TEST_F(angle_fixture, the_marker_measures_the_legs_and_follows_the_pointer)
{
    auto a = start(50, 50);
    a->on_mouse_move(box, 0, 100, 50, 0, 0);
    a->on_left_button_up(box, 0, 100, 50, 0, 0);
    // The marker joins element 0 and element 1 of the same angle.
    auto m = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(a->get_angle_marker());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->get_parent_annotation(), a);
    EXPECT_EQ(m->get_second_annotation(), a);
    EXPECT_EQ(m->parent_element, 0);
    EXPECT_EQ(m->second_element, 1);
    // Moving after the release drags C, and the anchor follows to (350/4, 210/4) = (87.5, 52.5).
    a->on_mouse_move(box, 0, 100, 10, 0, 0);
    // The mean of A, B, B and C.
    expect_at(m->anchor, (50 + 100 + 100 + 100) / 4.0, (50 + 50 + 50 + 10) / 4.0, "anchor");
    // The next press ends the creation.
    a->on_left_button_down(box, 0, 100, 10, 0, 0);
    // The ending press asks the tool for a normal end, 0.
    EXPECT_EQ(box->tool->ends, std::vector<int>{0});
    EXPECT_EQ(a->end_creation(box, 0), 1);
    EXPECT_EQ(a->get_line_element_count(), 2);
}

TEST_F(angle_fixture, no_marker_from_another_support_set)
{
    // Created in set OTHER, which the support set does not hold.
    auto a = start(50, 50, L"OTHER");
    a->on_mouse_move(box, 0, 100, 50, 0, 0);
    a->on_left_button_up(box, 0, 100, 50, 0, 0);
    EXPECT_EQ(a->get_line_element_count(), 2);
    EXPECT_EQ(a->get_angle_marker(), nullptr);
    EXPECT_TRUE(a->get_children().empty());
}

// A second leg of 5 pixels is dropped and end_creation returns 0, while a leg of 5.5 pixels is
// kept.
TEST_F(angle_fixture, short_legs_are_dropped_at_the_end)
{
    const struct
    {
        double second_leg;
        int kept;
    } rows[] = {{5.0, 0}, {5.5, 1}};
    for (const auto& row : rows) {
        auto a = start(50, 50);
        a->on_mouse_move(box, 0, 100, 50, 0, 0);
        a->on_left_button_up(box, 0, 100, 50, 0, 0);
        // Only a move sets C here, and end_creation measures the leg without a press.
        a->on_mouse_move(box, 0, 100, 50 - row.second_leg, 0, 0);
        EXPECT_EQ(a->end_creation(box, 0), row.kept) << row.second_leg;
        EXPECT_EQ(a->get_line_element_count(), row.kept ? 2 : 1) << row.second_leg;
    }
}

TEST_F(angle_fixture, enter_finishes)
{
    auto empty = std::dynamic_pointer_cast<oannotation_2d_angle>(angle_type->create_annotation(L"2D", L"m1", nullptr));
    r->picture->add_annotation(empty, nullptr);
    empty->begin_creation(box, 0);
    // Escape (27) on an angle with no point returns 0 and asks nothing of the tool.
    EXPECT_EQ(empty->on_key_down(box, 0, 27, 0, 0), 0);
    EXPECT_TRUE(box->tool->ends.empty());
    // Enter (13) with no point cancels through end_drag(1); after A has been pressed, Enter ends
    // normally and adds 0.
    EXPECT_EQ(empty->on_key_down(box, 0, 13, 0, 0), 1);
    EXPECT_EQ(box->tool->ends, std::vector<int>{1});
    auto a = start(50, 50);
    a->on_key_down(box, 0, 13, 0, 0);
    EXPECT_EQ(box->tool->ends, (std::vector<int>{1, 0}));
}

TEST_F(angle_fixture, handles_move_the_vertex_together)
{
    const struct
    {
        // Hit codes 2 and 11 move the shared vertex B, 1 moves A and 12 moves C. Mode 2 places the
        // point at the pointer rather than shifting it by the drag, since a press at (0, 0) still
        // lands it on (120, 70).
        int hit;
        // Window points expected for A, B (both copies) and C after the move.
        point2 a, b, c;
    } rows[] = {
        {2, {50, 50}, {120, 70}, {100, 20}},
        {11, {50, 50}, {120, 70}, {100, 20}},
        {1, {120, 70}, {100, 50}, {100, 20}},
        {12, {50, 50}, {100, 50}, {120, 70}},
    };
    for (const auto& row : rows) {
        auto angle = drawn({50, 50}, {100, 50}, {100, 20});
        ASSERT_EQ(angle->begin_edit(box, 0, row.hit, 2), 1);
        angle->on_left_button_down(box, 0, 0, 0, 0, 0);
        angle->on_mouse_move(box, 0, 120, 70, 0, 0);
        const auto* first = angle->get_line_element(0);
        const auto* second = angle->get_line_element(1);
        expect_at(first->start, row.a.x, row.a.y, "A");
        expect_at(first->end, row.b.x, row.b.y, "B of the first leg");
        // Both elements hold a copy of B, so a vertex move must change the first element's end and
        // the second element's start together.
        expect_at(second->start, row.b.x, row.b.y, "B of the second leg");
        expect_at(second->end, row.c.x, row.c.y, "C");
        // Escape: the edit is cancelled and every point comes back.
        angle->end_edit(box, 0, 1);
        expect_at(first->start, 50, 50, "A restored");
        expect_at(first->end, 100, 50, "B restored");
        expect_at(second->start, 100, 50, "B restored");
        expect_at(second->end, 100, 20, "C restored");
    }
}

TEST_F(angle_fixture, a_body_move_translates_every_point)
{
    auto angle = drawn({50, 50}, {100, 50}, {100, 20});
    // Hit -1 with mode 3 moves the whole angle by the drag: going from (10, 10) to (20, 15) shifts
    // every point by (10, 5), so A moves from (50, 50) to (60, 55).
    ASSERT_EQ(angle->begin_edit(box, 0, -1, 3), 1);
    angle->on_left_button_down(box, 0, 10, 10, 0, 0);
    angle->on_mouse_move(box, 0, 20, 15, 0, 0);
    expect_at(angle->get_line_element(0)->start, 60, 55, "A");
    expect_at(angle->get_line_element(1)->start, 110, 55, "B");
    expect_at(angle->get_line_element(1)->end, 110, 25, "C");
    // end_edit with 0 keeps the moved points, unlike the cancel in the handle test.
    angle->end_edit(box, 0, 0);
    expect_at(angle->get_line_element(1)->end, 110, 25, "C kept");
}

// The release of a label drag hands the gesture back to the tool; other
// releases do nothing.
TEST_F(angle_fixture, marker_release_ends_a_label_drag_only)
{
    // A test-kind annotation with two crossing elements serves as the markers' parent.
    auto a = type->create_annotation(L"2D", L"m1", nullptr);
    a->add_line_element({-0.2, 0, 0}, {0.2, 0, 0});
    a->add_line_element({0, -0.2, 0}, {0, 0.2, 0});
    r->picture->add_annotation(a, nullptr);
    auto length_type = create_annotation_2d_length_marker_type(app, L"2D_LENGTH_MARKER", L"Length Marker", 0);
    const std::shared_ptr<annotation> markers[] = {marker_type->create_annotation(L"2D", L"", nullptr),
                                                   length_type->create_annotation(L"2D", L"", nullptr)};
    for (const auto& m : markers) {
        box->tool->ends.clear();
        // Each marker is added as a child of a.
        r->picture->add_annotation(m, a);
        // A release in mode 3 returns 0 and leaves the tool alone, while a release in mode 2
        // returns 1 and asks for a normal end.
        m->begin_edit(box, 0, 1, 3);
        EXPECT_EQ(m->on_left_button_up(box, 0, 0, 0, 0, 0), 0);
        EXPECT_TRUE(box->tool->ends.empty());
        m->begin_edit(box, 0, 1, 2);
        EXPECT_EQ(m->on_left_button_up(box, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(box->tool->ends, std::vector<int>{0});
        // Closes the edit before the next marker is tried.
        m->end_edit(box, 0, 0);
    }
}

struct angle_export_fixture : marker_images
{
    std::shared_ptr<annotation_type> angle_type =
        create_annotation_2d_angle_type(app, L"2D_ANGLE", L"Angle", 1);
};

TEST_F(angle_export_fixture, export_lists_a_b_c)
{
    auto r = show("plain.dcm");
    auto a = angle_type->create_annotation(L"2D", L"m1", nullptr);
    // The legs share B = (50, 10), and the export names it only once.
    a->add_line_element(to_image(r, 10, 10), to_image(r, 50, 10));
    a->add_line_element(to_image(r, 50, 10), to_image(r, 50, 60));
    r->picture->add_annotation(a, nullptr);
    auto doc = xml::create_pdoc(nullptr);
    ASSERT_TRUE(doc->create_default());
    auto parent = doc->new_dictionary();
    auto angle = std::dynamic_pointer_cast<oannotation_2d_angle>(a);
    ASSERT_EQ(angle->export_entries(*doc, parent.get(), r), 1);
    auto points = parent->get_dictionary(L"Points");
    ASSERT_TRUE(points);
    EXPECT_EQ(points->get_string(L"Unit"), L"Points");
    auto coordinates = points->get_array(L"Coordinates");
    ASSERT_TRUE(coordinates);
    // Three entries, A, B and C, given as pixel positions with six decimals, the same positions
    // that were passed to to_image.
    ASSERT_EQ(coordinates->count(), 3);
    EXPECT_EQ(coordinates->get_string(0), L"{10.000000, 10.000000}");
    EXPECT_EQ(coordinates->get_string(1), L"{50.000000, 10.000000}");
    EXPECT_EQ(coordinates->get_string(2), L"{50.000000, 60.000000}");
    // A null parent makes the export fail with 0.
    EXPECT_EQ(angle->export_entries(*doc, nullptr, r), 0);
}

// Copies of a measured annotation take markers that point at the copies.
TEST_F(angle_export_fixture, cloned_markers_follow_the_cloned_sources)
{
    auto r = show("spacing.dcm");
    auto a = lay(r, {{0, 0, 100, 0}, {0, 0, 100, 50}});
    auto angle = angle_between(r, a);
    auto length = measure(r, a, a);
    length->label_position = 0.25;
    auto copy = type->create_annotation(L"2D", L"m1", nullptr);
    // copy is the clone of a that the relinked markers should point at.
    copy->copy_from(a);
    item_clone_map map;
    // The cloned markers carry the length label position and the angle anchor, but they must be
    // relinked before they point at copy.
    auto angle2 = std::dynamic_pointer_cast<oannotation_2d_angle_marker>(angle->clone());
    auto length2 = std::dynamic_pointer_cast<oannotation_2d_length_marker>(length->clone());
    ASSERT_TRUE(angle2 && length2);
    EXPECT_EQ(length2->label_position, 0.25);
    EXPECT_EQ(angle2->anchor.x, angle->anchor.x);
    // Sources and clones pair up by position, and current names the source whose clone is being
    // relinked.
    map.sources = {a, angle, length};
    map.clones = {copy, angle2, length2};
    map.current = angle;
    EXPECT_EQ(angle2->relink_clones(map), 1);
    EXPECT_EQ(angle2->get_second_annotation(), copy);
    map.current = length;
    EXPECT_EQ(length2->relink_clones(map), 1);
    ASSERT_EQ(length2->segments.size(), 2u);
    EXPECT_EQ(length2->segments.front()->get_annotation(), copy);
    // Without the source's copy nothing is linked.
    map.clones[0] = nullptr;
    // Relinking fails with 0 and leaves the length marker with no segments.
    EXPECT_EQ(length2->relink_clones(map), 0);
    EXPECT_TRUE(length2->segments.empty());
    map.current = angle;
    // The angle marker likewise answers 0 and drops its second annotation.
    EXPECT_EQ(angle2->relink_clones(map), 0);
    EXPECT_EQ(angle2->get_second_annotation(), nullptr);
}

} // namespace
} // namespace vemi::graphics::testing
