/*
 * Checks the bitmap wrappers and their makers: creation by kind, exclusive locking, copying and
 * cloning, aliased polygon and ellipse fills, solid fills, saving by type, premultiplied loading,
 * mask pairs, 24-bit copies and memdc buffering. Most tests create a bitmap with
 * create_empty_bitmap, draw between begin_drawing and end_drawing, then read single pixels through
 * pixel. pixel locks and unlocks around every read, so it must not be called while the bitmap is
 * already locked. painted collects the pixels whose red byte is 255. The last two tests compare
 * that set against mask_rule_reference or a per-pixel centre test.
 */
#include "gui_test_env.h"

#include "gui/bitmap_makers.h"
#include "gui/bitmap_mfc.h"
#include "gui/memdc.h"
#include "gui/os_gdi_bitmap.h"
#include "platform/bitmap.h"
#include "platform/dc_qt.h"
#include "platform/memory_dc.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

namespace vemi::gui_testing {
namespace {

// Pixel bytes (b, g, r, a) of a 32-bit bitmap, or (b, g, r, 255) of a 24-bit one.
std::array<int, 4> pixel(bitmap& b, int x, int y)
{
    // A second lock on a locked bitmap returns 0, as lock_is_exclusive_and_bits_go_with_unlock
    // shows, so this expectation fails if the caller still holds a lock.
    EXPECT_EQ(b.lock(), 1);
    // Rows are stride bytes apart, which can be more than width times pixel size: five 24-bit
    // pixels take 15 bytes in a 16-byte row.
    const std::uint8_t* row = b.get_bits() + y * b.get_stride();
    std::array<int, 4> out{};
    // Three bytes per pixel in rgb24 and four otherwise; a 24-bit pixel reports alpha 255, so both
    // formats compare alike against opaque expectations.
    if (b.get_format() == bitmap_format_rgb24)
        out = {row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
    else
        out = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    b.unlock();
    return out;
}

// The fills in these tests use red {255, 0, 0} with antialiasing off, so a covered pixel has byte
// 2 (red, in b-g-r order) at exactly 255.
std::set<std::pair<int, int>> painted(bitmap& b)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < b.get_height(); ++y)
        for (int x = 0; x < b.get_width(); ++x)
            if (pixel(b, x, y)[2] == 255)
                out.emplace(x, y);
    return out;
}

// Kinds 1 and 3 give format 1 and kind 2 gives format 2, the 24-bit one, as the stride check below
// shows.
TEST(bitmaps, kinds_give_their_formats)
{
    struct case_t
    {
        int kind, format;
    };
    for (const case_t c : {case_t{1, 1}, case_t{2, 2}, case_t{3, 1}}) {
        const std::shared_ptr<bitmap> b = create_empty_bitmap(5, 3, c.kind);
        ASSERT_NE(b, nullptr) << c.kind;
        EXPECT_EQ(b->get_format(), c.format) << c.kind;
        EXPECT_EQ(b->get_width(), 5);
        EXPECT_EQ(b->get_height(), 3);
    }
    // Kinds outside 1 to 3 give null, not a bitmap in some default format.
    EXPECT_EQ(create_empty_bitmap(5, 3, 4), nullptr);
    EXPECT_EQ(create_empty_bitmap(5, 3, 0), nullptr);
    // 24-bit rows are padded to four bytes.
    const std::shared_ptr<bitmap> b = create_empty_bitmap(5, 3, 2);
    ASSERT_EQ(b->lock(), 1);
    // Five pixels of three bytes make 15, rounded up to the next multiple of four: 16.
    EXPECT_EQ(b->get_stride(), 16);
    b->unlock();
}

TEST(bitmaps, lock_is_exclusive_and_bits_go_with_unlock)
{
    const std::shared_ptr<bitmap> b = create_empty_bitmap(4, 4, 1);
    EXPECT_EQ(b->lock(), 1);
    EXPECT_NE(b->get_bits(), nullptr);
    // While the first lock holds, a second one fails.
    EXPECT_EQ(b->lock(), 0);
    b->unlock();
    // After unlock the bits pointer is null and the stride 0, so a pointer from get_bits must not
    // be kept past unlock.
    EXPECT_EQ(b->get_bits(), nullptr);
    EXPECT_EQ(b->get_stride(), 0);
    // A default-constructed bitmap_mfc holds no image, so each of these calls reports 0.
    bitmap_mfc empty;
    EXPECT_EQ(empty.lock(), 0);
    EXPECT_EQ(empty.get_format(), 0);
    EXPECT_EQ(empty.begin_drawing(), 0);
    EXPECT_EQ(empty.make_thumbnail(2, 2), 0);
}

TEST(bitmaps, copy_in_and_clone)
{
    const std::shared_ptr<bitmap> b = create_empty_bitmap(2, 2, 1);
    std::vector<std::uint8_t> bytes(16);
    // Bytes 0, 10, ..., 150; in a 2 x 2 32-bit bitmap, pixel (1, 1) is bytes 12 to 15, which are
    // 120, 130, 140 and 150.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 10);
    ASSERT_EQ(b->copy_in(bytes.data()), 1);
    const std::shared_ptr<bitmap> copy = b->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pixel(*copy, 1, 1), (std::array<int, 4>{120, 130, 140, 150}));
    // The copy is its own.
    std::vector<std::uint8_t> zeros(16, 0);
    // Zeroing the source after the clone leaves the clone at its old values, so the two do not
    // share pixels.
    b->copy_in(zeros.data());
    EXPECT_EQ(pixel(*copy, 1, 1), (std::array<int, 4>{120, 130, 140, 150}));
    EXPECT_EQ(pixel(*b, 1, 1), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(bitmaps, aliased_polygons_fill_centres_inside_or_on_plus_their_edge_lines)
{
    const bitmap_colour red{255, 0, 0};
    struct case_t
    {
        const char* name;
        std::vector<bitmap_point> points;
        std::vector<std::pair<int, int>> set, unset;
        std::size_t count;
    };
    // The doubles are truncated, so the first triangle is (0,0), (4,0), (0,4): rows of 5, 4, 3, 2
    // and 1 pixels make 15.
    const case_t cases[] = {
        // x + y <= 4: fifteen pixels.
        {"right triangle", {{0, 0}, {4.9, 0}, {0, 4.2}}, {{0, 0}, {4, 0}, {0, 4}, {2, 2}}, {{3, 2}, {5, 0}}, 15},
        // The edge (0,0)-(5,2) passes below (1,0)'s centre; its line adds it.
        {"edge line pixels", {{0, 0}, {5, 2}, {0, 4}}, {{1, 0}, {2, 1}, {5, 2}, {0, 4}}, {{2, 0}, {5, 3}}, 0},
        {"two points", {{0, 0}, {5, 5}}, {}, {{0, 0}, {2, 2}}, 0},
    };
    for (const case_t& c : cases) {
        const std::shared_ptr<bitmap> b = create_empty_bitmap(8, 8, 2);
        ASSERT_EQ(b->begin_drawing(), 1);
        b->fill_polygon(red, false, int(c.points.size()), c.points.data());
        b->end_drawing();
        const auto got = painted(*b);
        for (const auto& p : c.set)
            EXPECT_TRUE(got.count(p)) << c.name << " " << p.first << "," << p.second;
        for (const auto& p : c.unset)
            EXPECT_FALSE(got.count(p)) << c.name << " " << p.first << "," << p.second;
        // A count of 0 skips the total check, for cases that only pin single pixels.
        if (c.count) {
            EXPECT_EQ(got.size(), c.count) << c.name;
        }
    }
    // Nothing without a drawing context.
    const std::shared_ptr<bitmap> b = create_empty_bitmap(8, 8, 2);
    const bitmap_point tri[] = {{0, 0}, {4, 0}, {0, 4}};
    b->fill_polygon(red, false, 3, tri);
    EXPECT_TRUE(painted(*b).empty());
}

TEST(bitmaps, aliased_ellipses_are_centred_and_shaped_by_the_inverse_matrix)
{
    const bitmap_colour red{255, 0, 0};
    struct case_t
    {
        const char* name;
        double m11, m12, m21, m22;
        std::set<std::pair<int, int>> expected;
    };
    // With rx = 2 and ry = 1 about (5.5, 5.5), identity takes centres with dx in -2..2 on row 5
    // and dy = ±1 at column 5. The quarter turn maps dx to wy and -dy to wx, so the long axis runs
    // down column 5.
    const case_t cases[] = {
        {"identity", 1, 0, 0, 1, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {5, 4}, {5, 6}}},
        {"quarter turn", 0, 1, -1, 0, {{5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {4, 5}, {6, 5}}},
    };
    for (const case_t& c : cases) {
        const std::shared_ptr<bitmap> b = create_empty_bitmap(11, 11, 1);
        ASSERT_EQ(b->begin_drawing(), 1);
        b->fill_ellipse(red, false, 5.5, 5.5, 4, 2, c.m11, c.m12, c.m21, c.m22);
        b->end_drawing();
        EXPECT_EQ(painted(*b), c.expected) << c.name;
    }
    // Centred on a pixel corner, the pixels are taken by their centres: two
    // rows of four (|dx| <= sqrt(3) at dy = 0.5).
    const std::shared_ptr<bitmap> b = create_empty_bitmap(11, 11, 1);
    ASSERT_EQ(b->begin_drawing(), 1);
    b->fill_ellipse(red, false, 5, 5, 4, 2, 1, 0, 0, 1);
    b->end_drawing();
    EXPECT_EQ(painted(*b), (std::set<std::pair<int, int>>{{3, 4}, {4, 4}, {5, 4}, {6, 4}, {3, 5}, {4, 5}, {5, 5},
                                                          {6, 5}}));
    // A singular matrix or an ellipse without width paints nothing.
    const std::shared_ptr<bitmap> flat = create_empty_bitmap(11, 11, 1);
    ASSERT_EQ(flat->begin_drawing(), 1);
    // The first matrix has determinant 1 * 1 - 1 * 1 = 0; the second call has width 0.
    flat->fill_ellipse(red, false, 5, 5, 4, 2, 1, 1, 1, 1);
    flat->fill_ellipse(red, false, 5, 5, 0, 2, 1, 0, 0, 1);
    flat->end_drawing();
    EXPECT_TRUE(painted(*flat).empty());
}

TEST(bitmaps, fill_paints_every_pixel_opaque)
{
    const std::shared_ptr<bitmap> b = create_empty_bitmap(3, 3, 1);
    ASSERT_EQ(b->begin_drawing(), 1);
    b->fill({10, 20, 30});
    b->end_drawing();
    // The colour is given red, green, blue and stored blue first, with alpha 255.
    EXPECT_EQ(pixel(*b, 2, 2), (std::array<int, 4>{30, 20, 10, 255}));
}

TEST(bitmaps, saving_by_type)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vemi_gui_bitmap_save";
    std::filesystem::create_directories(folder);
    const std::shared_ptr<bitmap> b = create_empty_bitmap(4, 2, 1);
    ASSERT_EQ(b->begin_drawing(), 1);
    b->fill({200, 100, 50});
    b->end_drawing();
    struct case_t
    {
        int type;
        bool mfc, os;
    };
    // The deleter calls release() rather than delete on the OSGdiBitmap.
    std::unique_ptr<OSGdiBitmap, void (*)(OSGdiBitmap*)> os(
        new OSGdiBitmap(std::make_unique<platform::bitmap>(b->get_image()->clone())),
        [](OSGdiBitmap* o) { o->release(); });
    // bitmap::save succeeds for types 1, 2 and 4; OSGdiBitmap::save succeeds only for 1 and 2.
    for (const case_t c : {case_t{1, true, true}, case_t{2, true, true}, case_t{3, false, false},
                           case_t{4, true, false}, case_t{5, false, false}}) {
        const std::wstring path = (folder / ("image" + std::to_string(c.type))).wstring();
        // A file left from an earlier run could otherwise pass the read-back below.
        std::filesystem::remove(path);
        EXPECT_EQ(b->save(path, c.type), c.mfc) << c.type;
        // Type 2 files are saved but not decoded and checked here.
        if (c.mfc && c.type != 2) {
            std::ifstream in(std::filesystem::path(path), std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            // Converting to bgr24 makes pixel take its 24-bit branch, so alpha reads as 255 and
            // the fill (200, 100, 50) comes back as b, g, r = 50, 100, 200.
            platform::bitmap back = platform::bitmap::decode(bytes).converted(platform::pixel_format::bgr24);
            ASSERT_FALSE(back.is_null()) << c.type;
            const std::shared_ptr<bitmap> wrapped = create_bitmap_from_image(std::make_unique<platform::bitmap>(std::move(back)));
            EXPECT_EQ(pixel(*wrapped, 3, 1), (std::array<int, 4>{50, 100, 200, 255})) << c.type;
        }
        EXPECT_EQ(os->save(path + L"os", c.type), c.os) << c.type;
    }
    std::filesystem::remove_all(folder);
}

TEST(bitmaps, resource_pngs_come_premultiplied)
{
    // Loaded as it is, resource 8199 has straight alpha in bgra32.
    const platform::bitmap straight = platform::resources::load_bitmap("PNG", 8199);
    ASSERT_EQ(straight.format(), platform::pixel_format::bgra32);
    const std::shared_ptr<bitmap> b = load_bitmap_from_resource(8199, "PNG");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->get_format(), 1);
    platform::bitmap copy = straight.clone();
    ASSERT_TRUE(copy.lock());
    // Counting pixels with alpha strictly between 0 and 255 proves that premultiplication changed
    // something; an icon with only 0 and 255 would pass without it.
    int partial = 0;
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); ++x) {
            const std::uint8_t* s = copy.bits() + y * copy.stride() + 4 * x;
            const int a = s[3];
            if (a > 0 && a < 255)
                ++partial;
            // Each channel times alpha over 255, truncated: a byte of 200 at alpha 128 gives 25600
            // / 255 = 100.
            const std::array<int, 4> expected{s[0] * a / 255, s[1] * a / 255, s[2] * a / 255, a};
            // ASSERT_EQ ends the test at the first wrong pixel instead of reporting every one.
            ASSERT_EQ(pixel(*b, x, y), expected) << x << "," << y;
        }
    EXPECT_GT(partial, 0) << "the icon has soft edges to check";
    // An unknown id gives null.
    EXPECT_EQ(load_bitmap_from_resource(424242, "PNG"), nullptr);
    // From memory only premultiplied or 24-bit decodes are kept.
    const std::span<const std::uint8_t> png = platform::resources::find("PNG", 8199);
    // The same bytes that load from resources are refused from memory, since their decode is
    // straight bgra32.
    EXPECT_EQ(load_bitmap_from_memory(png.data(), png.size()), nullptr);
    const std::uint8_t junk[] = {1, 2, 3};
    EXPECT_EQ(load_bitmap_from_memory(junk, sizeof junk), nullptr);
    // A null pointer gives null even with a nonzero size.
    EXPECT_EQ(load_bitmap_from_memory(nullptr, 10), nullptr);
}

