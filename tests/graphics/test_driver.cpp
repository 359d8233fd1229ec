/*
 * Tests of the GDI driver, driven through the canvas helper: each test draws into the driver's
 * back buffer, calls present, and reads the target's pixels, which start white unless noted. They
 * check how pictures fill the unit square and are sampled and blended, how lines, dashes,
 * rectangles, points and fills land on device pixels, how clipping, broken transforms and a
 * missing back buffer behave, how text is measured, clipped, wrapped and given a font, and how a
 * context's text cache adds, finds, trims and limits entries per owner.
 */
#include "driver_canvas.h"

#include "graphics/driver_image.h"
#include "graphics/drivers/ocontext_gdi.h"
#include "graphics/drivers/otext_gdi.h"
#include "graphics/drivers/text_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vemi::graphics {
namespace {

using testing::canvas;
using testing::rgba;
using testing::white;

// A picture whose pixels are premultiplied b, g, r, a bytes.
std::shared_ptr<driver_image> make_picture(driver& d, int w, int h, const std::vector<std::uint32_t>& argb)
{
    // The buffer holds all w * h pixels even if argb is shorter; any pixel not given stays zero,
    // which is fully transparent.
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t c = argb[i];
        // The low byte goes first, so an ARGB value is stored as b, g, r, a: red 0xFFFF0000
        // becomes bytes 00 00 FF FF.
        pixels[4 * i + 0] = std::uint8_t(c);
        pixels[4 * i + 1] = std::uint8_t(c >> 8);
        pixels[4 * i + 2] = std::uint8_t(c >> 16);
        pixels[4 * i + 3] = std::uint8_t(c >> 24);
    }
    auto image = d.create_image();
    // create answers 1 when the picture is made.
    EXPECT_EQ(image->create(w, h, driver_image::format_premultiplied, pixels.data()), 1);
    return image;
}

// Opaque colours packed as ARGB for make_picture; the rgba values are how they read back from the
// target.
constexpr std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, black = 0xFF000000, green = 0xFF00FF00;
const rgba red_px{255, 0, 0, 255}, blue_px{0, 0, 255, 255}, green_px{0, 255, 0, 255};

TEST(gdi_driver, names_and_trivial_answers)
{
    canvas c(10, 10);
    EXPECT_EQ(c.d->get_name(), L"GDIPLUS");
    EXPECT_EQ(c.d->is_blending_enabled(), 0);
    EXPECT_EQ(c.d->supports_fast_smoothing(), 0);
    EXPECT_EQ(c.d->create_aux_object(), nullptr);
    EXPECT_EQ(c.d->set_line_dashed(1), 1);
    int w = 0, h = 0;
    c.context->get_max_image_size(w, h);
    EXPECT_EQ(w, 8192);
    EXPECT_EQ(h, 8192);
    EXPECT_EQ(c.context->get_delegate(), nullptr);
    EXPECT_EQ(c.context->get_named_object(L"ANNOT"), nullptr);
    EXPECT_EQ(c.context->get_driver(), c.d);
    double x, y, vw, vh;
    // Each corner is truncated on its own: the origin becomes (1, 2) and the far corner (12, 23),
    // and the size is their difference.
    c.d->set_viewport(1.7, 2.2, 10.5, 20.9);
    c.d->get_viewport(x, y, vw, vh);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(vw, 11); // int(12.2) - 1
    EXPECT_EQ(vh, 21); // int(23.1) - 2
}

TEST(gdi_driver, create_instance_gives_an_independent_driver)
{
    canvas c(10, 10);
    // The new driver shares no context with the first: it has none, while the first keeps its own.
    auto second = c.d->create_instance();
    ASSERT_TRUE(second);
    EXPECT_NE(second, c.d);
    EXPECT_EQ(second->get_context(), nullptr);
    EXPECT_EQ(c.d->get_context(), c.context);
}

