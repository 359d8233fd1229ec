#include "marker_drawing.h"
#include "shape_fixture.h"

#include "db/xml/xml_pdoc.h"
#include "graphics/annotation_intersection.h"
#include "graphics/annotation_line_element.h"
#include "graphics/annotation_segment.h"
#include "graphics/annotations/oannotation_2d_ellipse.h"
#include "graphics/annotations/oannotation_2d_line.h"
#include "graphics/annotations/oannotation_2d_polyline.h"
#include "graphics/annotations/oellipse_annotation_intersection.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace vemi::graphics::testing {
namespace {

using window_list = std::vector<std::array<double, 2>>;
using ellipse_ptr = std::shared_ptr<oannotation_2d_ellipse>;

struct ellipse_fixture : shape_fixture
{
    std::shared_ptr<annotation_type> type = create_annotation_2d_ellipse_type(app, L"2D_ELLIPSE", L"Ellipse", 1);

    // An ellipse dragged from window (x0, y0) to (x1, y1) (kept or not).
    ellipse_ptr drag(double x0, double y0, double x1, double y1)
    {
        auto a = std::dynamic_pointer_cast<oannotation_2d_ellipse>(drive.start(*type, x0, y0));
        drive.move(a, x1, y1);
        drive.release(a, x1, y1);
        return a;
    }
    window_list corner_windows(const ellipse_ptr& a)
    {
        std::vector<point3> image;
        for (const point3& c : a->corners)
            image.push_back(a->to_image(c));
        return windows(a, image);
    }
    // What the 2D renderer does after a change: every pair once, in list
    // order, then the segments of every annotation.
    annotation::intersection_list cross_all()
    {
        annotation::intersection_list found;
        const auto& all = r->picture->get_annotations();
        for (auto a = all.begin(); a != all.end(); ++a)
            for (auto b = std::next(a); b != all.end(); ++b)
                (*a)->intersect_with(r, *b, found);
        for (const auto& a : all) {
            a->get_segments(r).clear();
            a->update_segments(r, found);
        }
        return found;
    }
};

TEST_F(ellipse_fixture, creation_keeps_only_ellipses_over_five_pixels)
{
    struct case_t
    {
        double x1, y1;
        int kept;
    };
    const case_t cases[] = {{60, 30, 0}, {63, 34, 0}, {63, 34.01, 1}, {140, 70, 1}, {20, 10, 1}};
    for (const case_t& k : cases) {
        auto a = drag(60, 30, k.x1, k.y1);
        EXPECT_EQ(drive.kept(a), k.kept) << k.x1 << " " << k.y1;
        EXPECT_EQ(c->tool->cancels, std::vector<int>{0});
        EXPECT_EQ(a->get_edit_mode(), 0);
        if (k.kept) {
            EXPECT_EQ(corner_windows(a), (window_list{{60, 30}, {k.x1, 30}, {k.x1, k.y1}, {60, k.y1}}));
            EXPECT_GE(a->radius_x, 0);
            EXPECT_GE(a->radius_y, 0);
        }
        forget(a);
    }
}

// Dragging a corner keeps the opposite one; a whole move shifts all four;
// a cancel restores them.
TEST_F(ellipse_fixture, corner_drags_keep_the_opposite_corner)
{
    struct case_t
    {
        int hit_code;
        int mode;
        double press_x, press_y, to_x, to_y;
        window_list after;
    };
    const case_t cases[] = {
        {1, 2, 60, 30, 50, 20, {{50, 20}, {140, 20}, {140, 70}, {50, 70}}},
        {2, 2, 140, 30, 150, 40, {{60, 40}, {150, 40}, {150, 70}, {60, 70}}},
        {3, 2, 140, 70, 120, 60, {{60, 30}, {120, 30}, {120, 60}, {60, 60}}},
        {4, 2, 60, 70, 40, 90, {{40, 30}, {140, 30}, {140, 90}, {40, 90}}},
        // Past the opposite corner: the radii stay positive.
        {1, 2, 60, 30, 160, 90, {{160, 90}, {140, 90}, {140, 70}, {160, 70}}},
        // The label or the outline in mode 2 moves no corner.
        {-100000, 2, 100, 100, 120, 120, {{60, 30}, {140, 30}, {140, 70}, {60, 70}}},
        {0, 2, 140, 50, 150, 50, {{60, 30}, {140, 30}, {140, 70}, {60, 70}}},
        {0, 3, 140, 50, 150, 45, {{70, 25}, {150, 25}, {150, 65}, {70, 65}}},
    };
    for (const case_t& k : cases) {
        for (const int cancel : {0, 1}) {
            auto a = drag(60, 30, 140, 70);
            ASSERT_EQ(drive.kept(a), 1);
            const window_list before = corner_windows(a);
            edit_drag(a, k.hit_code, k.mode, {k.press_x, k.press_y}, {k.to_x, k.to_y}, cancel);
            EXPECT_EQ(corner_windows(a), cancel ? before : k.after) << k.hit_code << " mode " << k.mode << " " << cancel;
            // Centre and radii follow the corners.
            EXPECT_NEAR(a->centre.x, (a->corners[0].x + a->corners[2].x) / 2, 1e-12);
            EXPECT_NEAR(a->centre.y, (a->corners[0].y + a->corners[2].y) / 2, 1e-12);
            EXPECT_NEAR(a->radius_x, std::fabs(a->corners[1].x - a->corners[0].x) / 2, 1e-12);
            EXPECT_NEAR(a->radius_y, std::fabs(a->corners[3].y - a->corners[0].y) / 2, 1e-12);
            EXPECT_EQ(a->get_edit_mode(), 0);
            forget(a);
        }
    }
}

// A pick box crossing the outline hits it; one wholly inside or outside
// does not; the corner handles only while selected.
TEST_F(ellipse_fixture, hits_on_the_outline_and_the_handles)
{
    auto a = drag(60, 30, 140, 70);
    struct case_t
    {
        double x, y;
        int selected;
        int code;
    };
    const case_t cases[] = {
        {140, 50, 0, 0},  {100, 30, 0, 0},  {144, 50, 0, 0},   {146, 50, 0, -1}, {100, 50, 0, -1},
        {140, 30, 0, -1}, {140, 30, 1, 2},  {60, 70, 1, 4},    {64, 34, 1, 1},   {100, 70, 1, 0},
        {20, 50, 1, -1},  {136, 66, 1, 3},
    };
    for (const case_t& k : cases) {
        a->select(k.selected, r);
        std::vector<int> hits;
        EXPECT_EQ(a->hit_test(c, 0, k.x, k.y, 10, 10, &hits, nullptr), k.code)
            << k.x << " " << k.y << " selected " << k.selected;
    }
}

// A line drawn before the ellipse crosses it as one drawn after: the base
// hands the pair to the ellipse, which makes the crossings.
TEST_F(ellipse_fixture, crossings_with_lines_drawn_before_and_after)
{
    auto line_type = create_annotation_2d_line_type(app, L"2D_LINE", L"Line", 1);
    for (const int line_first : {1, 0}) {
        std::shared_ptr<annotation> line;
        const auto add_line = [&] {
            line = line_type->create_annotation(L"2D", L"l", nullptr);
            line->clear_line_elements();
            line->add_line_element(at_pixel(20, 50), at_pixel(180, 50));
            r->picture->add_annotation(line, nullptr);
        };
        if (line_first)
            add_line();
        auto e = drag(60, 30, 140, 70);
        if (!line_first)
            add_line();
        const auto found = cross_all();
        ASSERT_EQ(found.size(), 2u) << line_first;
        std::vector<double> xs;
        for (const auto& p : found) {
            EXPECT_TRUE(std::dynamic_pointer_cast<oellipse_annotation_intersection>(p));
            EXPECT_EQ(p->kind, 2);
            std::shared_ptr<annotation> owner;
            int index = 0;
            ASSERT_EQ(p->first_link.get_link(&owner, &index, nullptr), 1);
            EXPECT_EQ(owner, e);
            EXPECT_EQ(index, int(xs.size()) + 1);
            ASSERT_EQ(p->second_link.get_link(&owner, &index, nullptr), 1);
            EXPECT_EQ(owner, line);
            EXPECT_EQ(index, 0);
            xs.push_back(drive.window_of(e, p->position)[0]);
            EXPECT_NEAR(drive.window_of(e, p->position)[1], 50, 1e-9);
        }
        EXPECT_NEAR(xs[0], 60, 1e-9) << line_first;
        EXPECT_NEAR(xs[1], 140, 1e-9) << line_first;
        // The line is cut in three where it crosses the outline.
        EXPECT_EQ(line->get_segments(r).size(), 3u) << line_first;
        EXPECT_TRUE(e->get_segments(r).empty());
        forget(line);
        forget(e);
    }
}

TEST_F(ellipse_fixture, a_crossing_names_the_element_it_lies_on)
{
    auto polyline_type = create_annotation_2d_polyline_type(app, L"2D_POLYLINE", L"Polyline", 1);
    auto e = drag(60, 30, 140, 70);
    auto p = polyline_type->create_annotation(L"2D", L"p", nullptr);
    p->add_line_element(at_pixel(20, 40), at_pixel(30, 40))->enabled = 0;
    p->add_line_element(at_pixel(100, 10), at_pixel(100, 50)); // enters at the top only
    p->add_line_element(at_pixel(100, 50), at_pixel(100, 95)); // leaves at the bottom only
    r->picture->add_annotation(p, nullptr);
    const auto found = cross_all();
    ASSERT_EQ(found.size(), 2u);
    std::vector<std::array<double, 3>> got;
    for (const auto& x : found) {
        int which = 0;
        int index = 0;
        double t = 0;
        x->first_link.get_link(nullptr, &which, nullptr);
        x->second_link.get_link(nullptr, &index, &t);
        got.push_back({double(which), double(index), std::round(t * 1e9) / 1e9});
    }
    // Element 1 from y 10 meets the outline at y 30 (t 0.5); element 2 at y
    // 70, t (70 - 50) / 45.  A single crossing on an element counts as its
    // second when the smaller root lies before the element.
    EXPECT_EQ(got, (std::vector<std::array<double, 3>>{{1, 1, 0.5}, {2, 2, std::round(20.0 / 45 * 1e9) / 1e9}}));
}

TEST_F(ellipse_fixture, crossings_follow_the_ellipse_and_keep_their_place_when_lost)
{
    auto line_type = create_annotation_2d_line_type(app, L"2D_LINE", L"Line", 1);
    auto e = drag(60, 30, 140, 70);
    auto line = line_type->create_annotation(L"2D", L"l", nullptr);
    line->clear_line_elements();
    line->add_line_element(at_pixel(20, 50), at_pixel(180, 50));
    r->picture->add_annotation(line, nullptr);
    const auto found = cross_all();
    ASSERT_EQ(found.size(), 2u);
    const auto first = found.front();
    const auto copy = first->clone();
    EXPECT_TRUE(std::dynamic_pointer_cast<oellipse_annotation_intersection>(copy));
    // Widen the ellipse to the left: the first crossing moves with it.
    e->set_corner(0, e->to_local(at_pixel(40, 30)));
    ASSERT_EQ(first->update_position(), 1);
    EXPECT_NEAR(drive.window_of(e, first->position)[0], 40, 1e-9);
    double t = 0;
    first->second_link.get_link(nullptr, nullptr, &t);
    EXPECT_NEAR(t, 20.0 / 160, 1e-12);
    // Move it off the line: no crossing, the position stays.
    e->set_corner(0, e->to_local(at_pixel(40, 60)));
    e->set_corner(2, e->to_local(at_pixel(140, 90)));
    const point3 kept = first->position;
    EXPECT_EQ(first->update_position(), 0);
    EXPECT_EQ(first->position.x, kept.x);
    // A first link that names no ellipse: no crossing either.
    copy->first_link.set_link(0, line, 1);
    EXPECT_EQ(copy->update_position(), 0);
}

TEST_F(ellipse_fixture, crossings_need_the_same_image_and_category)
{
    auto e = drag(60, 30, 140, 70);
    auto other_category = make_test_type(app, 2);
    auto foreign = other_category->create_annotation(L"2D", L"f", nullptr);
    foreign->add_line_element(at_pixel(20, 50), at_pixel(180, 50));
    r->picture->add_annotation(foreign, nullptr);
    annotation::intersection_list found;
    e->intersect_with(r, foreign, found);
    foreign->intersect_with(r, e, found);
    EXPECT_TRUE(found.empty());
    auto same_category = make_test_type(app, 1);
    auto same = same_category->create_annotation(L"2D", L"s", nullptr);
    same->add_line_element(at_pixel(20, 50), at_pixel(180, 50));
    e->intersect_with(r, same, found); // not on the picture
    EXPECT_TRUE(found.empty());
    r->picture->add_annotation(same, nullptr);
    same->intersect_with(r, e, found);
    EXPECT_EQ(found.size(), 2u);
}

TEST_F(ellipse_fixture, records_in_both_byte_orders)
{
    auto a = drag(60, 30, 140, 70);
    a->orientation[0] = std::cos(0.5);
    a->orientation[1] = std::sin(0.5);
    a->orientation[4] = -std::sin(0.5);
    a->orientation[5] = std::cos(0.5);
    a->centre.z = 0.25;
    for (const int swap : {0, 1}) {
        auto b = core::blob::create(swap);
        ASSERT_EQ(a->write(*b, -1, nullptr), 1);
        const auto bytes = bytes_of(*b);
        ASSERT_GE(bytes.size(), 264u);
        // The tail: frame (128 raw), centre (24 raw), the radii (blob
        // doubles) and the corners (96 raw).
        const std::uint8_t* tail = bytes.data() + bytes.size() - 264;
        EXPECT_EQ(get_le_double(tail + 8), std::sin(0.5)) << swap;
        EXPECT_EQ(get_le_double(tail + 128 + 16), 0.25) << swap;
        std::uint8_t radius[8];
        std::memcpy(radius, tail + 152, 8);
        if (swap)
            std::reverse(radius, radius + 8);
        EXPECT_EQ(get_le_double(radius), a->radius_x) << swap;
        EXPECT_EQ(get_le_double(tail + 168), a->corners[0].x) << swap;
        EXPECT_EQ(get_le_double(tail + 168 + 72 + 8), a->corners[3].y) << swap;
        auto back = std::dynamic_pointer_cast<oannotation_2d_ellipse>(type->create_annotation(L"2D", L"o", nullptr));
        b->seek_read(0);
        ASSERT_EQ(back->read(*b, -1, nullptr), 1) << swap;
        EXPECT_EQ(back->equals(a), 1) << swap;
        EXPECT_EQ(back->corners[2].x, a->corners[2].x);
        // Cut short anywhere in the tail: the read fails.
        for (const std::size_t cut : {8u, 100u, 150u, 170u, 260u}) {
            auto shorter = core::blob::create(swap);
            shorter->write_bytes(bytes.data(), std::uint32_t(bytes.size() - cut));
            auto partial = type->create_annotation(L"2D", L"o", nullptr);
            EXPECT_EQ(partial->read(*shorter, -1, nullptr), 0) << cut;
        }
    }
    auto copy = std::dynamic_pointer_cast<oannotation_2d_ellipse>(a->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->equals(a), 1);
    copy->radius_y += 0.125;
    EXPECT_EQ(copy->equals(a), 0);
}

// Centres, areas and calibration of the script's ellipses; a view turned
// 30 degrees over pixels that are not square gives the area of the same
// ellipse unturned.
using ellipse_images = shape_images;

ellipse_ptr lay_ellipse(ellipse_images& f, annotation_type& type, const std::vector<point2>& corners)
{
    auto a = std::dynamic_pointer_cast<oannotation_2d_ellipse>(type.create_annotation(L"2D", L"e", nullptr));
    for (std::size_t i = 0; i < 4; ++i)
        a->corners[i] = f.to_image(corners[i].x, corners[i].y);
    a->update_shape();
    f.r->picture->add_annotation(a, nullptr);
    return a;
}

TEST_F(ellipse_images, areas_and_centres_match_the_script)
{
    auto type = create_annotation_2d_ellipse_type(app, L"2D_ELLIPSE", L"Ellipse", 1);
    int checked = 0;
    for (const shape_row& row : rows) {
        if (row.kind != "ellipse")
            continue;
        show(row.file);
        auto a = lay_ellipse(*this, *type, row.points);
        double area = -1;
        int unit = -1;
        ASSERT_EQ(a->get_area(r, area, unit), row.area_found) << row.file;
        if (row.area_found) {
            EXPECT_NEAR(area, row.area, 1e-12 * row.area) << row.file;
            EXPECT_EQ(unit, 8);
        }
        point2 centre;
        ASSERT_EQ(a->get_center(r, centre, unit), 1);
        EXPECT_EQ(unit, row.unit) << row.file;
        EXPECT_NEAR(centre.x, row.centre_x, 1e-9) << row.file;
        EXPECT_NEAR(centre.y, row.centre_y, 1e-9) << row.file;
        r->picture->remove_annotation(a);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

TEST_F(ellipse_images, a_turned_view_gives_the_same_area)
{
    auto type = create_annotation_2d_ellipse_type(app, L"2D_ELLIPSE", L"Ellipse", 1);
    show("aniso.dcm");
    // The 128 x 64 image fills the 200 x 100 window: 0.64 image pixels a
    // window pixel on both axes, whatever the turn.  An 80 x 40 window box
    // covers 80 x 40 x 0.64^2 pixels of 0.025 x 0.05 cm.
    const double expected = std::numbers::pi / 4 * 80 * 40 * 0.64 * 0.64 * 0.025 * 0.05;
    for (const double degrees : {0.0, 30.0, 90.0}) {
        r->picture->rotation = {0, 0, degrees};
        r->picture->update_matrix();
        auto a = std::dynamic_pointer_cast<oannotation_2d_ellipse>(drive.start(*type, 60, 30));
        drive.move(a, 140, 70);
        drive.release(a, 140, 70);
        ASSERT_EQ(drive.kept(a), 1) << degrees;
        double area = 0;
        int unit = 0;
        ASSERT_EQ(a->get_area(r, area, unit), 1) << degrees;
        EXPECT_NEAR(area, expected, 1e-9 * expected) << degrees;
        // The frame turned with the view: its x axis is the screen's.
        const auto right = windows(a, {a->to_image({1e-3, 0, 0}), a->to_image({0, 0, 0})});
        EXPECT_NEAR(right[0][1], right[1][1], 1e-6) << degrees;
        EXPECT_GT(right[0][0], right[1][0]) << degrees;
        // While being created there is no area.
        a->begin_creation(c, 0);
        EXPECT_EQ(a->get_area(r, area, unit), 0);
        r->picture->remove_annotation(a);
        c->tool->cancels.clear();
    }
}

// The whole-frame region holds corners outside the image too; an
// uncalibrated image exports unscaled pixels.
TEST_F(ellipse_images, exports_the_centre_and_the_corners)
{
    auto type = create_annotation_2d_ellipse_type(app, L"2D_ELLIPSE", L"Ellipse", 1);
    struct case_t
    {
        const char* file;
        std::vector<point2> corners;
        const wchar_t* unit;
        const wchar_t* centre;
        std::vector<std::wstring> points;
    };
    const case_t cases[] = {
        {"mm1.dcm",
         {{-10, 10}, {30, 10}, {30, 50}, {-10, 50}},
         L"Centimeters",
         L"{1.000000, 3.000000}",
         {L"{-1.000000, 1.000000}", L"{3.000000, 1.000000}", L"{3.000000, 5.000000}", L"{-1.000000, 5.000000}"}},
        {"plain.dcm",
         {{4, 4}, {24, 4}, {24, 14}, {4, 14}},
         L"Points",
         L"{14.000000, 9.000000}",
         {L"{4.000000, 4.000000}", L"{24.000000, 4.000000}", L"{24.000000, 14.000000}", L"{4.000000, 14.000000}"}},
    };
    for (const case_t& k : cases) {
        show(k.file);
        auto a = lay_ellipse(*this, *type, k.corners);
        exported_points got;
        ASSERT_EQ(export_points(*a, got), 1) << k.file;
        EXPECT_EQ(got.unit, k.unit);
        EXPECT_EQ(got.centre, k.centre);
        EXPECT_EQ(got.points, k.points) << k.file;
        auto doc = xml::create_pdoc(nullptr);
        EXPECT_EQ(a->export_entries(*doc, nullptr, r), 0);
        r->picture->remove_annotation(a);
    }
}

// The mask of a turned ellipse over pixels whose sides differ on screen is
// the set of pixel centres inside the ellipse spanned by its corners.
TEST_F(ellipse_images, the_mask_follows_the_corners)
{
    auto type = create_annotation_2d_ellipse_type(app, L"2D_ELLIPSE", L"Ellipse", 1);
    show("aniso.dcm");
    r->picture->scale = {200, 60, 1}; // image pixels no longer square on screen
    r->picture->rotation = {0, 0, 30};
    r->picture->update_matrix();
    auto a = std::dynamic_pointer_cast<oannotation_2d_ellipse>(drive.start(*type, 70, 30));
    drive.move(a, 130, 60);
    drive.release(a, 130, 60);
    ASSERT_EQ(drive.kept(a), 1);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ASSERT_EQ(a->get_bounds(x0, x1, y0, y1), 1);
    const int c0 = int(std::floor((x0 + 0.5) * 128)) - 1;
    const int top = int(std::floor(64 - (y1 + 0.5) * 64)) - 1;
    const int w = int(std::ceil((x1 - x0) * 128)) + 3;
    const int h = int(std::ceil((y1 - y0) * 64)) + 3;
    const std::shared_ptr<bitmap> mask = create_empty_bitmap(w, h, 1);
    ASSERT_EQ(mask->begin_drawing(), 1);
    mask->fill({0, 0, 0});
    ASSERT_EQ(a->draw_mask(r, *mask, c0, top), 1);
    mask->end_drawing();
    // Corners in pixels, the ellipse as centre + u e1 + v e2, u^2 + v^2 <= 1.
    point2 p[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(a->image_to_pixel(r, a->to_image(a->corners[std::size_t(i)]), p[i].x, p[i].y), 1);
    const point2 mid{(p[0].x + p[2].x) / 2, (p[0].y + p[2].y) / 2};
    const point2 e1{(p[1].x - p[0].x) / 2, (p[1].y - p[0].y) / 2};
    const point2 e2{(p[3].x - p[0].x) / 2, (p[3].y - p[0].y) / 2};
    const double det = e1.x * e2.y - e1.y * e2.x;
    ASSERT_GT(std::fabs(det), 1.0);
    int inside = 0;
    int differ = 0;
    ASSERT_EQ(mask->lock(), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = c0 + x + 0.5 - mid.x;
            const double dy = top + y + 0.5 - mid.y;
            const double u = (dx * e2.y - dy * e2.x) / det;
            const double v = (dy * e1.x - dx * e1.y) / det;
            const double q = u * u + v * v;
            if (std::fabs(q - 1) < 1e-9)
                continue; // on the outline up to rounding
            const int want = q < 1 ? 255 : 0;
            inside += want ? 1 : 0;
            differ += mask->get_bits()[y * mask->get_stride() + 4 * x] != want ? 1 : 0;
        }
    mask->unlock();
    EXPECT_GT(inside, 100);
    EXPECT_EQ(differ, 0);
}

// Drawn offscreen: the outline in the line colour, the inside untouched;
// selected, the outline is yellow and the corners carry handles.
TEST(ellipse_drawing, outline_and_handles_read_back)
{
    auto app = std::make_shared<container_test_app>();
    auto fr = std::make_shared<font_renderer>(app);
    auto type = create_annotation_2d_ellipse_type(app, L"2D_ELLIPSE", L"Ellipse", 1);
    auto a = std::dynamic_pointer_cast<oannotation_2d_ellipse>(type->create_annotation(L"2D", L"e", nullptr));
    a->corners = {at_pixel(60, 30), at_pixel(140, 30), at_pixel(140, 70), at_pixel(60, 70)};
    a->update_shape();
    a->set_line_width(0, 3);
    fr->picture->add_annotation(a, nullptr);
    struct case_t
    {
        int selected;
        rgba outline;
    };
    for (const case_t k : {case_t{0, {255, 0, 0, 255}}, case_t{1, {255, 255, 0, 255}}}) {
        a->select(k.selected, fr);
        canvas surface(200, 100);
        draw_on(surface, fr, a);
        // The canvas' rows sit one below the fixture's window rows.
        const auto painted_near = [&](int x, int y) {
            for (int dy = -1; dy <= 2; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (surface.at(x + dx, y + dy) == k.outline)
                        return 1;
            return 0;
        };
        EXPECT_EQ(painted_near(140, 50), 1) << k.selected;
        EXPECT_EQ(painted_near(100, 30), 1) << k.selected;
        EXPECT_EQ(painted_near(60, 50), 1) << k.selected;
        EXPECT_EQ(painted_near(100, 70), 1) << k.selected;
        EXPECT_EQ(surface.at(100, 50), white) << k.selected;
        EXPECT_EQ(surface.at(20, 50), white) << k.selected;
        // The handle of c2 lies away from the outline.
        const rgba handle{0, 255, 0, 255};
        EXPECT_EQ(surface.at(141, 32), k.selected ? handle : white) << k.selected;
    }
}

// The label hangs from the corner lowest on the screen, of those the
// rightmost, also when the frame is turned.
TEST(ellipse_drawing, the_label_hangs_from_the_lowest_rightmost_corner)
{
    auto app = std::make_shared<container_test_app>();
    auto fr = std::make_shared<font_renderer>(app);
    auto type = create_annotation_2d_ellipse_type(app, L"2D_ELLIPSE", L"Ellipse", 1);
    auto a = std::dynamic_pointer_cast<oannotation_2d_ellipse>(type->create_annotation(L"2D", L"e", nullptr));
    fr->picture->add_annotation(a, nullptr);
    struct case_t
    {
        double turn;    // of the ellipse's frame, degrees
        int expected;   // corner index
    };
    for (const case_t k : {case_t{0, 2}, case_t{180, 0}, case_t{30, 3}, case_t{-30, 2}}) {
        const double t = k.turn * std::numbers::pi / 180;
        a->orientation = identity_matrix4();
        a->orientation[0] = std::cos(t);
        a->orientation[1] = std::sin(t);
        a->orientation[4] = -std::sin(t);
        a->orientation[5] = std::cos(t);
        a->corners = {point3{-0.1, 0.1, 0}, point3{0.1, 0.1, 0}, point3{0.1, -0.1, 0}, point3{-0.1, -0.1, 0}};
        a->update_shape();
        canvas surface(200, 100);
        render_info info(fr);
        fr->cam->get_inverse_world_matrix(info.view, nullptr);
        info.projection = fr->cam->get_projection_matrix(0.5);
        double x = 0;
        double y = 0;
        ASSERT_EQ(a->get_label_anchor(surface.d, info, x, y), 1) << k.turn;
        const point3 want = a->to_image(a->corners[std::size_t(k.expected)]);
        EXPECT_NEAR(x, want.x, 1e-12) << k.turn;
        EXPECT_NEAR(y, want.y, 1e-12) << k.turn;
    }
}

} // namespace
} // namespace vemi::graphics::testing