TEST(bitmaps, mask_pairs_make_premultiplied_alpha)
{
    platform::bitmap colour(3, 1, platform::pixel_format::bgr24);
    platform::bitmap mask(3, 1, platform::pixel_format::bgr24);
    ASSERT_TRUE(colour.lock() && mask.lock());
    for (int x = 0; x < 3; ++x) {
        std::uint8_t* c = colour.bits() + 3 * x;
        c[0] = 100;
        c[1] = 150;
        c[2] = 200;
        std::uint8_t* m = mask.bits() + 3 * x;
        // Only the first byte of each mask pixel is set, to 0, 255 and 55; the alpha comes out as
        // 255 minus it: 255, 0 and 200.
        m[0] = std::uint8_t(x == 0 ? 0 : (x == 1 ? 255 : 55));
    }
    colour.unlock();
    mask.unlock();
    const std::shared_ptr<bitmap> b = create_bitmap_from_mask_pair(colour, mask);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pixel(*b, 0, 0), (std::array<int, 4>{100, 150, 200, 255})); // black mask: opaque
    EXPECT_EQ(pixel(*b, 1, 0), (std::array<int, 4>{0, 0, 0, 0}));         // white mask: transparent
    // Premultiplied by 200 and truncated: 20000 / 255 = 78, 30000 / 255 = 117 and 40000 / 255 =
    // 156.
    EXPECT_EQ(pixel(*b, 2, 0), (std::array<int, 4>{100 * 200 / 255, 150 * 200 / 255, 200 * 200 / 255, 200}));
    // A mask that differs from the colour in size, here one row short, gives null.
    EXPECT_EQ(create_bitmap_from_mask_pair(platform::bitmap(34, 34, platform::pixel_format::bgr24),
                                           platform::bitmap(34, 33, platform::pixel_format::bgr24)),
              nullptr);
    EXPECT_EQ(create_bitmap_from_mask_resources(1, 2), nullptr); // no such resources
    EXPECT_EQ(create_os_bitmap_from_mask_resources(1, 2), nullptr);
    // The disapproval box's warning picture and its mask are 34 x 34.
    const std::shared_ptr<bitmap> warning = create_bitmap_from_mask_resources(1227, 1228);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->get_width(), 34);
    EXPECT_EQ(warning->get_height(), 34);
}

