// The image record: defaults, bounds, weak presets, rescale conversions,
// buffers and bitmaps, overlays burnt into a copy.

#include "image_test_support.h"

#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vemi {
namespace {

using test::make_grey_image;

// A 3x3 kernel whose only nonzero weight is the centre, with normalisation 1, so it would return
// each sample unchanged; here it serves as a preset object whose lifetime the image must extend.
struct identity_filter : convolution_filter_preset
{
    int get_size() const override { return 3; }
    const double* get_matrix(double& normalisation) const override
    {
        normalisation = 1.0;
        return matrix;
    }
    double matrix[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
};

// An image built with no frame still gives a window of centre 50 and width 100, an identity
// rescale, 16 clear overlays and an empty 8-bit palette. Size, colour window, range, buffer and
// bitmap all report failure.
TEST(image_record, fresh_image)
{
    odicom_image image(nullptr);
    double c = 0, w = 0;
    EXPECT_TRUE(image.get_window(c, w));
    EXPECT_EQ(c, 50.0);
    EXPECT_EQ(w, 100.0);
    double rc = -1, rw = -1;
    EXPECT_EQ(image.get_color_window(&rc, &rw), 0);
    EXPECT_EQ(rc, -1) << "no frame: outs untouched";
    // Seeded with the opposite of the identity rescale, so a call that wrote nothing would fail
    // both checks.
    double slope = 0, intercept = 1;
    image.get_rescale(slope, intercept);
    EXPECT_EQ(slope, 1.0);
    EXPECT_EQ(intercept, 0.0);
    double mn = 5, mx = 5;
    // The call must refuse here, because no range was ever set.
    EXPECT_FALSE(image.get_min_max(mn, mx, true));
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(image.is_overlay_clear(i)) << i;
    // A fresh table 0 has no entries, yet it already declares 8 bits.
    const palette_table* red = image.get_palette(0);
    EXPECT_EQ(red->entries, 0);
    EXPECT_EQ(red->bits, 8);
    EXPECT_FALSE(red->has_data());
    EXPECT_FALSE(image.is_palette_color());
    EXPECT_FALSE(image.get_size(nullptr, nullptr));
    // With no frame, neither drawing call allocates anything, even when handed no buffer; both
    // give null.
    EXPECT_EQ(image.render_to_buffer(24, 0, nullptr), nullptr);
    EXPECT_EQ(image.make_bitmap(24, 0, nullptr), nullptr);
}

// Index 16 has no overlay record, yet its active flag is kept apart from those of 0 to 15.
// Switching all overlays off also clears the ones set singly.
TEST(image_record, overlay_indexes_past_15)
{
    odicom_image image(nullptr);
    EXPECT_EQ(image.get_overlay(16), nullptr);
    image.set_overlay_active(16, 1);
    EXPECT_FALSE(image.is_overlay_clear(16));
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_TRUE(image.is_overlay_clear(i));
    image.set_overlay_active(3, 1);
    EXPECT_FALSE(image.is_overlay_clear(3));
    image.set_all_overlays_active(0);
    EXPECT_TRUE(image.is_overlay_clear(3));
}

// The image keeps what it is handed: the presets are views made for it,
// which no one else holds while the frame is drawn.
TEST(image_record, presets_are_kept_until_replaced)
{
    odicom_image image(nullptr);
    // The test drops its own reference right after handing the filter over, so the check below
    // passes only if the image keeps a share of it.
    auto filter = std::make_shared<identity_filter>();
    const identity_filter* handed = filter.get();
    image.set_convolution_filter(filter);
    filter.reset();
    EXPECT_EQ(image.get_convolution_filter().get(), handed);
    image.set_convolution_filter(nullptr);
    EXPECT_EQ(image.get_convolution_filter(), nullptr);
}

TEST(image_record, min_max_raw_and_converted)
{
    auto image = make_grey_image<std::int16_t>(2, 1, {0, 1000});
    // The pair is taken as raw stored values, and the rescale set afterwards still applies when
    // the converted pair is read: 100 x 2 - 1000 = -800 and 200 x 2 - 1000 = -600.
    image->set_min_max(100, 200, true);
    image->set_rescale(2, -1000);
    double mn = 0, mx = 0;
    ASSERT_TRUE(image->get_min_max(mn, mx, false));
    EXPECT_EQ(mn, -800);
    EXPECT_EQ(mx, -600);
    ASSERT_TRUE(image->get_min_max(mn, mx, true));
    EXPECT_EQ(mn, 100);
    EXPECT_EQ(mx, 200);
    // A converted pair goes back through the rescale.
    image->set_min_max(-800, -600, false);
    // Back through the rescale: (-800 + 1000) / 2 = 100 and (-600 + 1000) / 2 = 200, the raw pair
    // seen before.
    ASSERT_TRUE(image->get_min_max(mn, mx, true));
    EXPECT_EQ(mn, 100);
    EXPECT_EQ(mx, 200);
}

// Rows are padded to a multiple of 4 bytes. At 24 bits, 5 pixels take 15 bytes, padded to 16; at
// 32 bits they take 20 bytes, which need no padding.
TEST(image_record, buffer_rows_by_depth)
{
    struct depth_case
    {
        int bits;
        std::size_t row;
    };
    constexpr depth_case cases[] = {{24, 16}, {32, 20}};
    auto image = make_grey_image<std::uint8_t>(5, 2, {0, 50, 100, 150, 200, 250, 1, 2, 3, 4});
    for (const auto& c : cases) {
        // Filled with 0xCD so bytes the renderer leaves alone can be told from written ones.
        std::vector<std::uint8_t> buffer(c.row * 2, 0xCD);
        ASSERT_EQ(image->render_to_buffer(c.bits, 0, buffer.data()), buffer.data());
        for (int y = 0; y < 2; ++y) {
            const std::uint8_t* row = buffer.data() + y * c.row;
            if (c.bits == 24) {
                // Byte 15 follows the three bytes of the row's last pixel, so it must still hold
                // the fill.
                EXPECT_EQ(row[15], 0xCD) << "padding byte of row " << y << " untouched";
                EXPECT_EQ(row[14], row[12]) << "grey: red equals blue";
            }
            else {
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(row[4 * x + 3], 255) << "alpha at " << x;
            }
        }
        // Given no buffer, the renderer allocates one, which the caller then owns; here it is held
        // in an array unique_ptr.
        std::unique_ptr<std::uint8_t[]> own(image->render_to_buffer(c.bits, 0, nullptr));
        ASSERT_NE(own, nullptr);
        // At 24 bits, only the 15 pixel bytes of row 0 are compared, which leaves out the padding
        // byte. At 32 bits, all 40 bytes are compared.
        EXPECT_EQ(std::memcmp(own.get(), buffer.data(), c.bits == 24 ? 15 : c.row * 2), 0);
    }
}

// make_bitmap reuses the bitmap handed in only when its size matches the frame and its format
// matches the depth asked for. A 24-bit candidate for a 32-bit request, or a bitmap one column
// short, gives a new bitmap, and at 32 bits that is premultiplied BGRA.
TEST(image_record, bitmap_candidates)
{
    auto image = make_grey_image<std::uint8_t>(5, 2, {0, 50, 100, 150, 200, 250, 1, 2, 3, 4});
    auto bgr = std::make_shared<platform::bitmap>(5, 2, platform::pixel_format::bgr24);
    auto bgra = std::make_shared<platform::bitmap>(5, 2, platform::pixel_format::bgra32_premultiplied);
    auto small = std::make_shared<platform::bitmap>(4, 2, platform::pixel_format::bgra32_premultiplied);
    auto made = image->make_bitmap(32, 0, bgr);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, bgr);
    EXPECT_EQ(made->format(), platform::pixel_format::bgra32_premultiplied);
    EXPECT_EQ(image->make_bitmap(32, 0, bgra), bgra);
    EXPECT_EQ(image->make_bitmap(24, 0, bgr), bgr);
    EXPECT_NE(image->make_bitmap(32, 0, small), small);
    // The bitmap holds what render_to_buffer writes.
    std::vector<std::uint8_t> buffer(40);
    image->render_to_buffer(32, 0, buffer.data());
    // The bitmap's stride may exceed the 20 bytes of a packed row, so each row is compared at its
    // own offset, between lock and unlock.
    ASSERT_TRUE(bgra->lock());
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(bgra->bits() + y * bgra->stride(), buffer.data() + y * 20, 20), 0) << y;
    bgra->unlock();
}

