/*
 * Tests platform::bitmap creation, locking, pixel formats, conversion, encoding and decoding,
 * thumbnails and drawing. make_png writes a PNG by hand: a signature, then IHDR, a single
 * stored-deflate IDAT and IEND. Decoding is thus checked against known bytes instead of another
 * encoder. Pixels go through the read_pixel and write_pixel helpers. Raw bits and stride are read
 * only between lock and unlock, because outside that window they are null and 0.
 */
#include "platform/bitmap.h"
#include "platform/memory_dc.h"
#include "support/temp_folder.h"
#include "test_dc_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vemi::platform {
namespace {

using testing::bgra;
using testing::read_pixel;
using testing::write_pixel;
using vemi::test::temp_folder;

// A PNG file with 8-bit samples (colour type 6: RGBA, 0: grey, which takes
// the first byte of each pixel), written the way the format describes (stored
// deflate blocks), so decoding is checked against bytes we wrote.
std::vector<std::uint8_t> make_png(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& pixels,
                                   std::uint8_t colour_type)
{
    // Bitwise CRC-32 with the reflected polynomial, starting from all ones; the final complement
    // is applied by the caller.
    auto crc32 = [](const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0xFFFFFFFFu) {
        for (std::size_t i = 0; i < n; ++i) {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc;
    };
    // Writes v big-endian, as PNG lengths, sizes and checksums require.
    auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(std::uint8_t(v >> shift));
    };
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A chunk is its data length, then the type and data, then the CRC of type plus data only.
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        put32(out, std::uint32_t(data.size()));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        put32(out, ~crc32(body.data(), body.size()));
    };
    std::vector<std::uint8_t> header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    // Bit depth 8, then the colour type, then compression, filter and interlace all 0.
    header.insert(header.end(), {8, colour_type, 0, 0, 0});
    chunk("IHDR", header);

    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            const auto& p = pixels[std::size_t(y * width + x)];
            // Colour type 6 copies all four bytes; any other type copies only the first, so grey
            // takes byte 0.
            raw.insert(raw.end(), p.begin(), colour_type == 6 ? p.end() : p.begin() + 1);
        }
    }
    std::vector<std::uint8_t> z{0x78, 0x01, 0x01}; // zlib header, one final stored block
    // The stored block's length is little-endian, followed by its one's complement. One stored
    // block holds at most 65535 bytes, enough only for small images.
    z.push_back(std::uint8_t(raw.size()));
    z.push_back(std::uint8_t(raw.size() >> 8));
    z.push_back(std::uint8_t(~raw.size()));
    z.push_back(std::uint8_t(~raw.size() >> 8));
    z.insert(z.end(), raw.begin(), raw.end());
    // Adler-32 of the uncompressed data, stored big-endian after the block to end the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