TEST(bitmaps, gdi_copies_are_24_bit_and_pixel_reads_fill_the_fourth_byte)
{
    platform::bitmap source(19, 19, platform::pixel_format::bgra32_premultiplied);
    ASSERT_TRUE(source.lock());
    std::uint8_t* p = source.bits() + 2 * source.stride() + 4 * 3;
    p[0] = 1;
    p[1] = 2;
    p[2] = 3;
    p[3] = 255;
    source.unlock();
    // The copy is 24-bit (format 2), so pixel reports the fourth byte as 255 even though the
    // source was premultiplied bgra32.
    const std::shared_ptr<bitmap> copy = create_bitmap_from_hbitmap(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_format(), 2);
    EXPECT_EQ(pixel(*copy, 3, 2), (std::array<int, 4>{1, 2, 3, 255}));
    // A null platform bitmap gives null.
    EXPECT_EQ(create_bitmap_from_hbitmap(platform::bitmap()), nullptr);

    // Filled with 9 so that bytes the readers do not write stand out; pixel (3, 2) starts at (2 *
    // 19 + 3) * 4 = 164.
    std::vector<std::uint8_t> buffer(19 * 19 * 4, 9);
    read_image_pixels_19(source, buffer.data());
    EXPECT_EQ(std::vector<int>(buffer.begin() + (2 * 19 + 3) * 4, buffer.begin() + (2 * 19 + 3) * 4 + 4),
              (std::vector<int>{1, 2, 3, 255}));
    // Unlike read_image_pixels_19, this reader writes 0 into the fourth byte of the same pixel.
    read_image_pixels(source, buffer.data(), 19, 19);
    EXPECT_EQ(buffer[(2 * 19 + 3) * 4 + 3], 0);
}

