// The rendering paths of an image record: grey with window, rescale,
// inversion, presets and filter; planes; palette; picture.

#include "image_test_support.h"

#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <array>

namespace vemi {
namespace {

using test::make_grey_image;
using test::make_rgb_image;

// A convolution preset whose kernel is all zeros except the centre weight, set to 1, so with
// normalisation 1 each pixel passes through unchanged. The array holds 25 weights, so n may be at
// most 5. The centre index n * n / 2 is 4 for n = 3 and 12 for n = 5.
struct centre_filter : convolution_filter_preset
{
    explicit centre_filter(int n) : size(n) { matrix[n * n / 2] = 1.0; }
    int get_size() const override { return size; }
    const double* get_matrix(double& normalisation) const override
    {
        // Normalisation is handed back through the reference; 1 means the weights apply as they
        // stand.
        normalisation = 1.0;
        return matrix.data();
    }
    int size;
    std::array<double, 25> matrix{};
};

// An opacity preset that halves every grey with integer division, so 99 becomes 49 and 199 becomes
// 99.
struct table_opacity : opacity_table_preset
{
    table_opacity()
    {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<std::uint8_t>(i / 2);
    }
    const std::uint8_t* get_table() const override { return table.data(); }
    std::array<std::uint8_t, 256> table{};
};

// A colour table preset indexed by channel. For grey 49 it gives red 255 - 49 = 206, green 49 / 4
// = 12 and blue 49.
struct channel_lut : color_lut_preset
{
    channel_lut()
    {
        for (int i = 0; i < 256; ++i) {
            channels[0][i] = static_cast<std::uint8_t>(255 - i); // red
            channels[1][i] = static_cast<std::uint8_t>(i / 4);   // green
            channels[2][i] = static_cast<std::uint8_t>(i);       // blue
        }
    }
    // c indexes the array unchecked, so only 0, 1 and 2 are valid.
    const std::uint8_t* get_channel_table(int c) const override { return channels[c].data(); }
    std::array<std::array<std::uint8_t, 256>, 3> channels{};
};

// Blue bytes of the first row of a frame rendered at 32 bits.
template <typename Image>
std::vector<int> grey_row(Image& image, int width, int invert = 0)
{
    std::int32_t w = 0, h = 0;
    image.get_size(&w, &h);
    EXPECT_EQ(w, width);
    // Four bytes per pixel for the whole frame. A 32-bit render writes blue, green, red and then a
    // fourth byte, so pixel x of the first row starts at byte 4 x.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(4 * w * h), 0);
    image.render_to_buffer(32, invert, buffer.data());
    std::vector<int> out;
    for (int x = 0; x < width; ++x)
        out.push_back(buffer[4 * x]);
    return out;
}

TEST(render, ct_window_through_the_rescale)
{
    // The stored values of the worked example; -3000 and 3000 widen the range.
    auto image = make_grey_image<std::int16_t>(6, 1, {-3000, 864, 1064, 1264, 1265, 3000});
    // Modality = stored - 1024, so stored 864, 1064 and 1264 become -160, 40 and 240. The window
    // 40 over 400 spans exactly -160 to 240.
    image->set_rescale(1, -1024);
    image->set_color_window(40, 400);
    // On the linear ramp the window's low end gives 0, its centre 127, its top 254, and one past
    // the top 255; the outer samples clamp.
    EXPECT_EQ(grey_row(*image, 6), (std::vector<int>{0, 0, 127, 254, 255, 255}));
    // VOI LUT function 1 replaces the ramp with the curve that the window table tests name
    // sigmoid: 30, 128 and 225 at the low end, the centre and the top.
    image->set_voi_lut_function(1);
    EXPECT_EQ(grey_row(*image, 6)[1], 30);
    EXPECT_EQ(grey_row(*image, 6)[2], 128);
    EXPECT_EQ(grey_row(*image, 6)[3], 225);
}

TEST(render, monochrome1_and_the_invert_flag_cancel)
{
    // Unsigned stored 0 is modality -1024, below the window; 4000 is modality 2976, far above it.
    auto image = make_grey_image<std::uint16_t>(3, 1, {0, 1064, 4000});
    image->set_rescale(1, -1024);
    image->set_color_window(40, 400);
    const auto plain = grey_row(*image, 3);
    EXPECT_EQ(plain, (std::vector<int>{0, 127, 255}));
    // The render's invert flag alone gives 255 minus each grey, so the centre's 127 becomes 128.
    EXPECT_EQ(grey_row(*image, 3, 1), (std::vector<int>{255, 128, 0}));
    // Once the image itself is marked inverted, the render flag undoes it instead of adding to it,
    // and flag 0 now gives the inverted row.
    image->set_invert(true);
    EXPECT_EQ(grey_row(*image, 3, 1), plain) << "MONOCHROME1 with flag 1: not inverted";
    EXPECT_EQ(grey_row(*image, 3, 0), (std::vector<int>{255, 128, 0}));
}

TEST(render, negative_slope_keeps_a_window)
{
    // Modality = 1000 - stored.  Window 40 +- 200 covers stored 760 ... 1160.
    auto image = make_grey_image<std::int16_t>(5, 1, {-2000, 759, 900, 1161, 3000});
    image->set_rescale(-1, 1000);
    image->set_color_window(40, 400);
    // Stored 759 is modality 241, above the window, so it shows 255. Stored 900 is modality 100,
    // grey 165. Stored 1161 is modality -161, grey 0. The greys run opposite to the stored values.
    EXPECT_EQ(grey_row(*image, 5), (std::vector<int>{255, 255, 165, 0, 0}));
}

TEST(render, presets_map_the_grey)
{
    auto image = make_grey_image<std::uint8_t>(2, 1, {100, 200});
    image->set_color_window(128, 256);
    auto opacity = std::make_shared<table_opacity>();
    // The opacity table applies after the window and before any colour table.
    image->set_opacity_table(opacity);
    std::vector<std::uint8_t> buffer(8);
    // 24-bit output writes three bytes per pixel, so the first six of the eight bytes hold both
    // pixels.
    image->render_to_buffer(24, 0, buffer.data());
    // window: 100 -> 99, 200 -> 199; opacity halves.
    EXPECT_EQ((std::vector<int>(buffer.begin(), buffer.begin() + 6)), (std::vector<int>{49, 49, 49, 99, 99, 99}));
    auto lut = std::make_shared<channel_lut>();
    // The colour table takes the grey left by the opacity table, 49, not the windowed 99.
    image->set_color_lut(lut);
    image->render_to_buffer(24, 0, buffer.data());
    // blue = channel 2 [49], green = channel 1 [49], red = channel 0 [49]
    EXPECT_EQ((std::vector<int>(buffer.begin(), buffer.begin() + 3)), (std::vector<int>{49, 12, 206}));
}

TEST(render, rgb_planes_through_display_table_and_lut)
{
    // One pixel red 10, green 20, blue 30, next pixel 200, 100, 0.
    auto image = make_rgb_image(2, 1, {10, 20, 30, 200, 100, 0});
    // Three 8-bit samples per pixel report 24 bits.
    ASSERT_EQ(image->get_bits_per_pixel(), 24);
    std::vector<std::uint8_t> buffer(8, 0);
    image->render_to_buffer(24, 0, buffer.data());
    // Each pixel comes out with its planes reversed, blue first.
    EXPECT_EQ((std::vector<int>(buffer.begin(), buffer.begin() + 6)), (std::vector<int>{30, 20, 10, 0, 100, 200}))
        << "no window: identity display table";
    auto lut = std::make_shared<channel_lut>();
    image->set_color_lut(lut);
    image->render_to_buffer(24, 0, buffer.data());
    // blue 30 through channel 2 (identity), green 20 through channel 1 (/4),
    // red 10 through channel 0 (255 - v).
    EXPECT_EQ((std::vector<int>(buffer.begin(), buffer.begin() + 3)), (std::vector<int>{30, 5, 245}));
    // Passing null removes the colour table, so the window below acts alone.
    image->set_color_lut(nullptr);
    // On the display table, window 64 over 255 turns 0 into 127 and anything from 128 up into 255.
    // buffer[3] is the second pixel's blue (0) and buffer[5] is its red (200).
    image->set_color_window(64, 255);
    image->render_to_buffer(24, 0, buffer.data());
    EXPECT_EQ(buffer[3], 127) << "brightened: 0 -> 127";
    EXPECT_EQ(buffer[5], 255);
}

TEST(render, palette_with_16_bit_samples)
{
    auto image = make_grey_image<std::int16_t>(4, 1, {-5, 100, 4095, 30000});
    // Tables 0, 1 and 2 feed red, green and blue, as the expected bytes show. Filling them makes
    // is_palette_color true for this grey frame.
    palette_table* tables[3] = {image->get_palette(0), image->get_palette(1), image->get_palette(2)};
    for (int k = 0; k < 3; ++k) {
        tables[k]->entries = 4096;
        tables[k]->bits = 16;
        // 4096 entries of two bytes each, stored low byte first.
        tables[k]->data.assign(131072, 0);
        for (int i = 0; i < 4096; ++i) {
            // Red rises by 16 per entry, green falls and blue stays at 65535, so entry 4095 holds
            // red 65520.
            const int v = k == 0 ? i * 16 : (k == 1 ? 65535 - i * 16 : 65535);
            tables[k]->data[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
            tables[k]->data[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    ASSERT_TRUE(image->is_palette_color());
    std::vector<std::uint8_t> buffer(16);
    // Each 16-bit entry is scaled to a byte as value x 255 / 65535. For example, entry 100 gives
    // red 1600 x 255 / 65535 = 6.
    image->render_to_buffer(32, 0, buffer.data());
    struct pixel
    {
        int blue, green, red;
    };
    // red = entry x 16 x 255 / 65535, green = (65535 - entry x 16) x 255 / 65535
    const pixel expected[4] = {
        {255, 255, 0},                          // negative: entry 0
        {255, (65535 - 1600) * 255 / 65535, 1600 * 255 / 65535}, // entry 100
        {255, (65535 - 65520) * 255 / 65535, 65520 * 255 / 65535},
        {255, (65535 - 65520) * 255 / 65535, 65520 * 255 / 65535}, // past the table: entry 4095
    };
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(buffer[4 * x], expected[x].blue) << x;
        EXPECT_EQ(buffer[4 * x + 1], expected[x].green) << x;
        EXPECT_EQ(buffer[4 * x + 2], expected[x].red) << x;
    }
}

TEST(render, palette_entries_start_at_the_first_mapped_value)
{
    // Entry i maps sample 10 + i: samples below take entry 0, above the last.
    auto image = make_grey_image<std::uint8_t>(5, 1, {0, 10, 11, 13, 200});
    for (int k = 0; k < 3; ++k) {
        palette_table& table = *image->get_palette(k);
        table.entries = 4;
        table.bits = 8;
        table.first_mapped = 10;
        // Only the first and last entries differ between channels, by k. There blue (k = 2) is red
        // + 2; elsewhere it equals red.
        table.data = {static_cast<std::uint8_t>(10 + k), 20, 30, static_cast<std::uint8_t>(40 + k)};
    }
    std::vector<std::uint8_t> buffer(20);
    image->render_to_buffer(32, 0, buffer.data());
    // Samples 0, 10, 11, 13 and 200 take entries 0, 0, 1, 3 and 3: the first and last clamp to the
    // ends of the table.
    const int red[5] = {10, 10, 20, 40, 40};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(buffer[4 * x + 2], red[x]) << x;
        EXPECT_EQ(buffer[4 * x], red[x] == 10 ? 12 : (red[x] == 40 ? 42 : red[x])) << x;
    }
}

TEST(render, filter_only_when_the_frame_is_large_enough)
{
    struct size_case
    {
        int width, height;
        bool filtered;
    };
    // The 5 by 5 kernel is applied to the 5 by 5 frame but not to a frame 4 wide, even one 100
    // rows tall.
    constexpr size_case cases[] = {{4, 100, false}, {5, 5, true}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> values(static_cast<std::size_t>(c.width * c.height), 10);
        values[0] = 250;
        auto image = make_grey_image<std::uint8_t>(c.width, c.height, values);
        image->set_color_window(128, 256);
        // Doubling centre: 250 -> 500 lies past the window, 10 -> 20.
        struct doubling : centre_filter
        {
            // Entry 12 is the centre of the 5 by 5 matrix, and weight 2 doubles each sample.
            doubling() : centre_filter(5) { matrix[12] = 2.0; }
        };
        auto filter = std::make_shared<doubling>();
        image->set_convolution_filter(filter);
        const auto row = grey_row(*image, c.width);
        // Here the window shows 10 as 9 and the doubled 20 as 19. 250 shows as 249, and its
        // double, 500, clamps to 255.
        EXPECT_EQ(row[1], c.filtered ? 19 : 9) << c.width << "x" << c.height;
        EXPECT_EQ(row[0], c.filtered ? 255 : 249) << c.width << "x" << c.height;
    }
}

TEST(render, filtered_unsigned_samples_above_32767_keep_their_grey)
{
    auto image = make_grey_image<std::uint16_t>(3, 3, {0, 40000, 45000, 50000, 65535, 45000, 45000, 45000, 45000});
    // Window 45000 over 10000 spans 40000 to 50000. The first row's 0 and 40000 give 0, and 45000
    // gives 127.
    image->set_color_window(45000, 10000);
    const auto plain = grey_row(*image, 3);
    auto filter = std::make_shared<centre_filter>(3);
    // The 3 by 3 identity kernel must leave samples above 32767 with the grey they had unfiltered.
    image->set_convolution_filter(filter);
    const auto filtered = grey_row(*image, 3);
    EXPECT_EQ(plain, (std::vector<int>{0, 0, 127}));
    EXPECT_EQ(filtered, plain) << "the identity filter changes nothing";
}

TEST(render, samples_of_32_bits_past_the_16_bit_range)
{
    std::vector<std::uint32_t> values{0, 25000, 50000, 75000, 100000};
    auto image = make_grey_image<std::uint32_t>(5, 1, values);
    std::int32_t is_signed = 0;
    // uint32 samples report 32 bits; is_signed is written through the reference.
    ASSERT_EQ(image->get_pixel_format(is_signed), 32);
    // Window 50000 over 100000 spans 0 to 100000. That is more values than the 65,536-entry table
    // holds, so samples reach it through a range map.
    image->set_color_window(50000, 100000);
    const auto row = grey_row(*image, 5);
    // 255 x (v - 0) / 100000, each within one step of the spread table.
    const int expected[5] = {0, 63, 127, 191, 255};
    for (int x = 0; x < 5; ++x)
        EXPECT_NEAR(row[x], expected[x], 1) << values[x];
}

TEST(render, video_picture_that_cannot_be_locked_leaves_the_destination)
{
    // An image with no toolkit frame; after make_video its render draws from the picture.
    odicom_image image(nullptr);
    auto picture = std::make_shared<platform::bitmap>(4, 2, platform::pixel_format::bgr24);
    // The test holds the lock so that the render cannot take it.
    ASSERT_TRUE(picture->lock());
    picture->bits()[0] = 77;
    image.make_video(picture);
    std::vector<std::uint8_t> buffer(32, 0xEE);
    // 4 x 2 pixels of 4 bytes fill the 32-byte buffer.
    image.render_to_buffer(32, 0, buffer.data());
    EXPECT_EQ(buffer[0], 0xEE) << "locked elsewhere: nothing drawn";
    picture->unlock();
    image.render_to_buffer(32, 0, buffer.data());
    // After the unlock, the picture's first byte is copied and the fourth byte of each 32-bit
    // pixel is 255.
    EXPECT_EQ(buffer[0], 77);
    EXPECT_EQ(buffer[3], 255);
}

} // namespace
} // namespace vemi
