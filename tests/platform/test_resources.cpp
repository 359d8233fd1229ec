/*
 * Checks resource lookup. For each display scale it checks the warning PNG's size, its pixel
 * format and its transparent and opaque pixels. It checks that absent resources give empty
 * results, and that the application icon and version strings have the expected form.
 */
#include "platform/resources.h"
#include "test_dc_pixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cwctype>
#include <string>

namespace vemi::platform {
namespace {

TEST(resources, warning_icon_at_every_display_scale)
{
    // One id per display scale 1, 1.25 ... 3; 34 pixels square at scale 1.
    struct scaled
    {
        int id;
        int size;
    };
    // Sizes are 34 times the scale rounded half up: 34 * 1.25 = 42.5 gives 43.
    constexpr std::array<scaled, 9> cases{
        {{8199, 34}, {8200, 43}, {8201, 51}, {8202, 60}, {8203, 68}, {8204, 77}, {8205, 85}, {8206, 94}, {8207, 102}}};
    for (const scaled& c : cases) {
        EXPECT_FALSE(resources::find("PNG", c.id).empty()) << c.id;
        bitmap image = resources::load_bitmap("PNG", c.id);
        ASSERT_FALSE(image.is_null()) << c.id;
        EXPECT_EQ(image.width(), c.size) << c.id;
        EXPECT_EQ(image.height(), c.size) << c.id;
        EXPECT_EQ(image.format(), pixel_format::bgra32) << c.id << ": RGBA PNGs decode with straight alpha";
        EXPECT_EQ(testing::read_pixel(image, 0, 0).a, 0) << c.id << ": transparent corner";
        // For the 34-pixel image this reads pixel (17, 25).
        EXPECT_EQ(testing::read_pixel(image, c.size / 2, c.size * 3 / 4).a, 255) << c.id << ": opaque inside";
    }
}

TEST(resources, missing_resources_fail_cleanly)
{
    struct missing
    {
        const char* type;
        int id;
    };
    // 8208 is one past the last PNG id, and 8199 exists only as a PNG, not as a BITMAP.
    constexpr std::array<missing, 4> cases{{{"PNG", 8208}, {"BITMAP", 8199}, {"PNG", 0}, {"", 128}}};
    for (const missing& c : cases) {
        EXPECT_TRUE(resources::find(c.type, c.id).empty()) << c.type << " " << c.id;
        EXPECT_TRUE(resources::load_bitmap(c.type, c.id).is_null()) << c.type << " " << c.id;
    }
    // 8199 is a PNG id, so it has no cursor hotspot.
    EXPECT_FALSE(resources::cursor_hotspot(8199).has_value());
}

TEST(resources, application_icon_and_version)
{
    bitmap icon = resources::load_bitmap("ICON", 128);
    ASSERT_FALSE(icon.is_null());
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_GE(icon.width(), 32);

    // "a, b, c, d": four numbers separated by a comma and a space.
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion"}) {
        const std::wstring version = resources::version_value(name);
        int numbers = 0;
        // Walks "1, 2, 3, 4": it reads a digit run, counts it and steps over ", " before the next
        // run. An empty string counts 0 and fails below.
        for (std::size_t i = 0; i < version.size();) {
            ASSERT_TRUE(std::iswdigit(version[i])) << i;
            while (i < version.size() && std::iswdigit(version[i]))
                ++i;
            ++numbers;
            if (i < version.size()) {
                ASSERT_EQ(version.substr(i, 2), L", ");
                i += 2;
            }
        }
        EXPECT_EQ(numbers, 4);
    }
    EXPECT_TRUE(resources::version_value(L"CompanyName").empty());
}

} // namespace
} // namespace vemi::platform