TEST(memdc, copies_back_to_the_target_and_draws_straight_into_a_printer)
{
    platform::memory_dc target(20, 20);
    target.fill_solid_rect({0, 0, 20, 20}, platform::rgb(0, 0, 255));
    const platform::rect area{5, 5, 15, 15};
    {
        // With this target and area, the memdc draws into a separate memory buffer.
        memdc buffered(target, true, &area, false);
        EXPECT_TRUE(buffered.is_memory());
        buffered.dc().fill_solid_rect({5, 5, 10, 10}, platform::rgb(255, 0, 0)); // target coordinates
        // Nothing reaches the target before the copy back.
        ASSERT_TRUE(target.target().lock());
        // Byte 2 of pixel (7, 7) is red; it is still 0 while the memdc is alive.
        EXPECT_EQ(target.target().bits()[7 * target.target().stride() + 4 * 7 + 2], 0);
        target.target().unlock();
    }
    // The memdc's destruction at the closing brace copied the whole area back, undrawn buffer
    // pixels included, which is why (12, 12) turns from blue to black.
    platform::bitmap& pixels = target.target();
    ASSERT_TRUE(pixels.lock());
    const auto at = [&](int x, int y) { return pixels.bits() + y * pixels.stride() + 4 * x; };
    EXPECT_EQ(at(7, 7)[2], 255); // red, drawn
    EXPECT_EQ(at(12, 12)[2], 0); // inside the area, black from the buffer
    EXPECT_EQ(at(12, 12)[0], 0);
    EXPECT_EQ(at(2, 2)[0], 255); // outside: blue as before
    pixels.unlock();

    // A printing dc: drawn at once, nothing copied.
    QImage page(20, 20, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The second argument marks the dc as a printing one, so the memdc below passes it through
    // instead of buffering.
    std::unique_ptr<platform::dc> printer = platform::qt::make_dc(painter, true);
    {
        memdc direct(*printer, true, &area, false);
        EXPECT_FALSE(direct.is_memory());
        EXPECT_EQ(&direct.dc(), printer.get());
        direct.dc().fill_solid_rect({5, 5, 6, 6}, platform::rgb(0, 255, 0));
    }
    // The dc and the painter are finished before the page is read, so all drawing has reached the
    // image.
    printer.reset();
    painter.end();
    // The rect {5, 5, 6, 6} spans from (5, 5) to (6, 6) and does not reach (8, 8), which stays
    // white; the mask drops the alpha byte of the ARGB value.
    EXPECT_EQ(page.pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(page.pixel(8, 8) & 0xFFFFFF, 0xFFFFFFu);
}

// The mask rule evaluated pixel by pixel, in doubled integer coordinates:
// the centre (2c + 1, 2r + 1) inside or on the polygon of doubled vertices
// (even-odd), or on the integer line of an edge.
std::set<std::pair<int, int>> mask_rule_reference(const std::vector<std::pair<long long, long long>>& v, int w, int h)
{
    std::set<std::pair<int, int>> out;
    const std::size_t n = v.size();
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            // Doubling puts centres on odd numbers and vertices on even ones, so every test is
            // exact integer arithmetic: pixel (1, 0) becomes (3, 1).
            const long long px = 2 * c + 1, py = 2 * r + 1;
            bool inside = false;
            bool on = false;
            // j trails i by one and starts at the last vertex, so each edge, the closing one
            // included, is visited once.
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                const long long ax = 2 * v[i].first, ay = 2 * v[i].second;
                const long long bx = 2 * v[j].first, by = 2 * v[j].second;
                // A cross product of zero means collinear; together with the bounding-box check,
                // the centre lies on the segment itself.
                const long long cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                if (cross == 0 && std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py &&
                    py <= std::max(ay, by))
                    on = true;
                // A centre has an odd y and vertices an even one, so no centre is level with a
                // vertex and no crossing is counted twice.
                if ((ay > py) != (by > py)) {
                    // Crossing right of the centre: px < ax + (py - ay)(bx - ax) / (by - ay).
                    const long long lhs = (px - ax) * (by - ay);
                    const long long rhs = (py - ay) * (bx - ax);
                    // Multiplying through by by - ay flips the inequality when that difference is
                    // negative, hence the two comparisons.
                    if (by - ay > 0 ? lhs < rhs : lhs > rhs)
                        inside = !inside;
                }
            }
            if (inside || on)
                out.insert({c, r});
        }
    }
    // Second pass: each edge's line, one pixel per step along its longer axis with the other
    // coordinate rounded half up. Edge (0,0) to (5,2) gives floor(0.4 + 0.5) = 0 at x = 1 and
    // floor(0.8 + 0.5) = 1 at x = 2, so (1, 0) and (2, 1).
    for (std::size_t i = 0; i < n; ++i) {
        auto a = v[i], b = v[(i + 1) % n];
        const bool along_x = std::llabs(b.first - a.first) >= std::llabs(b.second - a.second);
        if (!along_x) {
            std::swap(a.first, a.second);
            std::swap(b.first, b.second);
        }
        // Steps then run from the lower end to the higher one.
        if (a.first > b.first)
            std::swap(a, b);
        for (long long s = a.first; s <= b.first; ++s) {
            // A zero-length edge has no slope, so its single point keeps its own coordinate.
            const double t = a.first == b.first
                                 ? double(a.second)
                                 : std::floor(double(a.second) +
                                              double(s - a.first) * double(b.second - a.second) /
                                                  double(b.first - a.first) +
                                              0.5);
            const long long x = along_x ? s : (long long)t, y = along_x ? (long long)t : s;
            // Shapes partly off the bitmap depend on this clipping.
            if (x >= 0 && y >= 0 && x < w && y < h)
                out.insert({int(x), int(y)});
        }
    }
    return out;
}


} // namespace