std::vector<std::uint8_t> rgba_png(int width, int height, const std::vector<std::array<std::uint8_t, 4>>& rgba)
{
    return make_png(width, height, rgba, 6);
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Rows are padded to a multiple of 4 bytes: bgr24 width 5 gives 15 bytes, padded to 16, and width
// 3 gives 9, padded to 12. BGRA rows are 4 × width. New bitmaps are all zero.
TEST(bitmap, new_bitmaps_have_the_format_size_and_row_padding_asked_for)
{
    struct layout
    {
        int width;
        pixel_format format;
        int stride;
    };
    constexpr std::array<layout, 8> cases{{{1, pixel_format::bgr24, 4},
                                           {2, pixel_format::bgr24, 8},
                                           {3, pixel_format::bgr24, 12},
                                           {5, pixel_format::bgr24, 16},
                                           {1, pixel_format::bgra32_premultiplied, 4},
                                           {2, pixel_format::bgra32_premultiplied, 8},
                                           {3, pixel_format::bgra32_premultiplied, 12},
                                           {5, pixel_format::bgra32_premultiplied, 20}}};
    for (const layout& c : cases) {
        bitmap b(c.width, 3, c.format);
        ASSERT_FALSE(b.is_null());
        EXPECT_EQ(b.format(), c.format);
        EXPECT_EQ(b.width(), c.width);
        EXPECT_EQ(b.height(), 3);
        EXPECT_EQ(b.stride(), 0) << "no stride while unlocked";
        ASSERT_TRUE(b.lock());
        EXPECT_EQ(b.stride(), c.stride) << "width " << c.width;
        for (int i = 0; i < b.stride() * 3; ++i)
            ASSERT_EQ(b.bits()[i], 0) << "byte " << i << " of width " << c.width;
        b.unlock();
    }
    // Width 0 or format `other` produces a null bitmap; a default bitmap has format none.
    EXPECT_TRUE(bitmap(0, 3, pixel_format::bgr24).is_null());
    EXPECT_TRUE(bitmap(3, 3, pixel_format::other).is_null());
    EXPECT_EQ(bitmap().format(), pixel_format::none);
}

TEST(bitmap, lock_once_and_bits_only_while_locked)
{
    bitmap b(4, 4, pixel_format::bgra32_premultiplied);
    EXPECT_EQ(b.bits(), nullptr);
    EXPECT_TRUE(b.lock());
    // A second lock while locked fails.
    EXPECT_FALSE(b.lock());
    EXPECT_NE(b.bits(), nullptr);
    b.unlock();
    EXPECT_EQ(b.bits(), nullptr);
    EXPECT_EQ(b.stride(), 0);
    bitmap empty;
    // A null bitmap cannot be locked.
    EXPECT_FALSE(empty.lock());
}

TEST(bitmap, premultiplied_pixels_round_trip_through_lock_bits_clone_and_blit)
{
    // The pixels include fully clear, partly transparent and opaque values, so any
    // re-premultiplying along the way would show.
    constexpr std::array<bgra, 4> pixels{{{0, 0, 0, 0}, {10, 20, 30, 40}, {100, 0, 128, 128}, {255, 255, 255, 255}}};
    bitmap b(2, 2, pixel_format::bgra32_premultiplied);
    for (int i = 0; i < 4; ++i)
        write_pixel(b, i % 2, i / 2, pixels[std::size_t(i)]);
    bitmap copy = b.clone();
    memory_dc target(2, 2);
    // bit_blt into a 2-by-2 memory DC must keep the premultiplied values unchanged.
    ASSERT_TRUE(target.bit_blt(0, 0, 2, 2, b, 0, 0));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read_pixel(b, i % 2, i / 2), pixels[std::size_t(i)]) << i;
        EXPECT_EQ(read_pixel(copy, i % 2, i / 2), pixels[std::size_t(i)]) << i;
        EXPECT_EQ(read_pixel(target.target(), i % 2, i / 2), pixels[std::size_t(i)]) << i;
    }
    // The clone is independent.
    write_pixel(copy, 0, 0, {1, 2, 3, 4});
    EXPECT_EQ(read_pixel(b, 0, 0), pixels[0]);
}

TEST(bitmap, decoded_straight_alpha_premultiplies_in_integers)
{
    // (red 200, alpha 128) becomes red 200 x 128 / 255 = 100.
    const std::vector<std::uint8_t> png = rgba_png(2, 1, {{200, 100, 50, 128}, {255, 0, 0, 255}});
    bitmap decoded = bitmap::decode(png);
    ASSERT_FALSE(decoded.is_null());
    EXPECT_EQ(decoded.format(), pixel_format::bgra32);
    // Decoding keeps straight alpha as bgra32; the values are the PNG's RGBA in BGRA order.
    EXPECT_EQ(read_pixel(decoded, 0, 0), (bgra{50, 100, 200, 128}));
    bitmap premultiplied = decoded.converted(pixel_format::bgra32_premultiplied);
    EXPECT_EQ(premultiplied.format(), pixel_format::bgra32_premultiplied);
    // Blue 50 × 128 / 255 = 25 and green 100 × 128 / 255 = 50, truncated.
    EXPECT_EQ(read_pixel(premultiplied, 0, 0), (bgra{25, 50, 100, 128}));
    EXPECT_EQ(read_pixel(premultiplied, 1, 0), (bgra{0, 0, 255, 255}));
}

