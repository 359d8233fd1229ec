// Texts laid out once are drawn again from what was kept: the pixels must be
// those of a text laid out afresh, wherever the text is placed, whatever was
// drawn in between, and on any thread.

#include "platform/graphics.h"
#include "platform/graphics_qt.h"
#include "test_dc_pixels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vemi::platform {
namespace {

using testing::bgra;
using testing::read_pixel;
using testing::write_pixel;

// The bitmap holds the 200x100 boxes at (5, 5) even after the shifts used below.
constexpr int side_w = 220;
constexpr int side_h = 120;
// The ink's red channel of 20 is far below the threshold of 200 in inked(), while the white
// background's red of 255 is above it.
constexpr argb ink = make_argb(255, 20, 40, 160);

struct text_case
{
    const char* name;
    std::wstring text;
    graphics_font font;
    text_rendering rendering;
    // When a box is set, both measuring and drawing use it and `at` is ignored.
    std::optional<rectf> box; // else drawn at `at`
    pointf at;
    string_format format;
    // Index 0 is the "point" case; "not_wrapped" names 6 ("wrapped") and "box_far" names 8
    // ("box_centred").
    int like = 0; // the case this one differs from in one thing
};

// Cases that differ in one thing each from another (the first unless said),
// so a text drawn from the wrong kept layout shows.
std::vector<text_case> cases()
{
    const graphics_font arial{L"Arial", 12, font_style::regular};
    const string_format near{};
    const string_format centred{string_alignment::center, string_alignment::center};
    return {
        {"point", L"Hello 42", arial, text_rendering::system_default, std::nullopt, {10, 10}, near},
        {"other_text", L"Hello 43", arial, text_rendering::system_default, std::nullopt, {10, 10}, near},
        {"bigger", L"Hello 42", {L"Arial", 14, font_style::regular}, text_rendering::system_default, std::nullopt,
         {10, 10}, near},
        {"bold", L"Hello 42", {L"Arial", 12, font_style::bold}, text_rendering::system_default, std::nullopt,
         {10, 10}, near},
        {"grid_fit", L"Hello 42", arial, text_rendering::antialias_grid_fit, std::nullopt, {10, 10}, near},
        {"centred", L"Hello 42", arial, text_rendering::system_default, std::nullopt, {110, 60}, centred},
        {"wrapped", L"Hello 42", arial, text_rendering::system_default, rectf{10, 10, 50, 0}, {}, near},
        {"not_wrapped", L"Hello 42", arial, text_rendering::system_default, rectf{10, 10, 50, 0}, {},
         string_format{string_alignment::near, string_alignment::near, true}, 6},
        {"box_centred", L"Hello 42\nW 1.5 mm", arial, text_rendering::system_default, rectf{5, 5, 200, 100}, {},
         centred},
        {"box_far", L"Hello 42\nW 1.5 mm", arial, text_rendering::system_default, rectf{5, 5, 200, 100}, {},
         string_format{string_alignment::far, string_alignment::far}, 8},
    };
}

// Only the anchor that draw() uses is shifted: the box origin when there is a box, otherwise the
// point. Text, font and format stay the same.
text_case moved(text_case c, float dx, float dy)
{
    if (c.box) {
        c.box->x += dx;
        c.box->y += dy;
    } else {
        c.at.x += dx;
        c.at.y += dy;
    }
    return c;
}

// Holds the whole bitmap in row order plus the measurement, so expect_same compares both.
struct drawn
{
    std::vector<bgra> pixels;
    std::optional<rectf> measured;
};

// Does not clear the kept layouts, so a call may draw from a layout an earlier call kept.
drawn draw(const text_case& c)
{
    bitmap b(side_w, side_h, pixel_format::bgra32_premultiplied);
    for (int y = 0; y < side_h; ++y)
        for (int x = 0; x < side_w; ++x)
            write_pixel(b, x, y, {255, 255, 255, 255});
    drawn result;
    {
        // The graphics object is destroyed at the end of this block, before the pixels are read.
        graphics g(b);
        g.set_text_rendering(c.rendering);
        if (c.box) {
            result.measured = g.measure_string(c.text, c.font, *c.box, c.format);
            g.draw_string(c.text, c.font, ink, *c.box, c.format);
        } else {
            result.measured = g.measure_string(c.text, c.font, c.at, c.format);
            g.draw_string(c.text, c.font, ink, c.at, c.format);
        }
    }
    for (int y = 0; y < side_h; ++y)
        for (int x = 0; x < side_w; ++x)
            result.pixels.push_back(read_pixel(b, x, y));
    return result;
}

// Clears every kept layout first, so the result comes from a layout made now and serves as the
// reference. That layout then stays kept for the draw() calls that follow.
drawn draw_afresh(const text_case& c)
{
    qt::forget_laid_out_texts();
    return draw(c);
}

int inked(const drawn& d)
{
    int n = 0;
    for (const bgra& p : d.pixels)
        n += p.r < 200;
    return n;
}

// Counts differing pixels rather than failing on the first, and compares measurements exactly
// rather than with a tolerance.
void expect_same(const drawn& got, const drawn& want, const std::string& what)
{
    ASSERT_EQ(got.pixels.size(), want.pixels.size()) << what;
    int differing = 0;
    for (std::size_t i = 0; i < got.pixels.size(); ++i)
        differing += got.pixels[i] != want.pixels[i];
    EXPECT_EQ(differing, 0) << what;
    ASSERT_EQ(got.measured.has_value(), want.measured.has_value()) << what;
    if (got.measured) {
        EXPECT_EQ(got.measured->x, want.measured->x) << what;
        EXPECT_EQ(got.measured->y, want.measured->y) << what;
        EXPECT_EQ(got.measured->width, want.measured->width) << what;
        EXPECT_EQ(got.measured->height, want.measured->height) << what;
    }
}

TEST(graphics_text_reuse, drawing_again_gives_the_pixels_of_a_fresh_layout)
{
    ASSERT_TRUE((graphics_font{L"Arial", 12, font_style::regular}.is_available()));
    const std::vector<text_case> all = cases();
    std::vector<drawn> fresh;
    for (const text_case& c : all) {
        fresh.push_back(draw_afresh(c));
        EXPECT_GT(inked(fresh.back()), 20) << c.name;
    }
    // Every case looks unlike the one it differs from, so mixing them up would show.
    for (std::size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(fresh[i].pixels != fresh[std::size_t(all[i].like)].pixels) << all[i].name;

    // All of them kept together, drawn twice over in turn.
    qt::forget_laid_out_texts();
    // Round 0 lays out and keeps every case; round 1 must then draw each one from what round 0
    // kept.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < all.size(); ++i)
            expect_same(draw(all[i]), fresh[i], std::string(all[i].name) + " round " + std::to_string(round));
}

TEST(graphics_text_reuse, a_kept_layout_drawn_elsewhere_matches_a_fresh_one_there)
{
    struct shift
    {
        float dx, dy;
    };
    // The fractional shifts place the text off whole pixels.
    const shift shifts[] = {{7, 3}, {0.25f, 0.5f}, {-4.5f, 11.75f}};
    for (const text_case& c : cases()) {
        draw_afresh(c); // keeps the layout
        for (const shift& s : shifts) {
            const text_case there = moved(c, s.dx, s.dy);
            const drawn kept = draw(there);
            expect_same(kept, draw_afresh(there),
                        std::string(c.name) + " moved " + std::to_string(s.dx) + "," + std::to_string(s.dy));
            draw(c); // keep the unmoved one again for the next shift
        }
    }
}

TEST(graphics_text_reuse, other_threads_draw_the_same_pixels)
{
    const std::vector<text_case> all = cases();
    std::vector<drawn> fresh;
    for (const text_case& c : all)
        fresh.push_back(draw_afresh(c));
    // Both result vectors are sized before the thread starts, and they are read only after join.
    std::vector<drawn> first(all.size()), second(all.size());
    std::thread worker([&] {
        for (std::size_t i = 0; i < all.size(); ++i)
            first[i] = draw(all[i]);
        for (std::size_t i = 0; i < all.size(); ++i)
            second[i] = draw(all[i]);
    });
    worker.join();
    for (std::size_t i = 0; i < all.size(); ++i) {
        expect_same(first[i], fresh[i], std::string(all[i].name) + " on a thread");
        expect_same(second[i], fresh[i], std::string(all[i].name) + " again on a thread");
    }
}

} // namespace
} // namespace vemi::platform