TEST(bitmaps, aliased_polygons_match_the_mask_rule_pixel_by_pixel)
{
    const bitmap_colour red{255, 0, 0};
    // Small odd-shaped outlines, partly off the bitmap, one crossing itself;
    // the doubles are truncated toward zero.
    const std::vector<std::vector<bitmap_point>> shapes = {
        {{1, 1}, {17, 1}, {17, 5}, {6, 5}, {6, 14}, {1, 14}},
        {{2.9, 3.7}, {15.2, 9.99}, {4.5, 13.1}},
        {{-4, 2}, {12, -3}, {21, 8}, {9, 19}, {3, 11}},
        {{0, 0}, {16, 15}, {16, 0}, {0, 15}},
        {{3, 2}, {13, 7}, {8, 17}, {5, 9}, {1, 12}},
        {{5, 5}, {5, 5}, {5, 5}},
    };
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        const std::shared_ptr<bitmap> b = create_empty_bitmap(18, 16, 1);
        ASSERT_EQ(b->begin_drawing(), 1);
        b->fill_polygon(red, false, int(shapes[k].size()), shapes[k].data());
        b->end_drawing();
        std::vector<std::pair<long long, long long>> v;
        for (const bitmap_point& p : shapes[k])
            v.push_back({(long long)std::trunc(p.x), (long long)std::trunc(p.y)});
        EXPECT_EQ(painted(*b), mask_rule_reference(v, 18, 16)) << "shape " << k;
    }
    // Vertices that are not numbers paint nothing; far-away ones no crash.
    const std::shared_ptr<bitmap> b = create_empty_bitmap(8, 8, 1);
    ASSERT_EQ(b->begin_drawing(), 1);
    const bitmap_point bad[] = {{0, 0}, {std::nan(""), 3}, {0, 5}};
    b->fill_polygon(red, false, 3, bad);
    // Read while still drawing; the NaN vertex leaves the bitmap untouched.
    EXPECT_TRUE(painted(*b).empty());
    const bitmap_point huge[] = {{-1e300, -1e300}, {1e300, -1e300}, {0, 1e300}};
    b->fill_polygon(red, false, 3, huge);
    b->end_drawing();
    // The huge triangle covers the whole 8 x 8 bitmap, so all 64 pixels are painted.
    EXPECT_EQ(painted(*b).size(), 64u);
}

