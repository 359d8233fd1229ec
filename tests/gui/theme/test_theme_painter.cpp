// The dark theme's painter and parts: images, colours and values read back
// pixel by pixel.

#include "gallery_support.h"

#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dark_black_theme_dial_res.h"
#include "gui/theme_painter.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi {
namespace {

using gallery::pixel_at;
using gallery::px;

// Opaque grey with all channels set to v.
px grey(int v) { return {v, v, v, 255}; }

// nine_slice_index maps destination column x of width w to a source column 0 to 18. Nine columns
// come from each corner side, and the middle repeats column 10; source column 9 never appears.
TEST(theme_painter, nine_slice_columns)
{
    // Inclusive range [from, to].
    auto run = [](int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i)
            v.push_back(i);
        return v;
    };
    // Concatenates the runs in order.
    auto join = [](std::vector<std::vector<int>> parts) {
        std::vector<int> v;
        for (auto& p : parts)
            v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    struct row
    {
        int w;
        std::vector<int> columns;
    };
    const std::vector<row> table = {
        // Narrower than 18: the left 9 from the left corners, the rest from the right.
        {12, join({run(0, 8), run(16, 18)})},
        {19, join({run(0, 8), {10}, run(10, 18)})},
        {60, join({run(0, 8), std::vector<int>(42, 10), run(10, 18)})},
    };
    for (const row& r : table) {
        std::vector<int> got;
        for (int x = 0; x < r.w; ++x)
            got.push_back(theme_painter::nine_slice_index(x, r.w));
        EXPECT_EQ(got, r.columns) << "w " << r.w;
    }
}

// All six images of a bordered 60-by-20 button are 68 by 28. Rows 0 to 2 are clear in every state;
// row 3 and column 3 carry the premultiplied ring colour only in states 1, 4 and 5.
TEST(theme_painter, bordered_button_images_have_the_ring_only_when_pressed_or_focused)
{
    theme_painter::button_skin skin = theme_painter::build_button(0, 60, 20, true);
    for (int state = 0; state < 6; ++state) {
        ASSERT_TRUE(skin.images[std::size_t(state)]) << state;
        platform::bitmap& img = *skin.images[std::size_t(state)];
        EXPECT_EQ(img.width(), 68);
        EXPECT_EQ(img.height(), 28);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(pixel_at(img, 34, y).a, 0) << "state " << state << " row " << y;
        const bool ring = state == 1 || state == 4 || state == 5;
        const px expected = ring ? px{48, 121, 177, 216} : px{0, 0, 0, 0};
        EXPECT_EQ(pixel_at(img, 34, 3), expected) << "state " << state;
        EXPECT_EQ(pixel_at(img, 3, 14), expected) << "state " << state;
        // The outer corner stays transparent in every state.
        EXPECT_EQ(pixel_at(img, 0, 0).a, 0);
    }
}

// Plain button: row 0 is grey 39 and row 1 grey 98, and opposite corners are transparent. The
// fourth text colour is the only one that differs, matching the disabled image at index 3.
TEST(theme_painter, plain_button_rows_and_corners)
{
    theme_painter::button_skin skin = theme_painter::build_button(0, 60, 20, false);
    ASSERT_TRUE(skin.images[0]);
    platform::bitmap& img = *skin.images[0];
    EXPECT_EQ(pixel_at(img, 30, 0), grey(39));
    EXPECT_EQ(pixel_at(img, 30, 1), grey(98));
    EXPECT_EQ(pixel_at(img, 0, 0).a, 0);
    EXPECT_EQ(pixel_at(img, 59, 19).a, 0);
    EXPECT_EQ(skin.text_colors, (std::array<platform::colorref, 4>{0xDCDCDC, 0xDCDCDC, 0xDCDCDC, 0x969696}));
    // The disabled look turns black shape pixels grey; the border stays 39.
    EXPECT_EQ(pixel_at(*skin.images[3], 30, 0), grey(39));
    // Row 1 drops from 98 to 78 in the disabled image.
    EXPECT_EQ(pixel_at(*skin.images[3], 30, 1), grey(78));
}

TEST(theme_painter, style_12_skips_normal_disabled_and_focused)
{
    // Style 12 leaves images 0, 3 and 4 null; image 2 still has grey 110 on row 1.
    theme_painter::button_skin skin = theme_painter::build_button(12, 40, 20, false);
    EXPECT_FALSE(skin.images[0]);
    EXPECT_FALSE(skin.images[3]);
    EXPECT_FALSE(skin.images[4]);
    ASSERT_TRUE(skin.images[2]);
    EXPECT_EQ(pixel_at(*skin.images[2], 20, 1), grey(110));
}

TEST(theme_painter, style_150_has_square_corners_and_grey_65_lines)
{
    theme_painter::button_skin skin = theme_painter::build_button(150, 40, 20, false);
    ASSERT_TRUE(skin.images[0]);
    // The bottom line (row 18 of 20) and the left column at row 5 are grey 65.
    EXPECT_EQ(pixel_at(*skin.images[0], 20, 18), grey(65));
    EXPECT_EQ(pixel_at(*skin.images[0], 0, 5), grey(65));
    EXPECT_EQ(pixel_at(*skin.images[0], 0, 0).a, 0); // row 0 is never filled
}

TEST(theme_painter, non_positive_sizes_build_nothing)
{
    // A zero or negative width or height leaves all six button images null and yields no
    // background strip.
    for (auto [w, h] : {std::pair{0, 20}, std::pair{20, 0}, std::pair{-5, 10}}) {
        theme_painter::button_skin skin = theme_painter::build_button(0, w, h, true);
        for (const auto& img : skin.images)
            EXPECT_FALSE(img);
        EXPECT_FALSE(theme_painter::build_background_strip(theme_painter::background_kind::flat, 60, w, h));
    }
}

TEST(theme_painter, field_frame_disabled_border_is_grey_39)
{
    // Three frame images; the third has grey 39 at row 4 and grey 100 inside at row 10.
    std::array<theme_painter::image, 3> frames = theme_painter::build_field_frame(0, true, 40, 28);
    ASSERT_TRUE(frames[2]);
    EXPECT_EQ(pixel_at(*frames[2], 20, 4), grey(39));
    EXPECT_EQ(pixel_at(*frames[2], 20, 10), grey(100));
}

TEST(theme_painter, combo_layout_and_buttons)
{
    // Combo 100 by 24 at scale 1.0 with two items; the two buttons take 19 + 24 = 43 pixels at the
    // right.
    theme_painter::combo_skin skin = theme_painter::build_combo(0, 100, 24, false, 1.0, 2);
    ASSERT_EQ(skin.items.size(), 2u);
    // left = 100 − 1 − 43 = 56, right = 75, and top 1 to bottom 23, leaving one pixel of body on
    // each side.
    EXPECT_EQ(skin.items[0].rect, (platform::rect{100 - 1 - 43, 1, 100 - 1 - 43 + 19, 23}));
    EXPECT_EQ(skin.items[1].rect.width(), 24);
    // The edit area ends at 55, one column before the first button starts at 56.
    EXPECT_EQ(skin.edit_rect, (platform::rect{4, 2, 100 - 2 - 43, 22}));
    ASSERT_TRUE(skin.items[0].images[0]);
    platform::bitmap& first = *skin.items[0].images[0]->get_image();
    EXPECT_EQ(pixel_at(first, 1, 0), grey(162));
    // The arrow: black, 7 pixels wide at row height / 2 - 1.
    EXPECT_EQ(pixel_at(first, 9, 10), grey(0));
    platform::bitmap& last = *skin.items[1].images[0]->get_image();
    EXPECT_EQ(pixel_at(last, 0, 5), grey(30));
    // The right corners of the last button are transparent at rows 0 and 21.
    EXPECT_EQ(pixel_at(last, 23, 0).a, 0);
    EXPECT_EQ(pixel_at(last, 23, 21).a, 0);
}

TEST(dark_theme, colour_tables_and_bounds)
{
    // The theme is named BLACK, and each listed part reads 0 for colour indices 30 and −1 and
    // ignores writes to them. Every part's border width is 4.
    gui_dark_black_theme theme;
    EXPECT_EQ(theme.name, L"BLACK");
    gui_theme_dialog* parts[] = {theme.general_100, theme.general_101, theme.status_bar, theme.viewer->toolbar,
                                 theme.database->dialog_part, theme.preference_panel->dialog_part};
    for (gui_theme_dialog* p : parts) {
        EXPECT_EQ(p->get_color(30), 0u);
        EXPECT_EQ(p->get_color(-1), 0u);
        const platform::colorref before = p->get_color(0);
        p->set_color(30, 0x123456);
        p->set_color(-1, 0x123456);
        // The out-of-range writes must not reach index 0.
        EXPECT_EQ(p->get_color(0), before);
        EXPECT_EQ(p->get_border_width(), 4);
    }
    EXPECT_EQ(theme.general_100->get_color(11), 0xFF0000u);
    EXPECT_EQ(theme.viewer->toolbar->get_color(0), 0x45A1DAu);
    EXPECT_EQ(theme.viewer->menu_bar->get_color(10), 0x404040u);
    // This reads the preference panel itself, not its dialog part.
    EXPECT_EQ(theme.preference_panel->get_color(-1), 0u);
    EXPECT_EQ(theme.preference_panel->get_color(0), 0x999292u);
    EXPECT_EQ(theme.database->values[9], 22);
    EXPECT_EQ(theme.general_100->get_datagrid()->row_height, 24);
}

TEST(dark_theme, datagrid_and_database_strips)
{
    gui_dark_black_theme theme;
    gui_theme_datagrid* grid = theme.general_100->get_datagrid();
    int w = 0, h = 0;
    // The selection strip is 4 wide and 24 tall, the datagrid's row height.
    auto sel = grid->build_selection_bitmap(&w, &h);
    ASSERT_TRUE(sel);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(pixel_at(*sel, 0, 0), (px{190, 146, 112, 255}));
    EXPECT_EQ(pixel_at(*sel, 0, 23), grey(100));
    auto header = grid->build_header_bitmap(&w, &h);
    EXPECT_EQ(pixel_at(*header, 1, 0), grey(29));
    EXPECT_EQ(pixel_at(*header, 1, 23), grey(255));
    auto sorted = grid->build_sorted_header_bitmap(&w, &h);
    EXPECT_EQ(pixel_at(*sorted, 0, 0), (px{180, 100, 100, 255}));
    // A linear gradient over 24 rows; row 12 gives (217, 74, 75, 255).
    EXPECT_EQ(pixel_at(*sorted, 0, 12), (px{180 + 75 * 12 / 24, 100 - 52 * 12 / 24, 100 - 50 * 12 / 24, 255}));
    EXPECT_EQ(pixel_at(*sorted, 0, 23), grey(50));
    auto strip = theme.database->build_strip_bitmap(&w, &h);
    // The database strip is 22 tall, equal to values[9].
    EXPECT_EQ(h, 22);
    EXPECT_EQ(pixel_at(*strip, 2, 10), (px{148, 101, 67, 255}));
}

TEST(dark_theme, toolbar_images_by_kind_and_scale)
{
    gui_dark_black_theme theme;
    // Returns a new[] array of four images that the caller frees with delete[].
    std::shared_ptr<bitmap>* images = theme.database->get_button_images(0, 1.0);
    ASSERT_NE(images, nullptr);
    const int ids[] = {6326, 6335, 6344, 6353};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(images[i]);
        std::shared_ptr<bitmap> expected = load_bitmap_from_resource(ids[i], "PNG");
        ASSERT_TRUE(expected);
        EXPECT_EQ(images[i]->get_width(), 34);
        // Compared by their PNG encodings, so the kind-0 images must match the resource pictures
        // byte for byte.
        EXPECT_EQ(images[i]->get_image()->encode(platform::image_file_type::png),
                  expected->get_image()->encode(platform::image_file_type::png));
    }
    delete[] images;
    images = theme.database->get_button_images(0, 1.1);
    ASSERT_NE(images, nullptr);
    // At scale 1.1 the array still comes back, but every entry is empty.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(images[i]);
    delete[] images;
    // Kind 9 yields no array at all.
    EXPECT_EQ(theme.database->get_button_images(9, 1.0), nullptr);
    images = theme.database->get_button_images(8, 3.0);
    ASSERT_NE(images, nullptr);
    // 34 × 3 = 102 at scale 3.0.
    EXPECT_EQ(images[3]->get_width(), 102);
    delete[] images;
}