TEST(gdi_driver, picture_fills_the_unit_square_first_row_on_top)
{
    // With the default matrices the unit square covers device 50 to 149 on a 200 pixel canvas, so
    // each of the 10 source pixels is 10 device pixels wide and the red first row fills rows 50 to
    // 59.
    canvas c(200, 200);
    std::vector<std::uint32_t> pixels(100, blue);
    for (int x = 0; x < 10; ++x)
        pixels[std::size_t(x)] = red; // the first row
    auto image = make_picture(*c.d, 10, 10, pixels);
    image->draw(c.d, c.info, 0);
    c.present();
    struct probe
    {
        int x, y;
        rgba expected;
    };
    const probe probes[] = {{50, 50, red_px},  {149, 59, red_px},  {100, 60, blue_px}, {149, 149, blue_px},
                            {49, 100, white},  {150, 100, white},  {100, 49, white},   {100, 150, white}};
    for (const auto& p : probes)
        EXPECT_EQ(c.at(p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST(gdi_driver, odd_picture_is_centred_exactly)
{
    canvas c(200, 200);
    std::vector<std::uint32_t> pixels(25, blue);
    pixels[12] = red; // the centre pixel: device 90 .. 109
    auto image = make_picture(*c.d, 5, 5, pixels);
    image->draw(c.d, c.info, 0);
    c.present();
    // Each of the five source pixels covers 20 device pixels from 50, so the picture's edges are
    // at 50 and 149.
    EXPECT_EQ(c.at(90, 90), red_px);
    EXPECT_EQ(c.at(109, 109), red_px);
    EXPECT_EQ(c.at(89, 100), blue_px);
    EXPECT_EQ(c.at(110, 100), blue_px);
    EXPECT_EQ(c.at(50, 50), blue_px);
    EXPECT_EQ(c.at(49, 50), white);
}

TEST(gdi_driver, nearest_against_bilinear)
{
    for (int smooth : {0, 1}) {
        canvas c(200, 200);
        // Black fills device x 50 to 99 and white 100 to 149; probes at 95 and 104 straddle the
        // seam, while x 55 stays black with either sampling.
        auto image = make_picture(*c.d, 2, 1, {black, 0xFFFFFFFF});
        image->set_smooth(smooth);
        EXPECT_EQ(image->is_smooth(), smooth);
        image->draw(c.d, c.info, 0);
        c.present();
        const rgba left = c.at(95, 100), right = c.at(104, 100);
        if (smooth) {
            EXPECT_GT(left.r, 0) << "bilinear blends across the edge";
            EXPECT_LT(right.r, 255);
            EXPECT_LT(left.r, right.r);
        } else {
            EXPECT_EQ(left.r, 0);
            EXPECT_EQ(right.r, 255);
        }
        EXPECT_EQ(c.at(55, 100).r, 0);
    }
}

TEST(gdi_driver, copy_against_blend)
{
    // Alpha 128 over white: red 128 + 255 * 127 / 255 = 255 and green 0 + 127 = 127 when blended;
    // a copy writes the four bytes unchanged.
    const std::uint32_t half_red = 0x80800000; // premultiplied: alpha 128, red 128
    for (int blend : {0, 1}) {
        canvas c(200, 200);
        auto image = make_picture(*c.d, 1, 1, {half_red});
        image->draw(c.d, c.info, blend);
        c.present();
        const rgba p = c.at(100, 100);
        if (blend) {
            EXPECT_NEAR(p.r, 255, 1);
            EXPECT_NEAR(p.g, 127, 1);
            EXPECT_EQ(p.a, 255);
        } else {
            EXPECT_EQ(p, (rgba{128, 0, 0, 128}));
        }
    }
}

// The rows a horizontal line covers at x.
int vertical_extent(canvas& c, int x, int& first)
{
    // Counts the non-white rows in column x and reports the topmost in first, or -1 when there are
    // none.
    int count = 0;
    first = -1;
    for (int y = 0; y < c.height; ++y)
        if (c.at(x, y) != white) {
            if (first < 0)
                first = y;
            ++count;
        }
    return count;
}

TEST(gdi_driver, line_width_stays_in_device_pixels_at_any_zoom)
{
    for (double zoom : {1.0, 4.0}) {
        canvas c(200, 200);
        c.use_pixel_projection();
        // Zoom scales the view only; the line's model y 25 maps to row 200 - 25 * zoom, and its
        // three-pixel width starts one row above that at either zoom.
        c.info.view[0] = c.info.view[5] = zoom;
        c.d->set_color_bytes(0, 0, 0, 255);
        c.d->set_line_width(3);
        c.d->draw_line(c.info, 5, 25, 40, 25);
        c.present();
        int first = 0;
        EXPECT_EQ(vertical_extent(c, 30, first), 3) << zoom;
        EXPECT_EQ(first, 200 - int(25 * zoom) - 1) << zoom;
    }
}

TEST(gdi_driver, dashes_are_five_five_five_four_pen_widths)
{
    canvas c(400, 20);
    c.use_pixel_projection();
    // The view scale of 4 maps model x 5 to 95 onto device 20 to 380 and y 2.5 onto device row 10,
    // which rows 8 to 12 bracket.
    c.info.view[0] = c.info.view[5] = 4; // zoomed: the pattern stays in device pixels
    c.d->set_color_bytes(0, 0, 0, 255);
    c.d->set_line_width(2);
    c.d->set_line_dashed(1);
    c.d->draw_line(c.info, 5, 2.5, 95, 2.5); // device x 20 .. 380
    c.present();
    std::vector<int> runs;
    int run = 0;
    bool ink = false;
    // Run-length coding of the columns: each change between ink and no ink closes the current run.
    for (int x = 0; x < 400; ++x) {
        bool here = false;
        for (int y = 8; y <= 12; ++y)
            here = here || c.at(x, y) != white;
        if (here != ink && x > 0) {
            runs.push_back(run);
            run = 0;
        }
        ink = here;
        ++run;
    }
    runs.push_back(run);
    // runs: white before, then dash, gap, dash, gap ...: check the interior
    // dashes and gaps against 10, 10, 10, 8.
    ASSERT_GE(runs.size(), 10u);
    const int pattern[4] = {10, 10, 10, 8};
    // With pen width 2 the pattern is dash 10, gap 10, dash 10, gap 8. runs[0] is the white before
    // the line and runs[1] the first dash; index i maps to pattern[(i - 1) % 4], so i = 2 is a gap
    // of 10 and i = 4 the gap of 8. The first dash and the last two runs are skipped because the
    // line's ends may cut them.
    for (std::size_t i = 2; i + 2 < runs.size(); ++i)
        EXPECT_EQ(runs[i], pattern[(i - 1) % 4]) << "run " << i;
}

TEST(gdi_driver, draw_rect_extends_from_its_first_corner)
{
    canvas c(100, 100);
    c.use_pixel_projection();
    c.d->set_color_bytes(0, 0, 0, 255);
    c.d->draw_rect(c.info, 10, 10, 0, 0); // corner (10, 10), 10 x 10 towards +x, +y (up)
    c.present();
    // Model y up: the edges lie on device rows 90 (y 10) and 80 (y 20) and
    // columns 10 and 20.
    const struct
    {
        int x, y;
        bool ink;
    } probes[] = {{15, 90, true}, {15, 80, true}, {10, 85, true}, {20, 85, true}, {15, 85, false},
                  {5, 90, false}, {10, 93, false}, {15, 78, false}, {23, 85, false}};
    // Ink is expected on all four edges and nowhere inside or just beyond them.
    for (const auto& p : probes)
        EXPECT_EQ(c.at(p.x, p.y) != white, p.ink) << p.x << ", " << p.y;
}

TEST(gdi_driver, points_triangles_and_fills)
{
    canvas c(100, 100);
    c.use_pixel_projection();
    c.d->set_color_bytes(0, 255, 0, 255);
    c.d->set_point_size(4);
    // With pixel projection model y 79.5 is device row 20.5; a 4 pixel point covers about 19 to 22
    // in each axis, so x 17 stays white.
    c.d->draw_point(c.info, 20.5, 79.5); // device centre (20.5, 20.5)
    const double a[2] = {50, 10}, b[2] = {90, 10}, t[2] = {70, 40};
    // Model (70, 15), device row 85, lies inside the triangle; (52, 35) lies outside its left
    // edge.
    c.d->fill_triangle(c.info, a, b, t);
    c.info.model[12] = 30;
    c.info.model[13] = 30;
    c.d->set_color_packed(std::array<unsigned char, 4>{255, 0, 0, 255}.data());
    // The rectangle is centred on the model translation: 10 by 6 around (30, 30) covers x 25 to 35
    // and y 27 to 33, device rows 67 to 73, so (26, 68) is red and (24, 70) is not.
    c.d->fill_rect(c.info, 10, 6);
    c.present();
    EXPECT_EQ(c.at(19, 19), green_px);
    EXPECT_EQ(c.at(22, 22), green_px);
    EXPECT_EQ(c.at(17, 20), white);
    EXPECT_EQ(c.at(70, 100 - 15), green_px);
    EXPECT_EQ(c.at(52, 100 - 35), white);
    EXPECT_EQ(c.at(26, 68), red_px);
    EXPECT_EQ(c.at(24, 70), white);
}

TEST(gdi_driver, clipping_limits_drawing_and_clear)
{
    canvas c(100, 100);
    // The clip rectangle is in device pixels from the top left: x 20 to 59, rows 30 to 49, and
    // clear stays inside it while clipping is on.
    c.d->set_clip_rect(20, 30, 40, 20);
    c.d->enable_clipping(1);
    EXPECT_EQ(c.d->is_clipping_enabled(), 1);
    // Float channels in 0 to 1: (0, 0, 1, 1) is opaque blue.
    c.d->set_clear_color(0, 0, 1, 1);
    c.d->clear();
    c.present();
    EXPECT_EQ(c.at(20, 30), blue_px);
    EXPECT_EQ(c.at(59, 49), blue_px);
    EXPECT_EQ(c.at(60, 49), white);
    EXPECT_EQ(c.at(19, 30), white);
    double x, y, w, h;
    c.d->get_clip_rect(x, y, w, h);
    EXPECT_EQ(w, 40);
    c.d->enable_clipping(0);
    c.d->set_clear_color_bytes(0, 255, 0, 0); // alpha is not used: the clear is opaque
    c.d->clear();
    c.present();
    EXPECT_EQ(c.at(0, 0), green_px);
}

TEST(gdi_driver, target_is_unchanged_before_present)
{
    canvas c(50, 50, platform::pixel_format::bgr24);
    c.use_pixel_projection();
    c.d->set_color_bytes(255, 0, 0, 255);
    c.d->set_line_width(5);
    c.d->draw_line(c.info, 0, 25, 50, 25);
    // Until present runs, the target holds its own initial contents, which for a 24-bit bitmap
    // read back as black.
    EXPECT_EQ(c.at(25, 24), (rgba{0, 0, 0, 255})); // the 24-bit target's own black
    c.present();
    EXPECT_EQ(c.at(25, 24), red_px);
    EXPECT_EQ(c.at(25, 0), white);
}

TEST(gdi_driver, non_finite_or_singular_transforms_draw_nothing)
{
    canvas c(50, 50);
    c.use_pixel_projection();
    c.d->set_color_bytes(0, 0, 0, 255);
    // A NaN in the model matrix makes the fill draw nothing.
    c.info.model[0] = std::numeric_limits<double>::quiet_NaN();
    c.d->fill_rect(c.info, 100, 100);
    c.info.model[0] = 1;
    // A zero-height viewport stops rectangles, lines and pictures alike.
    c.d->set_viewport(0, 0, 50, 0); // a zero-height cell
    c.d->fill_rect(c.info, 100, 100);
    c.d->draw_line(c.info, 0, 0, 50, 50);
    auto image = make_picture(*c.d, 1, 1, {red});
    image->draw(c.d, c.info, 0);
    c.present();
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 50; x += 7)
            EXPECT_EQ(c.at(x, y), white) << x << ", " << y;
}

TEST(gdi_driver, nothing_is_drawn_without_a_back_buffer)
{
    // A driver made with no context draws nothing and measures nothing: get_size answers 0 and
    // leaves both outputs untouched.
    auto d = create_gdi_driver(nullptr);
    render_info info(nullptr);
    d->fill_rect(info, 10, 10); // no context: no effect, no crash
    d->clear();
    auto text = d->create_text(L"DejaVu Sans", 10, L"x");
    double w = -1, h = -1;
    EXPECT_EQ(text->get_size(d, w, h), 0);
    EXPECT_EQ(w, -1);
    render_target empty;
    // A context over an empty render_target can be bound, drawn to and presented without a back
    // buffer.
    auto context = d->create_context(empty);
    d->bind_context(context);
    d->fill_rect(info, 10, 10);
    context->present();
}

// ---- text ----

TEST(gdi_text, rounding_of_measured_sizes)
{
    struct rounding_case
    {
        float bounding;
        int measured, truncated;
    };
    // Each case expects measured to round up unless the fraction is small (13.04 gives 13, 13.06
    // gives 14), and truncated to drop the fraction.
    const rounding_case cases[] = {{57.04f, 57, 57}, {13.3f, 14, 13}, {13.04f, 13, 13},
                                   {13.06f, 14, 13}, {0.0f, 0, 0},    {9.999f, 10, 9}};
    for (const auto& c : cases) {
        const text_extent e = round_text_extent(c.bounding);
        EXPECT_EQ(e.measured, c.measured) << c.bounding;
        EXPECT_EQ(e.truncated, c.truncated) << c.bounding;
    }
}

int ink_count(canvas& c)
{
    int n = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) != white)
                ++n;
    return n;
}