TEST(bitmap, premultiplied_to_24_bits_keeps_the_colours_over_black)
{
    // Three pixels a row: 9 bytes and 3 of padding, which stay 0.
    constexpr int width = 3, height = 2;
    bitmap b(width, height, pixel_format::bgra32_premultiplied);
    for (int i = 0; i < width * height; ++i)
        write_pixel(b, i % width, i / width,
                    {std::uint8_t(10 * i), std::uint8_t(10 * i + 1), std::uint8_t(10 * i + 2), std::uint8_t(200 + i)});
    // The alpha is dropped and the premultiplied channels are kept as they are, which is the
    // colour over black.
    bitmap opaque = b.converted(pixel_format::bgr24);
    ASSERT_EQ(opaque.format(), pixel_format::bgr24);
    ASSERT_TRUE(opaque.lock());
    ASSERT_EQ(opaque.stride(), 12);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = opaque.bits() + y * opaque.stride();
        for (int x = 0; x < width; ++x) {
            const int i = y * width + x;
            EXPECT_EQ(row[3 * x], 10 * i) << "blue of " << x << "," << y;
            EXPECT_EQ(row[3 * x + 1], 10 * i + 1) << "green of " << x << "," << y;
            EXPECT_EQ(row[3 * x + 2], 10 * i + 2) << "red of " << x << "," << y;
        }
        for (int k = 9; k < 12; ++k)
            EXPECT_EQ(row[k], 0) << "padding " << k << " of row " << y;
    }
    opaque.unlock();
}

TEST(bitmap, decoded_grey_images_are_of_another_format)
{
    // Colour type 0: only the first byte of each pixel array is written.
    bitmap grey = bitmap::decode(make_png(2, 1, {{90, 0, 0, 0}, {200, 0, 0, 0}}, 0));
    ASSERT_FALSE(grey.is_null());
    EXPECT_EQ(grey.format(), pixel_format::other);
    ASSERT_TRUE(grey.lock());
    // Width 2 at one byte a pixel is padded to 4; bits()[1] is the second pixel.
    EXPECT_EQ(grey.stride(), 4) << "one byte a pixel, rows padded to 4 bytes";
    EXPECT_EQ(grey.bits()[1], 200);
    grey.unlock();
    bitmap colour = grey.converted(pixel_format::bgra32_premultiplied);
    EXPECT_EQ(read_pixel(colour, 0, 0), (bgra{90, 90, 90, 255}));
    EXPECT_EQ(read_pixel(colour, 1, 0), (bgra{200, 200, 200, 255}));
    // Converting to `other` yields a null bitmap.
    EXPECT_TRUE(grey.converted(pixel_format::other).is_null());
}

TEST(bitmap, decoding_rejects_what_is_not_an_image)
{
    const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    EXPECT_TRUE(bitmap::decode(garbage).is_null());
    EXPECT_TRUE(bitmap::decode({}).is_null());
    std::vector<std::uint8_t> truncated = rgba_png(2, 2, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}});
    // 20 bytes keep the signature, IHDR length and type, and 4 header bytes, but no complete
    // chunk.
    truncated.resize(20);
    EXPECT_TRUE(bitmap::decode(truncated).is_null());
}

TEST(bitmap, files_written_read_back_with_their_size_and_pixels)
{
    struct file_case
    {
        image_file_type type;
        const char* name;
        pixel_format source;
        // The JPEG case compares only green, within 40.
        bool exact;          // lossless formats keep every pixel
        pixel_format decoded;
    };
    constexpr std::array<file_case, 5> cases{{
        {image_file_type::bmp, "a.bmp", pixel_format::bgr24, true, pixel_format::bgr24},
        {image_file_type::bmp, "b.bmp", pixel_format::bgra32_premultiplied, true, pixel_format::bgr24},
        {image_file_type::png, "c.png", pixel_format::bgr24, true, pixel_format::bgr24},
        {image_file_type::png, "d.png", pixel_format::bgra32_premultiplied, true, pixel_format::bgra32},
        {image_file_type::jpeg, "e.jpg", pixel_format::bgr24, false, pixel_format::bgr24},
    }};
    temp_folder folder;
    for (const file_case& c : cases) {
        bitmap b(5, 3, c.source);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                write_pixel(b, x, y, {std::uint8_t(40 * x), std::uint8_t(80 * y), std::uint8_t(200 - 30 * x), 255});
        const auto path = folder.path() / c.name;
        ASSERT_TRUE(b.save(path, c.type)) << c.name;
        bitmap back = bitmap::decode(read_file(path));
        ASSERT_FALSE(back.is_null()) << c.name;
        EXPECT_EQ(back.width(), 5) << c.name;
        EXPECT_EQ(back.height(), 3) << c.name;
        EXPECT_EQ(back.format(), c.decoded) << c.name;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const bgra want = read_pixel(b, x, y), got = read_pixel(back, x, y);
                if (c.exact)
                    ASSERT_EQ(got, want) << c.name << " at " << x << "," << y;
                else
                    ASSERT_NEAR(int(got.g), int(want.g), 40) << c.name << " at " << x << "," << y;
            }
    }
    // Saving a null bitmap or into a folder that does not exist returns false.
    EXPECT_FALSE(bitmap().save(folder.path() / "none.png", image_file_type::png));
    EXPECT_FALSE(bitmap(2, 2, pixel_format::bgr24).save(folder.path() / "missing" / "x.png", image_file_type::png));
}