// 512 x 512 samples cycle through -1024 to 3071. At 2 bytes each, the pixel data is 512 x 512 x 2
// = 524288 bytes long.
TEST(image_record, pixel_data_of_a_ct_sized_frame)
{
    std::vector<std::int16_t> values(512 * 512);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::int16_t>(static_cast<int>(i % 4096) - 1024);
    auto image = make_grey_image(512, 512, values);
    std::uint32_t length = 0;
    ASSERT_NE(image->get_pixel_data(&length), nullptr);
    EXPECT_EQ(length, 524288u);
    std::int32_t is_signed = 0;
    EXPECT_EQ(image->get_pixel_format(is_signed), 16);
    EXPECT_EQ(is_signed, 1);
}

// The 3 x 3 overlay is placed so that only part of it falls on the 4 x 3 frame. Its set bits that
// land inside come out as 255, the largest 8-bit value, in a copy of the pixels.
TEST(image_record, overlays_burn_into_a_copy)
{
    auto image = make_grey_image<std::uint8_t>(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    std::uint32_t length = 0;
    EXPECT_EQ(image->get_overlaid_pixels(&length), nullptr) << "no overlay shown";
    dicom_overlay* overlay = image->get_overlay(2);
    overlay->width = 3;
    overlay->height = 3;
    overlay->left = 2; // clipped: only columns 0 and 1 of the overlay lie in the frame
    overlay->top = 1;  // only rows 0 and 1
    // One byte per overlay pixel, row after row, so pixel (x, y) is data[y * 3 + x].
    overlay->data = std::make_unique<std::uint8_t[]>(9);
    overlay->data[0] = 1;     // (0, 0) -> frame (2, 1)
    overlay->data[3 + 1] = 1; // (1, 1) -> frame (3, 2)
    overlay->data[2] = 1;     // (2, 0) lies outside the frame
    image->set_overlay_active(2, 1);
    auto copy = image->get_overlaid_pixels(&length);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(length, 12u);
    // Frame (2, 1) is index 1 x 4 + 2 = 6, and frame (3, 2) is index 2 x 4 + 3 = 11; those two
    // samples, 7 and 12, become 255.
    const std::uint8_t expected[12] = {1, 2, 3, 4, 5, 6, 255, 8, 9, 10, 11, 255};
    EXPECT_EQ(std::memcmp(copy.get(), expected, 12), 0);
    const auto* own = static_cast<const std::uint8_t*>(image->get_pixel_data(nullptr));
    EXPECT_EQ(own[6], 7) << "the toolkit's pixels stay as they were";
}

// set_video_picture does nothing on an image that is not a video. Once make_video has given the
// image a 2 x 2 picture, the call hands that one back, and get_video_picture returns a bitmap as
// wide as the new one but distinct from it.
TEST(image_record, video_picture_only_for_video_images)
{
    odicom_image image(nullptr);
    auto picture = std::make_shared<platform::bitmap>(4, 4, platform::pixel_format::bgr24);
    std::shared_ptr<platform::bitmap> previous = picture;
    image.set_video_picture(previous, picture, true);
    EXPECT_EQ(previous, picture) << "out untouched";
    EXPECT_EQ(image.get_video_picture(), nullptr);

    image.make_video(std::make_shared<platform::bitmap>(2, 2, platform::pixel_format::bgr24));
    previous.reset();
    image.set_video_picture(previous, picture, true);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->width(), 2);
    auto copy = image.get_video_picture();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, picture) << "a copy, not the shared picture";
    EXPECT_EQ(copy->width(), 4);
}