// The columns with ink.
std::pair<int, int> ink_columns(canvas& c)
{
    int first = c.width, last = -1;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.at(x, y) != white) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(gdi_text, measures_and_clips_to_the_max_width)
{
    canvas c(200, 60);
    c.use_pixel_projection();
    auto text = c.d->create_text(L"DejaVu Sans", 12, L"Measured text here");
    double w = 0, h = 0;
    ASSERT_EQ(text->get_size(c.d, w, h), 1);
    EXPECT_GT(w, 60);
    EXPECT_GT(h, 10);
    // A maximum width of 40 clips the measured width to 40 and keeps the height; drawn centred at
    // x 100, the ink must stay within columns 80 to 119.
    text->set_max_size(40, 0);
    double cw = 0, ch = 0;
    text->get_size(c.d, cw, ch);
    EXPECT_EQ(cw, 40);
    EXPECT_EQ(ch, h);
    c.info.model[12] = 100;
    c.info.model[13] = 30;
    text->draw(c.d, c.info);
    c.present();
    const auto [first, last] = ink_columns(c);
    EXPECT_GE(first, 80);
    EXPECT_LE(last, 119);
    EXPECT_GT(ink_count(c), 20);

    // Removing the limit brings back the full measured width.
    text->set_max_size(0, 0); // the limit goes: measured again
    text->get_size(c.d, cw, ch);
    EXPECT_EQ(cw, w);
}