// Parts that log their destruction.
std::vector<std::string> g_log;
struct logged_dialog : gui_theme_dialog
{
    explicit logged_dialog(std::string n) : name(std::move(n)) {}
    ~logged_dialog() override { g_log.push_back(name); }
    std::string name;
};
struct logged_database : gui_theme_database
{
    ~logged_database() override { g_log.push_back("database"); }
};
struct logged_panel : gui_theme_preference_panel
{
    ~logged_panel() override { g_log.push_back("preference panel"); }
};
struct logged_viewer : gui_theme_viewer
{
    ~logged_viewer() override { g_log.push_back("viewer"); }
};
struct logged_2d : gui_theme_2D_view_type
{
    ~logged_2d() override { g_log.push_back("2D"); }
};
struct logged_preview : gui_theme_print_preview
{
    ~logged_preview() override { g_log.push_back("print preview"); }
};

// The theme owns and deletes all eight part pointers. The status bar, assigned first, is deleted
// last, and the rest follow the logged order.
TEST(theme, destruction_order)
{
    g_log.clear();
    {
        gui_theme t;
        t.status_bar = new logged_dialog("status bar");
        t.database = new logged_database();
        t.preference_panel = new logged_panel();
        t.general_100 = new logged_dialog("general 100");
        t.general_101 = new logged_dialog("general 101");
        t.viewer = new logged_viewer();
        t.view_type_2D = new logged_2d();
        t.print_preview = new logged_preview();
    }
    EXPECT_EQ(g_log, (std::vector<std::string>{"database", "preference panel", "general 100", "general 101", "viewer",
                                               "2D", "print preview", "status bar"}));
}

} // namespace
} // namespace vemi