// Overlay flags and the VOI LUT function change on the GUI thread while
// renderers read them on workers.  Run under the thread sanitizer
// (VEMI_SANITIZE=thread) this reports any unsynchronised access.
TEST(image_record, overlay_flags_and_voi_function_from_many_threads)
{
    // Every sample is 9, and overlay 0 is a single set bit, which the later checks read at pixel
    // 0.
    auto image = make_grey_image<std::uint8_t>(4, 4, std::vector<std::uint8_t>(16, 9));
    dicom_overlay* overlay = image->get_overlay(0);
    overlay->width = 1;
    overlay->height = 1;
    overlay->data = std::make_unique<std::uint8_t[]>(1);
    overlay->data[0] = 1;
    // A window of centre 128 and width 256 spans 0 to 256, so linearly 9 maps to 9 x 255 / 256 =
    // 8.96, truncated to 8, and 255 maps to 254.
    image->set_color_window(128, 256);
    std::atomic<bool> stop{false};
    std::thread toggler([&] {
        for (int i = 0; i < 2000; ++i) {
            // Both settings flip on each pass, 2000 times in all, racing the renders below.
            image->set_overlay_active(0, i % 2);
            image->set_voi_lut_function(i % 2);
        }
        stop = true;
    });
    std::vector<std::uint8_t> buffer(4 * 16);
    int renders = 0;
    // The renders == 0 test makes at least one render run even if the toggler finishes first.
    while (!stop || renders == 0) {
        image->render_to_buffer(32, 0, buffer.data());
        ++renders;
        // Sample 9 or the burnt-in 255, linear (8, 254) or sigmoid (34, 224)
        // over the window 128 +- 128.
        const int v = buffer[0];
        // Any of the four pairings of overlay and function is acceptable; only a value outside
        // them fails.
        EXPECT_TRUE(v == 8 || v == 254 || v == 34 || v == 224) << v;
    }
    toggler.join();
    // After the join, the state is fixed, with the overlay shown and function 0, so the linear
    // values must appear.
    image->set_overlay_active(0, 1);
    image->set_voi_lut_function(0);
    image->render_to_buffer(32, 0, buffer.data());
    EXPECT_EQ(buffer[0], 254) << "shown overlay burnt in as 255";
    // buffer[4] is the blue byte of pixel 1, which has no overlay bit.
    EXPECT_EQ(buffer[4], 8) << "9 x 255 / 256";
}

} // namespace
} // namespace vemi