TEST(gdi_text, use_box_wraps_inside_the_box)
{
    canvas c(200, 200);
    auto text = c.d->create_text(L"DejaVu Sans", 12, L"one two three four");
    double w = 0, h = 0;
    text->get_size(c.d, w, h);
    // In box mode the text wraps inside the width and grows taller when both limits are given;
    // with a width only, get_size gives 0 by 0.
    text->set_use_box(1);
    text->set_max_size(40, 100);
    double bw = 0, bh = 0;
    text->get_size(c.d, bw, bh);
    EXPECT_LE(bw, 40);
    EXPECT_GE(bh, 2 * h); // several lines
    text->set_max_size(40, 0); // only a width: nothing is measured
    text->get_size(c.d, bw, bh);
    EXPECT_EQ(bw, 0);
    EXPECT_EQ(bh, 0);
}

TEST(gdi_text, bold_suffix_and_unknown_family)
{
    // A family ending in " Bold" becomes the base family with bold style, while get_font still
    // reports the name as given.
    auto regular = std::make_shared<otext_gdi>(L"DejaVu Sans", 20, L"Bold");
    auto bold = std::make_shared<otext_gdi>(L"DejaVu Sans Bold", 20, L"Bold");
    EXPECT_EQ(regular->get_graphics_font().style, platform::font_style::regular);
    EXPECT_EQ(bold->get_graphics_font().style, platform::font_style::bold);
    EXPECT_EQ(bold->get_graphics_font().family, L"DejaVu Sans");
    std::wstring family;
    bold->get_font(&family, nullptr);
    EXPECT_EQ(family, L"DejaVu Sans Bold");

    int ink[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        canvas c(200, 60);
        c.use_pixel_projection();
        c.info.model[12] = 100;
        c.info.model[13] = 30;
        (i ? bold : regular)->draw(c.d, c.info);
        c.present();
        ink[i] = ink_count(c);
    }
    // The bold text must leave over 10 percent more ink than the regular one.
    EXPECT_GT(ink[1], ink[0] * 11 / 10) << "bold draws heavier strokes";

    canvas c(200, 60);
    c.use_pixel_projection();
    // An unknown family measures exactly like DejaVu Sans here and still draws ink.
    auto unknown = c.d->create_text(L"No Such Family 123", 12, L"Text");
    auto known = c.d->create_text(L"DejaVu Sans", 12, L"Text");
    double uw = 0, uh = 0, kw = 0, kh = 0;
    unknown->get_size(c.d, uw, uh);
    known->get_size(c.d, kw, kh);
    EXPECT_EQ(uw, kw);
    EXPECT_EQ(uh, kh);
    c.info.model[12] = 100;
    c.info.model[13] = 30;
    unknown->draw(c.d, c.info);
    c.present();
    EXPECT_GT(ink_count(c), 20);
}

