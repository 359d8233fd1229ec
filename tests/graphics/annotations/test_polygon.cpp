/*
 * Tests the polygon annotation kind in two fixtures. polygon_fixture drives creation and edits
 * with scripted pointer and key steps through run_steps, then reads the vertices back as the
 * window positions of each edge's start. polygon_images shows an image, lays a ring of pixel
 * vertices with lay_polygon and checks areas, centres, masks and exported points against that
 * image's calibration. Each polygon is its own chain of edges, with the last edge ending on the
 * first vertex, and the tests check that this ring survives creation, drags, cancels, records and
 * clones. Loops that lay several polygons on one picture remove each one before laying the next.
 */
#include "shape_fixture.h"

#include "db/xml/xml_pdoc.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotations/oannotation_2d_polygon.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vemi::graphics::testing {
namespace {

using window_list = std::vector<std::array<double, 2>>;

struct polygon_fixture : shape_fixture
{
    // One type per fixture instance, so every test starts from a fresh type built on the fixture's
    // app.
    std::shared_ptr<annotation_type> type = create_annotation_2d_polygon_type(app, L"2D_POLYGON", L"Polygon", 1);

    // Each step is a code and its arguments: "p", "m", "u" and "d" followed by window x and y, and
    // "k" followed by a key code; run_steps plays them in order on a new annotation of this type.
    std::shared_ptr<annotation> run(const std::vector<std::string>& steps) { return run_steps(*type, steps); }
    // The edges form a ring, so taking only the starts lists each vertex once, in creation order.
    window_list vertices(const std::shared_ptr<annotation>& a) { return windows(a, starts(a)); }
};

TEST_F(polygon_fixture, creation_protocol)
{
    // what names the case in failures; kept is what drive.kept reports; finishes is the expected
    // list of the tool's cancels codes; points and closed are checked only for a kept polygon.
    struct case_t
    {
        const char* what;
        std::vector<std::string> steps;
        int kept;
        std::vector<int> finishes;
        window_list points;
        int closed;
    };
    // Presses at (0,0), (100,0) and (100,100); the move to (10,0) before the first release makes
    // the first edge long enough to keep the polygon.
    const std::vector<std::string> three_clicks = {"p 0 0", "m 10 0", "u 10 0", "p 100 0", "u 100 0", "p 100 100",
                                                   "u 100 100"};
    // Takes a copy of the three clicks and appends the extra steps, so each case starts from the
    // same three vertices.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = three_clicks;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The edge cases: a press with no move, or a first edge of 3 pixels, is dropped with finish
    // code 0; Backspace with only the first edge drops it with code 1; Enter needs three vertices;
    // a second press one pixel from the previous one replaces it, so (60,20) is lost and (61,21)
    // kept; a key other than Enter or Backspace leaves creation running, with no finish.
    const case_t cases[] = {
        {"press and release without moving", {"p 10 10", "u 10 10"}, 0, {0}, {}, 0},
        {"first edge of 3.0 px", {"p 60 30", "m 63 30", "u 63 30"}, 0, {0}, {}, 0},
        {"Enter after three presses", with({"m 120 120", "k 13"}), 1, {0}, {{0, 0}, {100, 0}, {100, 100}}, 1},
        {"double click on the third vertex", with({"d 100 100"}), 1, {0}, {{0, 0}, {100, 0}, {100, 100}}, 1},
        {"Backspace takes back the last vertex",
         with({"m 50 80", "k 8"}),
         1,
         {},
         {{0, 0}, {100, 0}},
         0},
        {"Backspace with the first edge only", {"p 10 10", "m 40 10", "u 40 10", "k 8"}, 0, {1}, {}, 0},
        {"Enter with two edges is too few", {"p 10 10", "m 40 10", "u 40 10", "p 40 40", "k 13"}, 0, {0}, {}, 0},
        {"a short edge is dropped at the end",
         {"p 10 10", "m 40 10", "u 40 10", "p 60 20", "p 61 21", "p 90 90", "k 13"},
         1,
         {0},
         {{10, 10}, {61, 21}, {90, 90}},
         0},
        {"other keys do nothing", {"p 10 10", "m 40 10", "u 40 10", "k 65"}, 1, {}, {{10, 10}}, 0},
    };
    for (const case_t& k : cases) {
        auto a = run(k.steps);
        EXPECT_EQ(drive.kept(a), k.kept) << k.what;
        EXPECT_EQ(c->tool->cancels, k.finishes) << k.what;
        // A dropped polygon has no vertices to compare, so points and closed are only read when it
        // was kept.
        if (k.kept) {
            EXPECT_EQ(vertices(a), k.points) << k.what;
            EXPECT_EQ(is_ring(a), k.closed) << k.what;
        }
        forget(a);
    }
}

TEST_F(polygon_fixture, backspace_lets_the_previous_edge_follow_the_pointer)
{
    // Backspace after the third vertex takes it back, leaving two edges, and the second edge's end
    // now follows the last move to (50,80).
    auto a = run({"p 0 0", "m 10 0", "u 10 0", "p 100 0", "u 100 0", "p 100 100", "u 100 100", "m 50 80", "k 8"});
    ASSERT_EQ(a->get_line_element_count(), 2);
    EXPECT_EQ(windows(a, {a->get_line_element(1)->end}), (window_list{{50, 80}}));
    // The next press fixes the vertex there.
    a->on_left_button_down(c, 0, 50, 80, 0, 0);
    // Enter with three vertices, (0,0), (100,0) and the new (50,80), ends creation and keeps the
    // polygon.
    a->on_key_down(c, 0, oannotation_2d_polygon::key_enter, 0, 0);
    EXPECT_EQ(drive.kept(a), 1);
    EXPECT_EQ(vertices(a), (window_list{{0, 0}, {100, 0}, {50, 80}}));
}

TEST_F(polygon_fixture, the_edges_form_a_ring)
{
    // element_order(i, j) gives 1 when j is the edge after i around the ring, -1 when it is the
    // edge before, and 0 otherwise, including i equal to j. The wrap is checked first: with five
    // edges (4,0) is 1 and (0,4) is -1. With two edges, (0,1) is -1 and (1,0) is 1, although 1
    // both follows and precedes 0.
    auto polygon = std::dynamic_pointer_cast<oannotation_2d_polygon>(type->create_annotation(L"2D", L"p", nullptr));
    struct case_t
    {
        int n, i, j, order;
    };
    const case_t cases[] = {{5, 0, 4, -1}, {5, 4, 0, 1}, {5, 2, 3, 1}, {5, 3, 2, -1}, {5, 0, 2, 0},
                            {5, 1, 1, 0},  {2, 0, 1, -1}, {2, 1, 0, 1}};
    for (const case_t& k : cases) {
        polygon->clear_line_elements();
        for (int e = 0; e < k.n; ++e)
            polygon->add_line_element({0.01 * e, 0, 0}, {0.01 * (e + 1), 0, 0});
        EXPECT_EQ(polygon->element_order(k.i, k.j), k.order) << k.n << ": " << k.i << " " << k.j;
    }
}

// A vertex drag moves both copies of the vertex (the first vertex is also the
// last edge's end); a whole move shifts everything; a cancel restores.
TEST_F(polygon_fixture, edits_move_both_copies_of_a_vertex)
{
    // hit_code selects the part that is dragged, mode is passed to edit_drag, and after lists the
    // vertices expected once the press has moved by (+5, +5). Codes 12 and 21 both move the vertex
    // at (100,100), codes 1 and 32 both move the first vertex, -100000 moves nothing, and -1 in
    // mode 3 moves every vertex.
    struct case_t
    {
        int hit_code;
        int mode;
        double press_x, press_y;
        window_list after;
    };
    const case_t cases[] = {
        {12, 2, 100, 100, {{10, 10}, {100, 10}, {105, 105}, {10, 100}}},
        {21, 2, 100, 100, {{10, 10}, {100, 10}, {105, 105}, {10, 100}}},
        {1, 2, 10, 10, {{15, 15}, {100, 10}, {100, 100}, {10, 100}}},
        {32, 2, 10, 10, {{15, 15}, {100, 10}, {100, 100}, {10, 100}}},
        {-100000, 2, 10, 10, {{10, 10}, {100, 10}, {100, 100}, {10, 100}}},
        {-1, 3, 50, 50, {{15, 15}, {105, 15}, {105, 105}, {15, 105}}},
    };
    for (const case_t& k : cases) {
        for (const int cancel : {0, 1}) {
            // A 90 by 90 square: the first press and drag to (50,10) make the first edge, three
            // more presses add corners and Enter closes the ring with four edges.
            auto a = run({"p 10 10", "m 50 10", "u 50 10", "p 100 10", "p 100 100", "p 10 100", "k 13"});
            ASSERT_EQ(a->get_line_element_count(), 4);
            const window_list before = vertices(a);
            const auto finishes =
                edit_drag(a, k.hit_code, k.mode, {k.press_x, k.press_y}, {k.press_x + 5, k.press_y + 5}, cancel);
            // A cancelled drag must give back exactly the vertices read before it; a finished one
            // gives the case's after list.
            EXPECT_EQ(vertices(a), cancel ? before : k.after) << k.hit_code << " " << cancel;
            if (!cancel) {
                // Only mode 2 drags end with a finish code, 0; the mode 3 move ends with none.
                EXPECT_EQ(finishes, k.mode == 2 ? std::vector<int>{0} : std::vector<int>{}) << k.hit_code;
            }
            // Whichever vertex moved, the first edge's start and the last edge's end must still
            // meet.
            EXPECT_EQ(is_ring(a), 1) << k.hit_code << " " << cancel;
            EXPECT_EQ(a->get_edit_mode(), 0);
            forget(a);
        }
    }
}

// get_bounds reports nothing for two edges and answers once a third closes the triangle.
TEST_F(polygon_fixture, bounds_need_three_edges)
{
    auto a = std::dynamic_pointer_cast<oannotation_2d_polygon>(type->create_annotation(L"2D", L"p", nullptr));
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    a->add_line_element({-0.2, 0.1, 0}, {0.3, -0.4, 0});
    a->add_line_element({0.3, -0.4, 0}, {0.1, 0.2, 0});
    EXPECT_EQ(a->get_bounds(x0, x1, y0, y1), 0);
    a->add_line_element({0.1, 0.2, 0}, {-0.2, 0.1, 0});
    ASSERT_EQ(a->get_bounds(x0, x1, y0, y1), 1);
    // From the three vertices (-0.2, 0.1), (0.3, -0.4) and (0.1, 0.2): x runs from -0.2 to 0.3 and
    // y from -0.4 to 0.2.
    EXPECT_EQ((std::array<double, 4>{x0, x1, y0, y1}), (std::array<double, 4>{-0.2, 0.3, -0.4, 0.2}));
}

TEST_F(polygon_fixture, records_and_clones_keep_the_ring)
{
    // A three-vertex polygon at (10,10), (100,10) and (70,90), closed by Enter.
    auto a = run({"p 10 10", "m 50 10", "u 50 10", "p 100 10", "p 70 90", "k 13"});
    ASSERT_EQ(drive.kept(a), 1);
    // Both byte orders of the blob; each record is written at index -1 with no item list and read
    // back the same way.
    for (const int swap : {0, 1}) {
        auto b = core::blob::create(swap);
        ASSERT_EQ(a->write(*b, -1, nullptr), 1);
        auto back = type->create_annotation(L"2D", L"other", nullptr);
        // Rewinds the blob, so reading starts at the record's first byte.
        b->seek_read(0);
        ASSERT_EQ(back->read(*b, -1, nullptr), 1) << swap;
        EXPECT_EQ(back->equals(a), 1) << swap;
    }
    // The clone must come back as an annotation of the polygon kind and compare equal to its
    // source.
    auto copy = std::dynamic_pointer_cast<annotation>(a->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(std::dynamic_pointer_cast<oannotation_2d_polygon>(copy));
    EXPECT_EQ(copy->equals(a), 1);
}

using polygon_images = shape_images;

// Joins each pixel to the next one and the last to the first through the modulo, so n pixels give
// n edges closing a ring; the points are converted to image space by the fixture's to_image before
// being stored.
std::shared_ptr<oannotation_2d_polygon> lay_polygon(polygon_images& f, annotation_type& type,
                                                    const std::vector<point2>& pixels)
{
    auto a = std::dynamic_pointer_cast<oannotation_2d_polygon>(type.create_annotation(L"2D", L"p", nullptr));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const point2& p = pixels[i];
        const point2& q = pixels[(i + 1) % pixels.size()];
        a->add_line_element(f.to_image(p.x, p.y), f.to_image(q.x, q.y));
    }
    // The polygon is added to the picture with no parent; callers that lay several remove the
    // earlier ones themselves.
    f.r->picture->add_annotation(a, nullptr);
    return a;
}

// Areas and centres of the script's polygons, in every vertex order.
TEST_F(polygon_images, areas_and_centres_match_the_script)
{
    // For each polygon row of the script, every start vertex in both directions is tried, and each
    // must give the same area and centre.
    auto type = create_annotation_2d_polygon_type(app, L"2D_POLYGON", L"Polygon", 1);
    int checked = 0;
    for (const shape_row& row : rows) {
        if (row.kind != "polygon")
            continue;
        show(row.file);
        std::vector<point2> ring = row.points;
        // With n vertices there are 2n orders: orders 0 to n-1 rotate the original ring; after the
        // n-th rotation the ring is the original again and is reversed, so orders n to 2n-1 rotate
        // the reversed ring. For a square, orders 0 to 3 start at each corner in turn and orders 4
        // to 7 do the same the other way round.
        for (int order = 0; order < 2 * int(ring.size()); ++order) {
            auto a = lay_polygon(*this, *type, ring);
            double area = -1;
            int unit = -1;
            ASSERT_EQ(a->get_area(r, area, unit), row.area_found) << row.file << " order " << order;
            if (row.area_found) {
                // The tolerance is relative, 1e-12 of the script's area, so large and small
                // polygons are held to the same precision.
                EXPECT_NEAR(area, row.area, 1e-12 * row.area) << row.file << " order " << order;
                EXPECT_EQ(unit, 8);
            }
            point2 centre;
            ASSERT_EQ(a->get_center(r, centre, unit), 1) << row.file;
            EXPECT_EQ(unit, row.unit) << row.file;
            EXPECT_NEAR(centre.x, row.centre_x, 1e-9) << row.file;
            EXPECT_NEAR(centre.y, row.centre_y, 1e-9) << row.file;
            r->picture->remove_annotation(a);
            // Next order: rotate the start, then (half way) reverse.
            std::rotate(ring.begin(), ring.begin() + 1, ring.end());
            if (order + 1 == int(ring.size()))
                std::reverse(ring.begin(), ring.end());
        }
        ++checked;
    }
    // At least five polygon rows must have been checked, so an empty or truncated script cannot
    // pass.
    EXPECT_GE(checked, 5);
}

TEST_F(polygon_images, ten_pixels_square_at_one_millimetre_is_one_square_centimetre)
{
    auto type = create_annotation_2d_polygon_type(app, L"2D_POLYGON", L"Polygon", 1);
    show("mm1.dcm");
    // A square with 10-pixel sides on an image of 1 mm spacing is 10 mm by 10 mm, so 100 square
    // millimetres, and its area comes back as 1.0 in unit 8.
    auto a = lay_polygon(*this, *type, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    double area = 0;
    int unit = 0;
    ASSERT_EQ(a->get_area(r, area, unit), 1);
    EXPECT_NEAR(area, 1.0, 1e-6); // spacing kept in single precision
    EXPECT_EQ(unit, 8);
    // While being created there is no area nor centre.
    a->begin_creation(c, 0);
    point2 centre;
    EXPECT_EQ(a->get_area(r, area, unit), 0);
    EXPECT_EQ(a->get_center(r, centre, unit), 0);
}

// The L-shaped polygon's centre is the mean of its vertices, outside it.
TEST_F(polygon_images, the_centre_is_the_mean_of_the_vertices)
{
    auto type = create_annotation_2d_polygon_type(app, L"2D_POLYGON", L"Polygon", 1);
    show("plain.dcm");
    // The vertex mean is x = (0+30+30+6+6+0)/6 = 12 and y = (0+0+6+6+30+30)/6 = 12; the arms are 6
    // pixels wide, so (12,12) lies outside the L.
    auto a = lay_polygon(*this, *type, {{0, 0}, {30, 0}, {30, 6}, {6, 6}, {6, 30}, {0, 30}});
    point2 centre;
    int unit = -1;
    ASSERT_EQ(a->get_center(r, centre, unit), 1);
    // plain.dcm gives unit 0 for the centre, the unit that has no area.
    EXPECT_EQ(unit, 0);
    EXPECT_NEAR(centre.x, 12.0, 1e-9);
    EXPECT_NEAR(centre.y, 12.0, 1e-9);
    double area = 0;
    EXPECT_EQ(a->get_area(r, area, unit), 0); // uncalibrated
}

// The mask covers the box of whole-number vertices exactly, placed by the offsets.
TEST_F(polygon_images, the_mask_is_placed_by_the_offsets)
{
    auto type = create_annotation_2d_polygon_type(app, L"2D_POLYGON", L"Polygon", 1);
    show("plain.dcm");
    // Fractional vertices whose whole-number parts are (12,5) and (16,9).
    auto a = lay_polygon(*this, *type, {{12.7, 5.2}, {16.9, 5.2}, {16.9, 9.8}, {12.7, 9.8}});
    // A 9 by 8 mask, cleared to black before drawing.
    const std::shared_ptr<bitmap> mask = create_empty_bitmap(9, 8, 1);
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->begin_drawing(), 1);
    mask->fill({0, 0, 0});
    // The offsets (10, 4) are subtracted from the pixel positions, so column 12 lands on mask
    // column 2 and row 5 on mask row 1.
    ASSERT_EQ(a->draw_mask(r, *mask, 10, 4), 1);
    mask->end_drawing();
    // Vertices cut to (12, 5) .. (16, 9): columns 2..6, rows 1..5 of the mask.
    ASSERT_EQ(mask->lock(), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x) {
            // Four bytes a pixel, rows get_stride apart; only the first byte of each pixel is
            // checked.
            const std::uint8_t* p = mask->get_bits() + y * mask->get_stride() + 4 * x;
            const int inside = x >= 2 && x <= 6 && y >= 1 && y <= 5;
            EXPECT_EQ(p[0], inside ? 255 : 0) << x << " " << y;
        }
    mask->unlock();
    // Two points give two edges, one each way, and draw_mask reports nothing drawn.
    auto two = lay_polygon(*this, *type, {{1, 1}, {5, 5}});
    EXPECT_EQ(two->draw_mask(r, *mask, 0, 0), 0);
}

TEST_F(polygon_images, exports_one_point_a_vertex)
{
    auto type = create_annotation_2d_polygon_type(app, L"2D_POLYGON", L"Polygon", 1);
    struct case_t
    {
        const char* file;
        const wchar_t* unit;
        std::vector<std::wstring> points;
    };
    // On half.dcm each pixel coordinate becomes 0.05 cm: (4,6) gives {0.2, 0.3} and (20,30) gives
    // {1.0, 1.5}. On plain.dcm the pixel values are exported unchanged, in Points.
    const case_t cases[] = {
        {"half.dcm", L"Centimeters", {L"{0.200000, 0.300000}", L"{1.000000, 0.300000}", L"{1.000000, 1.500000}"}},
        {"plain.dcm", L"Points", {L"{4.000000, 6.000000}", L"{20.000000, 6.000000}", L"{20.000000, 30.000000}"}},
    };
    for (const case_t& k : cases) {
        show(k.file);
        auto a = lay_polygon(*this, *type, {{4, 6}, {20, 6}, {20, 30}});
        exported_points got;
        ASSERT_EQ(export_points(*a, got), 1) << k.file;
        EXPECT_EQ(got.unit, k.unit);
        EXPECT_EQ(got.points, k.points) << k.file;
        r->picture->remove_annotation(a);
    }
}

} // namespace
} // namespace vemi::graphics::testing