TEST(bitmaps, aliased_ellipses_match_the_centre_rule_pixel_by_pixel)
{
    const bitmap_colour red{255, 0, 0};
    struct case_t
    {
        double x, y, width, height, degrees;
    };
    // Turned, thin, off-centre and partly off the bitmap.
    const case_t cases[] = {{20, 15, 30, 11, 0},     {20.5, 15.25, 30, 11, 30}, {11.3, 7.9, 25, 3, 70},
                            {35, 28, 40, 25, -20},   {4, 4, 1.5, 0.8, 45},      {20, 15, 60, 1.2, 12},
                            {-3, 10, 14, 9, 100},    {20, 15, 2, 2, 0}};
    for (const case_t& c : cases) {
        // Degrees to radians, then a rotation matrix by that angle.
        const double t = c.degrees * 3.14159265358979323846 / 180;
        const double m11 = std::cos(t), m12 = -std::sin(t), m21 = std::sin(t), m22 = std::cos(t);
        const std::shared_ptr<bitmap> b = create_empty_bitmap(40, 30, 1);
        ASSERT_EQ(b->begin_drawing(), 1);
        b->fill_ellipse(red, false, c.x, c.y, c.width, c.height, m11, m12, m21, m22);
        b->end_drawing();
        std::set<std::pair<int, int>> want;
        const double rx = c.width / 2, ry = c.height / 2;
        for (int row = 0; row < 30; ++row)
            for (int col = 0; col < 40; ++col) {
                const double dx = (col + 0.5) - c.x, dy = (row + 0.5) - c.y;
                // Each centre's offset goes through the matrix the way fill_ellipse is expected to
                // use it: wx = dx m11 + dy m21 and wy = dx m12 + dy m22.
                const double wx = dx * m11 + dy * m21, wy = dx * m12 + dy * m22;
                // A centre counts when the sum is at most 1 plus 1e-12, so centres on the rim are
                // inside. In the identity case above, (3, 5) lies exactly at dx = -2 = -rx. The
                // last case here, radius 1 on a pixel corner, gives four pixels, each with 0.25 +
                // 0.25 = 0.5.
                if ((wx * wx) / (rx * rx) + (wy * wy) / (ry * ry) <= 1.0 + 1e-12)
                    want.insert({col, row});
            }
        EXPECT_EQ(painted(*b), want) << c.x << " " << c.y << " " << c.degrees;
    }
}

} // namespace vemi::gui_testing
