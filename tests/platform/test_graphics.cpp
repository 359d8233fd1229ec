/*
 * Tests the 2-D drawing layer by drawing into small premultiplied BGRA bitmaps, or one memory dc,
 * and then reading single pixels back through shared helpers. Each test sets one piece of graphics
 * state and checks which pixels took ink: matrix order, pixel offset, dash pattern, line cap,
 * world transform, image interpolation and compositing, clip, a path, or text. Most drawing
 * happens inside a nested block, so pixels are read only after the graphics object is gone.
 * Several tests are table-driven: each row pairs one setting with its expected outcome, and the
 * setting is streamed into the failure message so a failing row is named.
 */
#include "platform/graphics.h"
#include "platform/memory_dc.h"
#include "test_dc_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace vemi::platform {
namespace {

using testing::bgra;
using testing::read_pixel;
using testing::write_pixel;

// Opaque colours, with alpha passed first to make_argb; red has no green, so inked() would also
// count it.
constexpr argb opaque_red = make_argb(255, 255, 0, 0);
constexpr argb opaque_black = make_argb(255, 0, 0, 0);

// Every pixel starts opaque white, so any dark drawing lowers green and inked() finds it. The
// tests that read alpha coverage use a plain bitmap instead.
bitmap white_bitmap(int w, int h)
{
    bitmap b(w, h, pixel_format::bgra32_premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            write_pixel(b, x, y, {255, 255, 255, 255});
    return b;
}

// Green below 128 counts as ink. Black gives 0 and white gives 255, so an anti-aliased black edge
// counts once it covers about half the pixel.
bool inked(bitmap& b, int x, int y) { return read_pixel(b, x, y).g < 128; }

TEST(graphics_matrix, operations_compose_in_the_order_asked)
{
    struct matrix_case
    {
        matrix_order order;
        pointf expected; // image of (1, 0) after translate (10, 0) and then rotate 90 with the order
    };
    // Appended, the rotation comes after the translation: (11, 0) -> (0, 11).
    // Prepended, it comes first: (1, 0) -> (0, 1) -> (10, 1).
    constexpr std::array<matrix_case, 2> cases{{{matrix_order::append, {0, 11}}, {matrix_order::prepend, {10, 1}}}};
    for (const matrix_case& c : cases) {
        matrix m;
        m.translate(10, 0);
        // Only the rotation's order varies between the two rows; the translation uses the default
        // order in both.
        m.rotate(90, c.order);
        const pointf p = m.transform({1, 0});
        EXPECT_NEAR(p.x, c.expected.x, 1e-5) << int(c.order);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5) << int(c.order);
    }
    // The scale comes first and the appended translation second, so (7, -3) goes to (14, -12) and
    // then to (17, -7); the inverse must bring it back.
    matrix s;
    s.scale(2, 4);
    s.translate(3, 5, matrix_order::append);
    matrix inverse = s;
    ASSERT_TRUE(inverse.invert());
    const pointf back = inverse.transform(s.transform({7, -3}));
    EXPECT_NEAR(back.x, 7, 1e-5);
    EXPECT_NEAR(back.y, -3, 1e-5);
    matrix singular{1, 2, 2, 4, 0, 0};
    EXPECT_FALSE(singular.invert());
    EXPECT_EQ(singular, (matrix{1, 2, 2, 4, 0, 0}));
}

TEST(graphics, pixel_offset_mode_decides_where_integer_edges_fall)
{
    struct offset_case
    {
        pixel_offset_mode mode;
        int edge_alpha_left;  // coverage of pixel 2 (the left edge at x = 2)
        int edge_alpha_right; // coverage of pixel 6 (the right edge at x = 6)
    };
    // With offset none, integer coordinates are pixel centres: the edges cut
    // pixels 2 and 6 in half.  With half, they are pixel corners.
    constexpr std::array<offset_case, 2> cases{{{pixel_offset_mode::half, 255, 0}, {pixel_offset_mode::none, 128, 128}}};
    // The rectangle spans x from 2 to 6, and the alpha tolerance of 2 allows for rounding. Pixel
    // (4, 4) is fully inside in both modes, so it must be exactly opaque red, written in b, g, r,
    // a order.
    for (const offset_case& c : cases) {
        bitmap b(10, 10, pixel_format::bgra32_premultiplied);
        {
            graphics g(b);
            g.set_smoothing_mode(smoothing_mode::anti_alias);
            g.set_pixel_offset_mode(c.mode);
            g.fill_rectangle(opaque_red, {2, 2, 4, 4});
        }
        EXPECT_NEAR(read_pixel(b, 2, 4).a, c.edge_alpha_left, 2) << int(c.mode);
        EXPECT_NEAR(read_pixel(b, 6, 4).a, c.edge_alpha_right, 2) << int(c.mode);
        EXPECT_EQ(read_pixel(b, 4, 4), (bgra{0, 0, 255, 255})) << int(c.mode);
    }
}

TEST(graphics, dashes_are_counted_in_pen_widths_and_end_flat)
{
    struct dash_case
    {
        float width;
        std::vector<float> pattern;
        std::vector<int> runs; // on, off, on ... in pixels along the line
    };
    // Pattern lengths are multiplied by the pen width, and the 36-pixel line ends partway through
    // a gap. Width 1: runs 5, 5 repeat until 35 pixels, and the last run, at an odd index, is 1
    // pixel of gap. Width 2: {5, 5, 5, 4} becomes 10, 10, 10, 8, cut to 6 at 36. The exact runs
    // also show that the round caps asked for do not widen the dashes.
    const std::array<dash_case, 2> cases{{{1, {5, 5}, {5, 5, 5, 5, 5, 5, 5, 1}}, {2, {5, 5, 5, 4}, {10, 10, 10, 6}}}};
    for (const dash_case& c : cases) {
        bitmap b = white_bitmap(60, 8);
        {
            graphics g(b);
            g.set_pixel_offset_mode(pixel_offset_mode::half);
            graphics_pen p{opaque_black, c.width, line_cap::round, line_cap::round, dash_style::custom, c.pattern};
            g.draw_line(p, {0, 4}, {36, 4}); // ends in a gap: no end cap
        }
        // The line's own round end cap would reach past x = 36, so these pixels must stay white.
        for (int x = 36; x < 60; ++x)
            ASSERT_FALSE(inked(b, x, 4)) << "width " << c.width << " past the end at " << x;
        // The runs are walked in order: a run at an even index must be inked throughout, and one
        // at an odd index must be blank throughout.
        int x = 0;
        for (std::size_t i = 0; i < c.runs.size(); ++i)
            for (int k = 0; k < c.runs[i]; ++k, ++x)
                ASSERT_EQ(inked(b, x, 4), i % 2 == 0) << "width " << c.width << " at x " << x;
    }
}

TEST(graphics, line_caps_extend_or_not)
{
    struct cap_case
    {
        line_cap cap;
        bool beyond_end; // is the pixel 2 past the end inked?
    };
    constexpr std::array<cap_case, 3> cases{{{line_cap::flat, false}, {line_cap::square, true}, {line_cap::round, true}}};
    for (const cap_case& c : cases) {
        bitmap b = white_bitmap(40, 20);
        {
            graphics g(b);
            g.set_pixel_offset_mode(pixel_offset_mode::half);
            // The pen is 8 wide, so it reaches 4 pixels each side of y = 10. Row 7 is inside that
            // band and row 15 is outside it. A flat cap stops at x = 30, while a square or round
            // cap reaches 4 further and covers x = 31.
            g.draw_line({opaque_black, 8, c.cap, c.cap, dash_style::solid, {}}, {10, 10}, {30, 10});
        }
        EXPECT_TRUE(inked(b, 20, 10)) << int(c.cap);
        EXPECT_TRUE(inked(b, 29, 7)) << int(c.cap);
        EXPECT_EQ(inked(b, 31, 10), c.beyond_end) << int(c.cap);
        EXPECT_FALSE(inked(b, 20, 15)) << int(c.cap);
    }
}

TEST(graphics, transforms_move_shapes)
{
    bitmap b = white_bitmap(40, 40);
    {
        graphics g(b);
        g.set_pixel_offset_mode(pixel_offset_mode::half);
        g.translate_transform(20, 20);
        // The prepended scale acts before the translation, so the radius-5 ellipse at the origin
        // becomes radius 10 around (20, 20). Pixel (28, 20) is 8 from the centre and inside; (32,
        // 20) is 12 away and (28, 28) about 11.3 away, both outside.
        g.scale_transform(2, 2);            // prepended: scale, then move
        g.fill_ellipse(opaque_black, {-5, -5, 10, 10}); // radius 10 around (20, 20)
        EXPECT_EQ(g.transform(), (matrix{2, 0, 0, 2, 20, 20}));
    }
    EXPECT_TRUE(inked(b, 20, 20));
    EXPECT_TRUE(inked(b, 28, 20));
    EXPECT_FALSE(inked(b, 32, 20));
    EXPECT_FALSE(inked(b, 28, 28));
}

TEST(graphics, images_nearest_or_bilinear_copied_or_blended)
{
    bitmap source(2, 2, pixel_format::bgra32_premultiplied);
    // The greys fill the 2x2 source in row order: 0 and 240 on the top row, 120 and 60 on the
    // bottom.
    constexpr std::array<std::uint8_t, 4> grey{0, 240, 120, 60};
    for (int i = 0; i < 4; ++i)
        write_pixel(source, i % 2, i / 2, {grey[i], grey[i], grey[i], 255});

    bitmap nearest(4, 4, pixel_format::bgra32_premultiplied);
    {
        graphics g(nearest);
        g.set_interpolation_mode(interpolation_mode::nearest_neighbor);
        g.draw_image(source, rectf{0, 0, 4, 4});
    }
    // Nearest-neighbour scaling by 2 gives each source pixel a 2x2 block, so destination (x, y)
    // takes source index (y/2)*2 + x/2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(read_pixel(nearest, x, y).g, grey[(y / 2) * 2 + x / 2]) << x << "," << y;

    // Bilinear with pixel centres (see the dc's halftone stretch).
    bitmap smooth(4, 4, pixel_format::bgra32_premultiplied);
    {
        graphics g(smooth);
        g.set_interpolation_mode(interpolation_mode::bilinear);
        g.draw_image(source, rectf{0, 0, 4, 4});
    }
    // The destination centre maps to source coordinate (d + 0.5) / 2. For x = 1 that is 0.75, a
    // quarter of the way from the centre 0.5 to the centre 1.5, giving 240 * 0.25 = 60. For x = 2
    // it is 1.25, giving 180. At (0, 2), x = 0.25 clamps to column 0 and y = 1.25 gives 120 * 0.75
    // = 90.
    EXPECT_NEAR(read_pixel(smooth, 1, 0).g, 60, 3);
    EXPECT_NEAR(read_pixel(smooth, 2, 0).g, 180, 3);
    EXPECT_NEAR(read_pixel(smooth, 0, 2).g, 90, 3);

    // Half-transparent red over opaque white: copied, it stays as it is;
    // blended, white shows through.
    bitmap half(1, 1, pixel_format::bgra32_premultiplied);
    // Half-alpha red, stored premultiplied, so red is 128 rather than 255.
    write_pixel(half, 0, 0, {0, 0, 128, 128});
    struct blend_case
    {
        compositing_mode mode;
        bgra expected;
    };
    constexpr std::array<blend_case, 2> blends{{{compositing_mode::source_copy, {0, 0, 128, 128}},
                                                {compositing_mode::source_over, {127, 127, 255, 255}}}};
    for (const blend_case& c : blends) {
        bitmap target = white_bitmap(1, 1);
        {
            graphics g(target);
            g.set_compositing_mode(c.mode);
            g.draw_image(half, 0, 0);
        }
        const bgra got = read_pixel(target, 0, 0);
        EXPECT_NEAR(got.b, c.expected.b, 1) << int(c.mode);
        EXPECT_NEAR(got.r, c.expected.r, 1) << int(c.mode);
        EXPECT_EQ(got.a, c.expected.a) << int(c.mode);
    }
}

TEST(graphics, clip_on_a_dc_keeps_the_dc_clip)
{
    memory_dc d(20, 10);
    d.fill_solid_rect({0, 0, 20, 10}, 0xFFFFFF);
    const region left(rect{0, 0, 10, 10});
    d.select_clip_region(&left);
    {
        graphics g(d);
        g.set_pixel_offset_mode(pixel_offset_mode::half);
        // The graphics clip intersects the dc's left-half region, so only x from 5 to 9 and y from
        // 0 to 4 can be painted.
        g.set_clip({5, 0, 15, 5});
        g.fill_rectangle(opaque_black, {0, 0, 20, 10});
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(inked(d.target(), x, y), x >= 5 && x < 10 && y < 5) << x << "," << y;
    // The dc's own state is untouched: it still clips to its region.
    d.fill_solid_rect({0, 0, 20, 10}, 0);
    // The dc fill uses colour 0 (black), yet (15, 8), outside the dc's region, must stay white.
    EXPECT_EQ(read_pixel(d.target(), 15, 8), (bgra{255, 255, 255, 255}));
}

TEST(graphics, rounded_box_path)
{
    // Four arcs of diameter 10 round the corners of (2, 2, 30, 20).
    const float x = 2, y = 2, w = 30, h = 20, dm = 10;
    graphics_path path;
    path.add_arc({x, y, dm, dm}, 180, 90);
    // The right and bottom arcs sit at x + w - dm - 1 = 21 and y + h - dm - 1 = 11, so the figure
    // ends at 31 across and 21 down. That gives the bounds width 29 and height 19 checked below.
    path.add_arc({x + w - dm - 1, y, dm, dm}, 270, 90);
    path.add_arc({x + w - dm - 1, y + h - dm - 1, dm, dm}, 0, 90);
    path.add_arc({x, y + h - dm - 1, dm, dm}, 90, 90);
    path.close_figure();
    const rectf bounds = path.bounds();
    EXPECT_NEAR(bounds.x, 2, 1e-4);
    EXPECT_NEAR(bounds.width, 29, 1e-4);
    EXPECT_NEAR(bounds.height, 19, 1e-4);
    bitmap b = white_bitmap(40, 30);
    {
        graphics g(b);
        g.set_smoothing_mode(smoothing_mode::anti_alias);
        g.fill_path(opaque_black, path);
    }
    EXPECT_TRUE(inked(b, 16, 12));
    EXPECT_TRUE(inked(b, 16, 3));
    // Corner (30, 20) lies about 6.4 from the bottom-right arc's centre (26, 16), beyond its
    // radius of 5.
    EXPECT_FALSE(inked(b, 2, 2)) << "the corner is rounded off";
    EXPECT_FALSE(inked(b, 30, 20)) << "the corner is rounded off";
}

TEST(graphics, text_measures_typographically_and_draws_inside_its_box)
{
    bitmap b = white_bitmap(200, 80);
    graphics g(b);
    const graphics_font font{L"Arial", 12, font_style::regular};
    ASSERT_TRUE(font.is_available());
    const auto one = g.measure_string(L"Hello", font, pointf{0, 0});
    const auto two = g.measure_string(L"Hello Hello", font, pointf{0, 0});
    ASSERT_TRUE(one && two);
    EXPECT_GE(one->height, 16.0f) << "12 points at 96 pixels an inch is a 16-pixel em";
    EXPECT_LT(one->height, 24.0f);
    // Both strings are one line, so their heights match; the doubled text is wider than twice
    // "Hello" because it also holds the space.
    EXPECT_NEAR(two->height, one->height, 1e-3);
    EXPECT_GT(two->width, 2 * one->width);

    // Wrapping in a box, and only whole lines in a short box.
    const auto wrapped = g.measure_string(L"Hello Hello", font, rectf{0, 0, one->width + 4, 0});
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(wrapped->height, 2 * one->height, 1e-3);
    const auto too_short = g.measure_string(L"Hello", font, rectf{0, 0, 100, one->height / 2});
    ASSERT_TRUE(too_short);
    // A box only half a line high fits no whole line, so the measured height is 0.
    EXPECT_EQ(too_short->height, 0.0f);

    // Centred on a point.
    const auto centred = g.measure_string(L"Hello", font, pointf{100, 40},
                                          string_format{string_alignment::center, string_alignment::center});
    ASSERT_TRUE(centred);
    EXPECT_NEAR(centred->x + centred->width / 2, 100, 1e-3);
    EXPECT_NEAR(centred->y + centred->height / 2, 40, 1e-3);

    g.set_text_rendering(text_rendering::antialias_grid_fit);
    g.draw_string(L"Hello", font, opaque_black, pointf{100, 40},
                  string_format{string_alignment::center, string_alignment::center});
    // Drawing uses the same point and format as the centred measurement, so every inked pixel must
    // fall inside that box with 1 pixel of slack. More than 20 inked pixels rules out a blank
    // result.
    int ink = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            if (inked(b, x, y)) {
                ++ink;
                ASSERT_GE(x, int(centred->x) - 1) << x << "," << y;
                ASSERT_LE(x, int(centred->x + centred->width) + 1) << x << "," << y;
                ASSERT_GE(y, int(centred->y) - 1) << x << "," << y;
                ASSERT_LE(y, int(centred->y + centred->height) + 1) << x << "," << y;
            }
    EXPECT_GT(ink, 20);
}

TEST(graphics, unknown_font_measures_and_draws_nothing)
{
    bitmap b = white_bitmap(50, 20);
    graphics g(b);
    const graphics_font unknown{L"No Such Family Anywhere", 12, font_style::regular};
    EXPECT_FALSE(unknown.is_available());
    EXPECT_FALSE(g.measure_string(L"Hello", unknown, pointf{0, 0}).has_value());
    g.draw_string(L"Hello", unknown, opaque_black, pointf{0, 0});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_FALSE(inked(b, x, y));
    // A font of size 0 also counts as unavailable, even in a family that exists.
    EXPECT_FALSE((graphics_font{L"Arial", 0, font_style::regular}.is_available()));
}

} // namespace
} // namespace vemi::platform