TEST(bitmap, png_keeps_alpha_and_jpeg_quality_trades_size)
{
    bitmap b(2, 1, pixel_format::bgra32_premultiplied);
    write_pixel(b, 0, 0, {0, 0, 100, 128});
    write_pixel(b, 1, 0, {0, 0, 0, 0});
    // PNG stores straight alpha. Red 100 at alpha 128 unpremultiplies to about 199 and back to
    // about 100, so rounding may shift it by one.
    bitmap back = bitmap::decode(b.encode(image_file_type::png)).converted(pixel_format::bgra32_premultiplied);
    EXPECT_EQ(read_pixel(back, 1, 0), (bgra{0, 0, 0, 0}));
    EXPECT_EQ(read_pixel(back, 0, 0).a, 128);
    EXPECT_NEAR(read_pixel(back, 0, 0).r, 100, 1);

    bitmap noise(64, 64, pixel_format::bgr24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            write_pixel(noise, x, y, {std::uint8_t(x * 37 + y * 11), std::uint8_t(x * y), std::uint8_t(y * 53), 255});
    // A noisy 64-by-64 image makes the size difference between quality 100 and 10 certain.
    const auto fine = noise.encode(image_file_type::jpeg, 100);
    const auto coarse = noise.encode(image_file_type::jpeg, 10);
    ASSERT_FALSE(fine.empty());
    ASSERT_FALSE(coarse.empty());
    EXPECT_LT(coarse.size(), fine.size());
}

TEST(bitmap, thumbnail_scales_to_the_exact_size_in_the_same_format)
{
    for (const pixel_format format : {pixel_format::bgr24, pixel_format::bgra32_premultiplied}) {
        bitmap b(8, 6, format);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                write_pixel(b, x, y, {0, 200, 0, 255});
        // Resizes in place to exactly 3 by 2 and keeps the format. The image is one uniform
        // colour, so any filtering leaves the sampled pixel unchanged.
        ASSERT_TRUE(b.make_thumbnail(3, 2));
        EXPECT_EQ(b.width(), 3);
        EXPECT_EQ(b.height(), 2);
        EXPECT_EQ(b.format(), format);
        EXPECT_EQ(read_pixel(b, 1, 1), (bgra{0, 200, 0, 255}));
    }
    bitmap empty;
    // A null bitmap gives no thumbnail.
    EXPECT_FALSE(empty.make_thumbnail(3, 2));
}

TEST(bitmap, drawing_into_a_24_bit_bitmap)
{
    bitmap b(5, 2, pixel_format::bgr24);
    {
        // The DC is scoped so it is released before the bitmap is locked.
        memory_dc d(b);
        d.fill_solid_rect({1, 0, 4, 2}, rgb(10, 20, 30));
    }
    ASSERT_TRUE(b.lock());
    const int stride = b.stride();
    EXPECT_EQ(stride, 16);
    const std::uint8_t* row = b.bits() + stride;
    // Row 1 of a 5-pixel bgr24 row: pixels 1 to 3 hold blue, green, red = 30, 20, 10. Pixels 0 and
    // 4 stay zero, since the rectangle's right edge at 4 is exclusive.
    const std::array<std::uint8_t, 15> expected{0, 0, 0, 30, 20, 10, 30, 20, 10, 30, 20, 10, 0, 0, 0};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row[i], expected[i]) << "byte " << i;
    b.unlock();
}

} // namespace
} // namespace vemi::platform
