/*
 * Exercises a memory-backed dc by drawing into small bitmaps and checking pixels against what the
 * drawing conventions predict. Most tests clear the canvas with fill_white and then select a pen,
 * brush, font, clip or origins. They draw, then scan the whole target with read_pixel, either
 * through expect_pixels with a predicate or with their own loops. Text tests do not match glyph
 * pixels exactly: they find ink, taken as any pixel whose green is below 128 on white, and check
 * its bounds. Together the tests fix the half-open rectangle, undrawn line end, alternate fill
 * rule, clipping and origin rules the drawing code must keep.
 */
#include "platform/memory_dc.h"
#include "test_dc_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vemi::platform {
namespace {

using testing::bgra;
using testing::opaque;
using testing::read_pixel;

constexpr colorref white = 0xFFFFFF;
// Colours are built with rgb and compared through opaque(), which unpacks them with
// get_r/get_g/get_b, so no test depends on how a colorref packs its components.
constexpr colorref red = rgb(255, 0, 0);
constexpr colorref blue = rgb(0, 0, 255);
constexpr colorref green = rgb(0, 255, 0);

// Every pixel of the dc's bitmap is expected to be `inside` where the
// predicate holds and `outside` elsewhere.
template <typename Inside>
void expect_pixels(memory_dc& d, Inside inside, colorref in, colorref out, const std::string& label)
{
    // The scan covers the whole target, so a stray write anywhere fails. ASSERT_EQ returns from
    // this helper at the first mismatch, which keeps the failure output to one pixel.
    bitmap& b = d.target();
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            ASSERT_EQ(read_pixel(b, x, y), opaque(inside(x, y) ? in : out)) << label << " at " << x << "," << y;
}

// The whole canvas white (which also makes white the background colour).
void fill_white(memory_dc& d)
{
    // fill_solid_rect also sets bk_color as a side effect (checked in the first test), so callers
    // that draw opaque text set their own background afterwards.
    d.fill_solid_rect({0, 0, d.target().width(), d.target().height()}, white);
}

// A one-pixel red pen of `style` and a solid blue brush, for the shapes.
void select_red_pen_blue_brush(memory_dc& d, pen::style style)
{
    d.select_pen({style, 1, red});
    d.select_brush(brush::solid(blue));
}

TEST(dc, fill_solid_rect_covers_exactly_the_half_open_rectangle)
{
    // The cases are the whole canvas, an interior block, the single bottom-right pixel (9,7), and
    // {4,4,4,6}. That last one has zero width, so it must leave every pixel white.
    constexpr std::array<rect, 4> cases{{{0, 0, 10, 8}, {2, 3, 5, 4}, {9, 7, 10, 8}, {4, 4, 4, 6}}};
    for (const rect& r : cases) {
        memory_dc d(10, 8);
        fill_white(d);
        d.fill_solid_rect(r, red);
        expect_pixels(d, [&](int x, int y) { return r.contains({x, y}); }, red, white,
                      "rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                          "," + std::to_string(r.bottom));
        // This holds even for the empty rectangle, where no pixel changes.
        EXPECT_EQ(d.bk_color(), red) << "a solid fill sets the background colour";
    }
}

TEST(dc, rectangle_outline_and_interior)
{
    const rect r{2, 1, 8, 6};
    memory_dc d(10, 8);
    fill_white(d);
    select_red_pen_blue_brush(d, pen::style::solid);
    d.rectangle(r);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in = r.contains({x, y});
            // The one-pixel outline lies inside the half-open rectangle. For {2,1,8,6} the red
            // edges are columns 2 and 7 and rows 1 and 5, and blue fills x 3..6, y 2..5.
            const bool edge = in && (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
            ASSERT_EQ(read_pixel(d.target(), x, y), opaque(edge ? red : in ? blue : white)) << x << "," << y;
        }

    // Without a pen the fill stops one pixel short on the right and bottom.
    memory_dc n(10, 8);
    fill_white(n);
    select_red_pen_blue_brush(n, pen::style::null);
    n.rectangle(r);
    // With a null pen the brush covers x 2..6 and y 1..4, i.e. {2,1,7,5}. A caller that switches
    // to a null pen must add one to right and bottom to fill the same area.
    expect_pixels(n, [&](int x, int y) { return x >= 2 && x < 7 && y >= 1 && y < 5; }, blue, white, "null pen");
}

TEST(dc, line_to_leaves_the_end_point_undrawn)
{
    struct line_case
    {
        point from, to;
        std::vector<point> drawn;
    };
    // Each case lists exactly the red pixels. The end point, (5,2), (3,1) or (3,3), stays white in
    // every direction, including the diagonal, which steps one pixel in x and y at a time.
    const std::array<line_case, 3> cases{{
        {{1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {{3, 5}, {3, 1}, {{3, 5}, {3, 4}, {3, 3}, {3, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
    }};
    for (const line_case& c : cases) {
        memory_dc d(8, 8);
        fill_white(d);
        d.select_pen({pen::style::solid, 1, red});
        d.move_to(c.from.x, c.from.y);
        d.line_to(c.to.x, c.to.y);
        expect_pixels(
            d,
            [&](int x, int y) {
                // A linear search is enough for at most four listed points per case.
                for (const point& p : c.drawn)
                    if (p == point{x, y})
                        return true;
                return false;
            },
            red, white, "line to " + std::to_string(c.to.x) + "," + std::to_string(c.to.y));
    }
}

TEST(dc, ellipse_stays_inside_its_box)
{
    // The box is 12 by 8, so the ellipse may use only x 2..13 and y 2..9.
    const rect box{2, 2, 14, 10};
    memory_dc d(16, 12);
    fill_white(d);
    select_red_pen_blue_brush(d, pen::style::solid);
    d.ellipse(box);
    bitmap& b = d.target();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            // Only pixels outside the box are asserted: inside, the curve's exact pixels are left
            // to the implementation, apart from the points checked below.
            if (!box.contains({x, y})) {
                ASSERT_EQ(read_pixel(b, x, y), opaque(white)) << x << "," << y;
            }
        }
    EXPECT_EQ(read_pixel(b, 8, 6), opaque(blue)) << "centre";
    // The corners of the box stay white because the curve bends away from them. The outline must
    // instead reach each side at its middle: (8,2), (8,9), (2,6) and (13,6).
    for (const point corner : {point{2, 2}, point{13, 2}, point{2, 9}, point{13, 9}})
        EXPECT_EQ(read_pixel(b, corner.x, corner.y), opaque(white)) << corner.x << "," << corner.y;
    // The outline touches all four sides of the box.
    EXPECT_EQ(read_pixel(b, 8, 2), opaque(red));
    EXPECT_EQ(read_pixel(b, 8, 9), opaque(red));
    EXPECT_EQ(read_pixel(b, 2, 6), opaque(red));
    EXPECT_EQ(read_pixel(b, 13, 6), opaque(red));
}

TEST(dc, polygon_fills_with_the_alternate_rule)
{
    memory_dc d(12, 12);
    fill_white(d);
    select_red_pen_blue_brush(d, pen::style::null);
    // With a null pen only the brush shows. (5,5) is inside the square and (0,0) is outside it.
    const std::array<point, 4> square{{{1, 1}, {11, 1}, {11, 11}, {1, 11}}};
    d.polygon(square);
    EXPECT_EQ(read_pixel(d.target(), 5, 5), opaque(blue));
    EXPECT_EQ(read_pixel(d.target(), 0, 0), opaque(white));
    // A pentagram's centre is covered twice: the alternate rule leaves it empty.
    memory_dc s(40, 40);
    fill_white(s);
    select_red_pen_blue_brush(s, pen::style::null);
    // Joining every second point of a star traces crossing edges. (20,22) lies in the inner
    // pentagon, crossed twice, and must stay white. (20,5) lies in the top tip, crossed once, and
    // must be blue.
    const std::array<point, 5> star{{{20, 0}, {32, 38}, {1, 14}, {39, 14}, {8, 38}}};
    s.polygon(star);
    EXPECT_EQ(read_pixel(s.target(), 20, 22), opaque(white));
    EXPECT_EQ(read_pixel(s.target(), 20, 5), opaque(blue));
}

TEST(dc, clip_region_with_a_hole_is_respected)
{
    const region outer(rect{1, 1, 9, 7});
    const region hole(rect{3, 2, 6, 5});
    memory_dc d(10, 8);
    fill_white(d);
    const region clip = outer.subtracted(hole);
    d.select_clip_region(&clip);
    // The clip box is the bounding rectangle of the region, so the hole does not shrink it.
    EXPECT_EQ(d.clip_box(), (rect{1, 1, 9, 7}));
    d.fill_solid_rect({0, 0, 10, 8}, red);
    // The full-canvas fill reaches only the ring between outer and hole: the hole {3,2,6,5} stays
    // white.
    expect_pixels(d, [&](int x, int y) { return clip.contains({x, y}); }, red, white, "region minus hole");

    // Passing nullptr drops the clip region, so the white fill below reaches the whole canvas
    // again before the next clip is built.
    d.select_clip_region(nullptr);
    d.fill_solid_rect({0, 0, 10, 8}, white);
    d.intersect_clip_rect({2, 2, 8, 6});
    // Excluding {4,0,5,8} from the clip {2,2,8,6} removes only column 4, which splits the clip
    // into two pieces.
    d.exclude_clip_rect({4, 0, 5, 8});
    d.fill_solid_rect({0, 0, 10, 8}, red);
    expect_pixels(d, [](int x, int y) { return x >= 2 && x < 8 && y >= 2 && y < 6 && x != 4; }, red, white,
                  "intersect then exclude");
}

TEST(dc, origins_shift_drawing_and_clip_rectangles)
{
    memory_dc d(10, 8);
    fill_white(d);
    // With these origins a logical point maps to device point logical - window_org + viewport_org,
    // so logical (5,4) is device (1,1).
    d.set_window_org({5, 4});
    d.set_viewport_org({1, 1});
    // Logical (5, 4) is device (1, 1).
    d.intersect_clip_rect({5, 4, 9, 7});  // device 1..4 x 1..3
    // clip_box answers in logical coordinates, so it returns the rectangle as it was given.
    EXPECT_EQ(d.clip_box(), (rect{5, 4, 9, 7}));
    // The fill starts at logical (4,3), which is device (0,0), and runs past the canvas. Only the
    // clip, device {1,1,5,4}, turns red.
    d.fill_solid_rect({4, 3, 20, 20}, red);
    expect_pixels(d, [](int x, int y) { return x >= 1 && x < 5 && y >= 1 && y < 4; }, red, white, "origins");
    // offset_viewport_org returns the previous origin (1,1) and moves it by (2,0), so the origin
    // afterwards is (3,1).
    EXPECT_EQ(d.offset_viewport_org(2, 0), (point{1, 1}));
    EXPECT_EQ(d.viewport_org(), (point{3, 1}));
}

TEST(dc, bit_blt_copies_exactly_the_source_rectangle)
{
    memory_dc source(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            source.fill_solid_rect({x, y, x + 1, y + 1}, rgb(std::uint8_t(x * 40), std::uint8_t(y * 40), 7));
    memory_dc target(8, 8);
    fill_white(target);
    // Copies 2 by 3 pixels from source (1,1) to target (3,2), so target (x,y) receives source
    // (x-2, y-1). For example, target (4,4) receives source (2,3).
    ASSERT_TRUE(target.bit_blt(3, 2, 2, 3, source, 1, 1));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 3 && x < 5 && y >= 2 && y < 5;
            const colorref expected = in ? rgb(std::uint8_t((x - 2) * 40), std::uint8_t((y - 1) * 40), 7) : white;
            ASSERT_EQ(read_pixel(target.target(), x, y), opaque(expected)) << x << "," << y;
        }
    // Alpha is copied unchanged.
    bitmap translucent(2, 1, pixel_format::bgra32_premultiplied);
    testing::write_pixel(translucent, 1, 0, {10, 20, 30, 40});
    // bit_blt writes alpha as stored, so target pixels afterwards need not be opaque and are
    // compared as raw bgra.
    ASSERT_TRUE(target.bit_blt(0, 0, 2, 1, translucent, 0, 0));
    EXPECT_EQ(read_pixel(target.target(), 0, 0), (bgra{0, 0, 0, 0}));
    EXPECT_EQ(read_pixel(target.target(), 1, 0), (bgra{10, 20, 30, 40}));
}

TEST(dc, stretch_blt_nearest_and_halftone)
{
    // A 2 x 2 source: grey 0 and 240 on the top row, 120 and 60 below.
    bitmap source(2, 2, pixel_format::bgr24);
    // Written row by row: i % 2 is the column and i / 2 the row.
    const std::array<std::uint8_t, 4> grey{0, 240, 120, 60};
    for (int i = 0; i < 4; ++i)
        testing::write_pixel(source, i % 2, i / 2, {grey[i], grey[i], grey[i], 255});

    memory_dc nearest(4, 4);
    // The default mode is nearest neighbour: each source pixel becomes a 2 by 2 block. Target
    // (3,1), for example, reads grey[0*2+1] = 240.
    ASSERT_TRUE(nearest.stretch_blt(0, 0, 4, 4, source, 0, 0, 2, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t g = grey[(y / 2) * 2 + x / 2];
            ASSERT_EQ(read_pixel(nearest.target(), x, y), (bgra{g, g, g, 255})) << x << "," << y;
        }

    // Bilinear with pixel centres: target column x samples source column
    // (x + 0.5) / 2 - 0.5, clamped at the edges; so the top row goes
    // 0, 60, 180, 240 and the left column 0, 30, 90, 120.
    memory_dc smooth(4, 4);
    smooth.set_stretch_mode(stretch_mode::halftone);
    ASSERT_TRUE(smooth.stretch_blt(0, 0, 4, 4, source, 0, 0, 2, 2));
    struct sample
    {
        int x, y, value;
    };
    // For example, target column 1 samples 0.25, giving 0 + 0.25 * 240 = 60, and column 2 samples
    // 0.75, giving 180. At (3,3) both coordinates clamp to source (1,1), which is 60. A tolerance
    // of 2 allows for rounding.
    constexpr std::array<sample, 7> samples{{{0, 0, 0}, {1, 0, 60}, {2, 0, 180}, {3, 0, 240}, {0, 1, 30}, {0, 2, 90}, {3, 3, 60}}};
    for (const sample& s : samples)
        EXPECT_NEAR(read_pixel(smooth.target(), s.x, s.y).g, s.value, 2) << s.x << "," << s.y;
}

TEST(dc, draw_text_lands_inside_its_rectangle)
{
    struct text_case
    {
        unsigned format;
        const char* label;
    };
    // Two of the four cases mix horizontal and vertical placement, and the last one wraps instead
    // of taking a single line.
    constexpr std::array<text_case, 4> cases{{{dt_left | dt_singleline | dt_vcenter, "left"},
                                              {dt_center | dt_singleline | dt_vcenter, "center"},
                                              {dt_right | dt_singleline | dt_bottom, "right bottom"},
                                              {dt_left | dt_wordbreak, "word break"}}};
    // The box has its centre at (60,21) and its inner right and bottom edges at 109 and 35.
    const rect box{10, 6, 110, 36};
    std::vector<int> ink_left;
    for (const text_case& c : cases) {
        memory_dc d(120, 44);
        fill_white(d);
        d.select_font({L"Arial", -14, 700, false, false});
        d.set_text_color(0);
        d.set_bk_mode(background_mode::transparent);
        // draw_text gets a copy, so box stays unchanged for the containment checks.
        rect r = box;
        const int height = d.draw_text(L"Img", r, c.format);
        EXPECT_GT(height, 0) << c.label;
        int left = 1000, right = -1, top = 1000, bottom = -1;
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 120; ++x)
                if (read_pixel(d.target(), x, y).g < 128) {
                    // Any ink outside the box fails, whatever the alignment.
                    ASSERT_TRUE(box.contains({x, y})) << c.label << ": ink outside the rectangle at " << x << "," << y;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << c.label << ": no ink";
        const int ink_centre_x = (left + right) / 2, ink_centre_y = (top + bottom) / 2;
        // Only the horizontal bits pick a branch, so the left and word-break cases both take the
        // default.
        switch (c.format & (dt_center | dt_right)) {
        case dt_center:
            EXPECT_NEAR(ink_centre_x, 60, 3) << c.label;
            EXPECT_NEAR(ink_centre_y, 21, 4) << c.label;
            break;
        case dt_right:
            // The lower bounds 104 and 30 leave room for glyph side bearing and descent below the
            // box's right and bottom edges.
            EXPECT_GE(right, 104) << c.label;
            EXPECT_GE(bottom, 30) << c.label;
            break;
        default:
            // Left-aligned ink must begin within 3 pixels of the box's left edge at 10.
            EXPECT_LE(left, 13) << c.label;
        }
    }
}

// A text drawn again into a box of the same size, moved by whole pixels,
// looks as the first drawing moved by as much (the text's place may be
// remembered); a box of another width places it anew.  The background
// shows the rectangle the text was given.
TEST(dc, text_drawn_again_lands_where_it_did_moved_with_its_box)
{
    struct text_case
    {
        unsigned format;
        const wchar_t* text;
        const char* label;
    };
    constexpr std::array<text_case, 3> cases{{{dt_right | dt_singleline | dt_vcenter, L"Again Rq 1", "right"},
                                              {dt_center | dt_singleline | dt_bottom, L"Again Rq 2", "center"},
                                              {dt_left | dt_wordbreak, L"Again Rq 3 and more", "word break"}}};
    // Each drawing gets its own heap dc, returned so that its bitmap stays alive for comparison.
    // The opaque red background makes the area painted behind the text visible in the comparison
    // too.
    const auto draw = [](const text_case& c, const rect& box, int& height) {
        auto d = std::make_unique<memory_dc>(160, 60);
        fill_white(*d);
        d->select_font({L"Arial", -13, 400, false, false});
        d->set_text_color(0);
        d->set_bk_color(red);
        d->set_bk_mode(background_mode::opaque);
        rect r = box;
        height = d->draw_text(c.text, r, c.format);
        return d;
    };
    for (const text_case& c : cases) {
        const rect box{4, 3, 104, 33};
        int first_height = 0, moved_height = 0, narrow_height = 0;
        const auto first = draw(c, box, first_height);
        // The box is moved by (37,21), and the loops compare only the part of the first image that
        // still lands on the 160 by 60 canvas after that shift.
        const auto moved = draw(c, rect{box.left + 37, box.top + 21, box.right + 37, box.bottom + 21}, moved_height);
        EXPECT_GT(first_height, 0) << c.label;
        EXPECT_EQ(moved_height, first_height) << c.label;
        for (int y = 0; y + 21 < 60; ++y)
            for (int x = 0; x + 37 < 160; ++x)
                ASSERT_EQ(read_pixel(moved->target(), x + 37, y + 21), read_pixel(first->target(), x, y))
                    << c.label << " at " << x << "," << y;
        if (c.format & dt_right) {
            // Right-aligned into a box 20 pixels narrower: the ink ends 20
            // pixels further left.
            const auto narrow = draw(c, rect{box.left, box.top, box.right - 20, box.bottom}, narrow_height);
            EXPECT_EQ(narrow_height, first_height) << c.label;
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x + 20 < 160; ++x)
                    ASSERT_EQ(read_pixel(narrow->target(), x, y), read_pixel(first->target(), x + 20, y))
                        << c.label << " narrower, at " << x << "," << y;
        }
    }
}

TEST(dc, measuring_text)
{
    // The canvas is tiny because only measurements are needed here.
    memory_dc d(4, 4);
    d.select_font({L"MS Shell Dlg", -12, 400, false, false});
    const text_metrics m = d.get_text_metrics();
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GE(m.height, 12);
    EXPECT_GT(m.ave_char_width, 0);
    const size one = d.text_extent(L"Hello");
    const size two = d.text_extent(L"Hello Hello");
    EXPECT_EQ(one.cy, m.height);
    // The second string is more than twice as wide because of the space between the words.
    EXPECT_GT(two.cx, 2 * one.cx);

    rect single{5, 7, 5, 7};
    // With dt_calcrect the rectangle is grown from its top-left corner to the text's size, and the
    // return value is the text height.
    EXPECT_EQ(d.draw_text(L"Hello", single, dt_calcrect | dt_singleline), m.height);
    EXPECT_EQ(single, (rect{5, 7, 5 + one.cx, 7 + m.height}));

    rect two_lines{0, 0, 0, 0};
    d.draw_text(L"Hello\nHello Hello", two_lines, dt_calcrect);
    // For several lines the width is that of the widest line, "Hello Hello".
    EXPECT_EQ(two_lines.width(), two.cx);
    EXPECT_GE(two_lines.height(), 2 * m.height);

    // Word break wraps at the rectangle's width.
    rect wrapped{0, 0, one.cx + 2, 0};
    d.draw_text(L"Hello Hello", wrapped, dt_calcrect | dt_wordbreak);
    EXPECT_GE(wrapped.height(), 2 * m.height);
    EXPECT_LE(wrapped.width(), one.cx + 2);

    // A prefix '&' takes no room unless dt_noprefix is given.
    rect prefixed{0, 0, 0, 0}, plain{0, 0, 0, 0};
    d.draw_text(L"&Hello", prefixed, dt_calcrect | dt_singleline);
    d.draw_text(L"&Hello", plain, dt_calcrect | dt_singleline | dt_noprefix);
    // Without dt_noprefix the '&' marks the next letter and takes no width. With dt_noprefix it is
    // measured as an ordinary character.
    EXPECT_EQ(prefixed.width(), one.cx);
    EXPECT_GT(plain.width(), one.cx);
}

TEST(dc, font_heights_weights_and_styles)
{
    // A negative height is the em height, a positive one the cell height.
    struct height_case
    {
        int height;
        int min_cell, max_cell;
    };
    // A height of 20 gives a cell of about 20 pixels. -20 gives a larger cell, 21..26, because
    // internal leading is added above the em.
    constexpr std::array<height_case, 3> heights{{{20, 19, 21}, {-20, 21, 26}, {-11, 12, 15}}};
    for (const height_case& c : heights) {
        memory_dc d(4, 4);
        d.select_font({L"Tahoma", c.height, 400, false, false});
        const int cell = d.get_text_metrics().height;
        EXPECT_GE(cell, c.min_cell) << c.height;
        EXPECT_LE(cell, c.max_cell) << c.height;
    }

    // Returns one flag per pixel of a 120 by 30 canvas, true where "Hello" left ink, so that
    // drawings in different styles can be compared.
    auto ink = [](const font& f) {
        memory_dc d(120, 30);
        fill_white(d);
        d.set_bk_mode(background_mode::transparent);
        d.select_font(f);
        d.text_out(2, 2, L"Hello");
        std::vector<bool> inked;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                inked.push_back(read_pixel(d.target(), x, y).g < 128);
        return inked;
    };
    auto count = [](const std::vector<bool>& v) { return std::count(v.begin(), v.end(), true); };
    const auto regular = ink({L"Arial", -16, 400, false, false});
    const auto bold = ink({L"Arial", -16, 700, false, false});
    const auto italic = ink({L"Arial", -16, 400, true, false});
    const auto underlined = ink({L"Arial", -16, 400, false, true});
    // Bold must ink over a quarter more pixels than regular. Italic must give a different mask but
    // may not change the count. An underline must add over 20 pixels.
    EXPECT_GT(count(bold), count(regular) * 5 / 4);
    EXPECT_NE(italic, regular);
    EXPECT_GT(count(underlined), count(regular) + 20);
}

TEST(dc, end_ellipsis_keeps_a_long_line_inside)
{
    memory_dc d(60, 20);
    fill_white(d);
    d.set_bk_mode(background_mode::transparent);
    rect r{0, 0, 40, 20};
    // dt_noclip lets ink go past x 40, so staying inside the rectangle must come from the ellipsis
    // shortening the line.
    d.draw_text(L"A very long report name", r, dt_left | dt_singleline | dt_end_ellipsis | dt_noclip);
    int right = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (read_pixel(d.target(), x, y).g < 128)
                right = std::max(right, x);
    // At least half the rectangle's width carries ink, so the line was shortened rather than
    // dropped.
    EXPECT_GE(right, 20);
    EXPECT_LT(right, 40);
}

TEST(dc, text_out_alignment_and_opaque_background)
{
    struct align_case
    {
        unsigned align;
        int min_x, max_x; // where the ink may be, around x = 50
    };
    // Text drawn at x = 50 must extend right of 50 when left-aligned, end before 50 when
    // right-aligned, and lie within 25 of 50 either way when centred.
    constexpr std::array<align_case, 3> cases{{{ta_left | ta_top, 50, 99}, {ta_right | ta_top, 0, 49}, {ta_center | ta_top, 25, 75}}};
    for (const align_case& c : cases) {
        memory_dc d(100, 30);
        fill_white(d);
        d.set_text_align(c.align);
        d.set_bk_mode(background_mode::opaque);
        d.set_bk_color(green);
        d.text_out(50, 5, L"Test");
        const size extent = d.text_extent(L"Test");
        int background = 0, left = 1000, right = -1;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) {
                const bgra p = read_pixel(d.target(), x, y);
                if (p == opaque(green))
                    ++background;
                if (p.g < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        EXPECT_GE(left, c.min_x) << c.align;
        EXPECT_LE(right, c.max_x) << c.align;
        // In opaque mode the green background fills the text cell. Its green pixels must cover
        // more than a third of the extent's area; the rest may be ink or antialiased edges.
        EXPECT_GT(background, extent.cx * extent.cy / 3) << c.align;
    }
}

} // namespace
} // namespace vemi::platform
