// The splash offscreen: its size, the picture, the two light-grey texts in the
// two halves of the bottom row, the version line and the swallowed Enter and
// Escape.

#include "app_test_support.h"

#include "app/splash_screen.h"
#include "platform/bitmap.h"
#include "platform/message_queue.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// Pixels of the text colour 0xDCDCDC (and its anti-aliased edges: grey
// levels from 0x80) in the rectangle [x0, x1) x [y0, y1) of a bgra32 image;
// `rgb` 0 counts black pixels.
int count_colour(platform::bitmap& image, int x0, int y0, int x1, int y1, std::uint32_t rgb)
{
    if (!image.lock())
        return -1;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = image.bits() + std::ptrdiff_t(y) * image.stride();
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = (std::uint32_t(row[4 * x + 2]) << 16) | (std::uint32_t(row[4 * x + 1]) << 8) |
                                    row[4 * x];
            const int r = row[4 * x + 2], g = row[4 * x + 1], b = row[4 * x];
            if (rgb == 0 ? c == 0 : (r == g && g == b && r >= 0x80 && r <= 0xDC))
                ++count;
        }
    }
    image.unlock();
    return count;
}

TEST(splash, version_line_without_a_trailing_space)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    EXPECT_EQ(splash_version_text(*app, L"2.5.1.0", L"20191101"), L"Version 2.5.1.0 Build 20191101");
    EXPECT_EQ(splash_version_text(*app, L"2.5.1.0", L""), L"Version 2.5.1.0");
    app->shutdown();
}

TEST(splash, picture_and_texts_offscreen)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    splash_screen splash(app);
    ASSERT_TRUE(splash.open());
    splash.present();
    EXPECT_FALSE(splash.is_enabled());
    const platform::rect client = splash.client_rect();
    EXPECT_EQ(client.right - client.left, 594);
    EXPECT_EQ(client.bottom - client.top, 320);

    platform::bitmap image = splash.grab_client();
    ASSERT_EQ(image.width(), 594);
    ASSERT_EQ(image.height(), 320);
    // The texts: light grey in both halves of the bottom band; the picture's
    // field above.
    EXPECT_GT(count_colour(image, 0, 272, 297, 320, 0xDCDCDC), 10);
    EXPECT_GT(count_colour(image, 297, 272, 594, 320, 0xDCDCDC), 10);
    EXPECT_EQ(count_colour(image, 0, 0, 594, 40, 0x000000), 0) << "the picture covers the top";
    const std::filesystem::path out = std::filesystem::path(VEMI_BINARY_DIR) / "app_output";
    std::filesystem::create_directories(out);
    image.save(out / "splash_offscreen.png", platform::image_file_type::png);

    // Enter and Escape leave it open.
    platform::send(splash.handle(), platform::wm::command, 1, 0);
    platform::send(splash.handle(), platform::wm::command, 2, 0);
    EXPECT_TRUE(splash.is_window());
    app->shutdown();
}

} // namespace
} // namespace vemi::test