TEST(gdi_text, colour_and_state)
{
    auto text = std::make_shared<otext_gdi>(L"DejaVu Sans", 10, L"a");
    text->set_color_bytes(255, 0, 51);
    int r, g, b;
    text->get_color_bytes(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    text->set_plain_rendering(1);
    // Changing the rendering mode marks the text dirty.
    EXPECT_EQ(text->is_dirty(), 1);
    text->set_alignment(2);
    EXPECT_EQ(text->get_alignment(), 2);
}

// ---- text cache ----

TEST(text_cache, rules)
{
    canvas c(10, 10);
    // The owners are plain shared pointers used only as keys; once one expires, trim_text_cache
    // drops its entries.
    auto owner = std::make_shared<int>(1);
    auto other = std::make_shared<int>(2);
    auto t1 = c.d->create_text(L"DejaVu Sans", 10, L"one");
    auto t1_again = c.d->create_text(L"DejaVu Sans", 12, L"one");
    auto t2 = c.d->create_text(L"DejaVu Sans", 10, L"two");
    EXPECT_EQ(c.context->cache_text(t1, owner), 1);
    // Caching is refused when the owner already holds the same string, even at another size, yet
    // lookup also matches font and size, so size 12 is not found under owner.
    EXPECT_EQ(c.context->cache_text(t1_again, owner), 0); // the same text under the same owner
    EXPECT_EQ(c.context->cache_text(t2, owner), 1);
    EXPECT_EQ(c.context->cache_text(t1_again, other), 1);
    EXPECT_EQ(c.context->find_cached_text(owner, L"one", L"DejaVu Sans", 10), t1);
    EXPECT_EQ(c.context->find_cached_text(owner, L"one", L"DejaVu Sans", 12), nullptr);
    EXPECT_EQ(c.context->find_cached_text(other, L"one", L"DejaVu Sans", 12), t1_again);
    EXPECT_EQ(c.context->find_cached_text(other, L"one", L"DejaVu Serif", 12), nullptr);

    auto* gdi = dynamic_cast<ocontext_gdi*>(c.context.get());
    ASSERT_TRUE(gdi);
    // Three texts were accepted under two owners, and the size reads 2, one per owner; after other
    // expires and the cache is trimmed it reads 1.
    EXPECT_EQ(gdi->text_cache_size(), 2u);
    other.reset();
    c.context->trim_text_cache();
    EXPECT_EQ(gdi->text_cache_size(), 1u);

    // After setting 0 and then 10000 the limit reads 20, while 9999 is kept as given.
    for (unsigned limit : {0u, 10000u})
        c.context->set_text_cache_limit(limit);
    EXPECT_EQ(gdi->text_cache_limit(), 20u);
    c.context->set_text_cache_limit(9999);
    EXPECT_EQ(gdi->text_cache_limit(), 9999u);
    c.context->set_text_cache_limit(2);
    std::vector<std::shared_ptr<int>> owners;
    for (int i = 0; i < 3; ++i) {
        owners.push_back(std::make_shared<int>(i));
        c.context->cache_text(c.d->create_text(L"DejaVu Sans", 10, L"x"), owners.back());
    }
    c.context->trim_text_cache(); // the oldest go first: `owner` and owners[0]
    EXPECT_EQ(gdi->text_cache_size(), 2u);
    EXPECT_EQ(c.context->find_cached_text(owner, L"one", L"DejaVu Sans", 10), nullptr);
    EXPECT_NE(c.context->find_cached_text(owners[2], L"x", L"DejaVu Sans", 10), nullptr);
    c.context->clear_text_cache();
    EXPECT_EQ(gdi->text_cache_size(), 0u);
}

TEST(text_cache, caching_binds_the_context)
{
    canvas a(10, 10);
    render_target t;
    t.bitmap = std::make_shared<platform::bitmap>(5, 5, platform::pixel_format::bgra32_premultiplied);
    // The driver was bound to a's context; caching text in the second context binds the driver to
    // that one.
    auto second = a.d->create_context(t);
    auto owner = std::make_shared<int>(0);
    EXPECT_EQ(second->cache_text(a.d->create_text(L"DejaVu Sans", 10, L"x"), owner), 1);
    EXPECT_EQ(a.d->get_context(), second);
}

} // namespace
} // namespace vemi::graphics
