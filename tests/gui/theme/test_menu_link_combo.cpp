// The owner-drawn menu and the link button in the gallery (PNGs under
// <build>/gallery at scales 1.0 and 2.0, read back), and the combo box's
// item hit test.

#include "gallery_support.h"
#include "gui_test_env.h"

#include "gui/button_link.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/gui_menu.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/image_list.h"
#include "platform/memory_dc.h"
#include "platform/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace vemi {
namespace {

using gallery::pixel_at;
using gallery::px;
using gallery::save;
using gallery::scale_name;
using gui_testing::pump_for;
using gui_testing::soon;

// Template id handed to create for the owner's dialog; make_owner uses it for each scale.
constexpr int template_with_font = 1226;

// A concrete wnd built with a null argument, so a test can own a window object, give it a dialog
// and keep it in a shared_ptr while menus are measured through it.
class logic_window final : public wnd
{
public:
    logic_window() : wnd(nullptr) {}
};

// A logic window at `scale` (font size 8) over a themed dialog: the owner of
// the menus below.
std::shared_ptr<logic_window> make_owner(double scale)
{
    auto w = std::make_shared<logic_window>();
    // The window gets a fresh gui_dialog, the template above, an empty title, font size 8 and the
    // scale; the test expects a result of 1 but still returns the window if that check fails.
    EXPECT_EQ(w->create(nullptr, std::make_unique<gui_dialog>(), 0, false, nullptr, template_with_font, L"", 8, scale),
              1);
    return w;
}

// Ids count up from 101: open 101, overlays 102, export 103, select 104, hidden 105, empty 106,
// sub 107.
enum item_id : int { open_id = 101, overlays_id, export_id, select_id, hidden_id, empty_id, sub_id };

// Open (with a shortcut), a separator, a checked, a grayed and a plain item
// (drawn selected), "BUGMENU", an empty text and a sub-menu.
std::unique_ptr<platform::menu> sample_menu()
{
    auto m = std::make_unique<platform::menu>();
    // Index 0 of the top level; the text after the tab is the shortcut that the drawing test looks
    // for at the right.
    m->append_string(open_id, L"Open study\tCtrl+O");
    m->append_separator();
    m->append_string(overlays_id, L"Show overlays", platform::mf::checked);
    m->append_string(export_id, L"Export movie", platform::mf::grayed | platform::mf::disabled);
    // Two tabs in one text, so measuring and drawing must cope with more than one shortcut part.
    m->append_string(select_id, L"Select series\tCtrl+A\tlast");
    m->append_string(hidden_id, L"BUGMENU");
    m->append_string(empty_id, L"");
    auto sub = std::make_unique<platform::menu>();
    sub->append_string(sub_id, L"Axial");
    // The popup becomes index 7 and the new menu takes ownership of the sub-menu, so the top level
    // has eight items.
    m->append_popup(std::move(sub), L"Reformat");
    return m;
}

// Builds the measure request for the item at `index` and sends it to the owner window, so the
// wrapper's handling is reached the same way a tracked menu reaches it. item_data carries the
// value the wrapper stored in the item, which the next tests show is the address of its record;
// the returned struct holds whatever width and height the handler filled in.
platform::measure_item_struct measure_through_owner(const platform::menu& m, int index, platform::window_handle owner)
{
    platform::measure_item_struct measure;
    measure.ctl_type = platform::odt_menu;
    measure.item_id = unsigned(m.item_at(index).command_id);
    measure.item_data = m.item_at(index).data;
    platform::send_message(owner, platform::wm::measure_item, 0, platform::lparam(&measure));
    return measure;
}

TEST(theme_gallery, menu_items_take_their_height_from_the_owners_scale)
{
    struct row
    {
        double scale;
        unsigned text, separator;
    };
    // Expected heights per scale: text rows 23, 34 and 46 pixels, separators 5, 7 and 10.
    for (const row& r : {row{1.0, 23, 5}, row{1.5, 34, 7}, row{2.0, 46, 10}}) {
        auto owner = make_owner(r.scale);
        gui_menu wrapper;
        wrapper.attach_owner_drawn(sample_menu(), owner->get_dialog());
        const platform::menu& m = *wrapper.get_menu();
        // The popup counts as one top-level item, so 8 and not 9.
        ASSERT_EQ(m.item_count(), 8);
        const platform::window_handle h = owner->get_dialog()->handle();
        EXPECT_EQ(measure_through_owner(m, 0, h).item_height, r.text) << r.scale;
        EXPECT_EQ(measure_through_owner(m, 1, h).item_height, r.separator) << r.scale;
        // The separator's width is 10 at each of the three scales.
        EXPECT_EQ(measure_through_owner(m, 1, h).item_width, 10u);
        EXPECT_EQ(measure_through_owner(m, 5, h).item_height, 0u); // "BUGMENU" stays invisible
        EXPECT_EQ(measure_through_owner(m, 5, h).item_width, 10u);
        EXPECT_EQ(measure_through_owner(m, 6, h).item_height, r.text);
        // The empty-text item still gets a text row's height and a fixed width of 50.
        EXPECT_EQ(measure_through_owner(m, 6, h).item_width, 50u);
        // The menu font: the owner's 8 points at its dots per inch.
        ASSERT_TRUE(wrapper.font());
        const int dpi = owner->get_dialog()->get_dc()->pixels_per_inch_y();
        EXPECT_EQ(wrapper.font()->height, -platform::mul_div(8, dpi, 72));
        // A text item: its text in the menu font, trunc(5s) and 3 trunc(10s).
        platform::bitmap scratch(1, 1, platform::pixel_format::bgra32_premultiplied);
        platform::memory_dc d(scratch);
        d.select_font(*wrapper.font());
        // Width is text extent plus int(5s) plus 3 times int(10s): at scale 1.5 that adds 7 + 45 =
        // 52 pixels, at 2.0 it adds 10 + 60 = 70.
        EXPECT_EQ(int(measure_through_owner(m, 2, h).item_width),
                  d.text_extent(L"Show overlays").cx + int(5 * r.scale) + 3 * int(10 * r.scale));
    }
}

TEST(theme_gallery, attaching_makes_every_item_owner_drawn_and_keeps_its_state)
{
    auto owner = make_owner(1.0);
    gui_menu wrapper;
    wrapper.attach_owner_drawn(sample_menu(), owner->get_dialog());
    const platform::menu& m = *wrapper.get_menu();
    // One record per top-level item; the sub-menu's item lives in its own wrapper below.
    ASSERT_EQ(wrapper.records().size(), 8u);
    for (int i = 0; i < m.item_count(); ++i) {
        EXPECT_TRUE(m.item_at(i).flags & platform::mf::owner_draw) << i;
        // Each item's data is the address of the record at the same index, which is how measure
        // and draw messages find the text and flags to use.
        EXPECT_EQ(m.item_at(i).data, std::uintptr_t(wrapper.records()[std::size_t(i)].get())) << i;
    }
    EXPECT_EQ(wrapper.records()[0]->text, L"Open study\tCtrl+O");
    EXPECT_EQ(m.item_at(0).command_id, open_id);
    // Records keep the separator as an int flag, compared with 1 here.
    EXPECT_EQ(wrapper.records()[1]->separator, 1);
    EXPECT_TRUE(m.item_at(1).flags & platform::mf::separator);
    EXPECT_TRUE(m.item_at(2).flags & platform::mf::checked);
    // Grayed stays, disabled is dropped.
    EXPECT_TRUE(m.item_at(3).flags & platform::mf::grayed);
    EXPECT_FALSE(m.item_at(3).flags & platform::mf::disabled);
    // The sub-menu keeps its place, gets id 0 and a wrapper of its own.
    EXPECT_EQ(m.item_at(7).command_id, 0);
    ASSERT_TRUE(m.sub_menu(7));
    ASSERT_EQ(wrapper.sub_menus().size(), 1u);
    // The nested wrapper points at the very menu the item opens, not a copy.
    EXPECT_EQ(wrapper.sub_menus()[0]->get_menu(), m.sub_menu(7));
    EXPECT_TRUE(m.sub_menu(7)->item_at(0).flags & platform::mf::owner_draw);
    EXPECT_EQ(m.sub_menu(7)->item_at(0).command_id, sub_id);
}

// dispatch is static: it must decide from item_data alone whether a message belongs to a live
// wrapper.
TEST(theme_gallery, menu_messages_of_other_menus_are_left_alone)
{
    platform::measure_item_struct measure;
    measure.ctl_type = platform::odt_menu;
    int not_a_record = 0;
    // The address of a local int is not a record of any wrapper, so dispatch returns false.
    measure.item_data = std::uintptr_t(&not_a_record);
    platform::message msg;
    msg.number = platform::wm::measure_item;
    msg.l = platform::lparam(&measure);
    EXPECT_FALSE(gui_menu::dispatch(msg));
    // A record of a wrapper that is gone is not read either.
    std::uintptr_t stale = 0;
    {
        auto owner = make_owner(1.0);
        gui_menu wrapper;
        wrapper.attach_owner_drawn(sample_menu(), owner->get_dialog());
        stale = wrapper.get_menu()->item_at(0).data;
        measure.item_data = stale;
        // While the wrapper lives, its record address is accepted.
        EXPECT_TRUE(gui_menu::dispatch(msg));
    }
    // The same value after the wrapper has been destroyed must be refused, so dispatch has to
    // recognise that the address no longer belongs to a live wrapper.
    EXPECT_FALSE(gui_menu::dispatch(msg));
}

TEST(theme_gallery, menu_with_separator_checked_grayed_selected_and_shortcut_items)
{
    for (double s : {1.0, 2.0}) {
        auto owner = make_owner(s);
        gui_menu wrapper;
        wrapper.attach_owner_drawn(sample_menu(), owner->get_dialog());
        const platform::menu& m = *wrapper.get_menu();
        const platform::window_handle h = owner->get_dialog()->handle();
        int width = 0, height = 0;
        std::vector<platform::rect> rects;
        for (int i = 0; i < m.item_count(); ++i) {
            const platform::measure_item_struct measure = measure_through_owner(m, i, h);
            // The picture is as wide as the widest measured item plus int(60 s) of slack, 60
            // pixels at scale 1 and 120 at scale 2, so right-aligned shortcuts have room to move
            // right.
            width = std::max(width, int(measure.item_width) + int(60 * s));
            // Rows stack top to bottom from the measured heights; right stays 0 until the final
            // width is known.
            rects.push_back({0, height, 0, height + int(measure.item_height)});
            height += int(measure.item_height);
        }
        platform::bitmap picture(width, height, platform::pixel_format::bgra32_premultiplied);
        {
            platform::memory_dc d(picture);
            // Magenta underneath makes any pixel left unpainted show up in the saved PNG and fail
            // the colour checks.
            d.fill_solid_rect({0, 0, width, height}, platform::rgb(255, 0, 255));
            for (int i = 0; i < m.item_count(); ++i) {
                const platform::menu::item& it = m.item_at(i);
                platform::draw_item_struct draw;
                draw.ctl_type = platform::odt_menu;
                draw.item_id = unsigned(it.command_id);
                draw.item_action = platform::oda_draw_entire;
                // Only the select_id row is drawn selected; grayed and checked come from the flags
                // kept when attaching.
                draw.item_state = (it.command_id == select_id ? platform::ods_selected : 0u) |
                                  ((it.flags & platform::mf::grayed) ? platform::ods_grayed : 0u) |
                                  ((it.flags & platform::mf::checked) ? platform::ods_checked : 0u);
                draw.item_dc = &d;
                draw.item_rect = rects[std::size_t(i)];
                // The stored row and the rectangle sent with the message both get the full width,
                // because draw.item_rect was copied before the row was widened.
                rects[std::size_t(i)].right = width;
                draw.item_rect.right = width;
                draw.item_data = it.data;
                // send_message runs the owner's draw handler before returning, so the DC is still
                // valid for it.
                platform::send_message(h, platform::wm::draw_item, 0, platform::lparam(&draw));
            }
        }
        save(picture, "menu_" + scale_name(s) + ".png");
        // Truncated margins: 5 and 10 at scale 1, 10 and 20 at scale 2.
        const int m5 = int(5 * s), m10 = int(10 * s);
        // Every row is painted: the menu grey at the left edge, the selected row in the highlight.
        for (int i = 0; i < m.item_count(); ++i) {
            const platform::rect& r = rects[std::size_t(i)];
            // The "BUGMENU" row was measured at height 0, so it has no pixels to check.
            if (r.empty())
                continue;
            // px lists blue, green, red: {215, 120, 0} is the highlight with blue 215 and red 0;
            // other rows expect grey 240.
            const px expected = m.item_at(i).command_id == select_id ? px{215, 120, 0, 255} : px{240, 240, 240, 255};
            EXPECT_EQ(pixel_at(picture, 1, r.top + 1), expected) << i;
            // The bottom-right pixel confirms the fill reaches the full width and the last line of
            // each row.
            EXPECT_EQ(pixel_at(picture, width - 1, r.bottom - 1), expected) << i;
        }
        // The separator: a grey 109 line from 2 m10 + m5 to width - m10 in the middle.
        const platform::rect sep = rects[1];
        const int mid = (sep.top + sep.bottom) / 2;
        // At scale 1 the line covers x from 25 through width - 11; the two checks after it confirm
        // grey 240 just outside both ends.
        EXPECT_EQ(pixel_at(picture, 2 * m10 + m5, mid), (px{109, 109, 109, 255}));
        EXPECT_EQ(pixel_at(picture, width - m10 - 1, mid), (px{109, 109, 109, 255}));
        EXPECT_EQ(pixel_at(picture, 2 * m10 + m5 - 1, mid), (px{240, 240, 240, 255}));
        EXPECT_EQ(pixel_at(picture, width - m10, mid), (px{240, 240, 240, 255}));
        // The checked item: a black square of side m10 at left + m5, centred.
        const platform::rect checked = rects[2];
        // At scale 1 the checked row spans y 28 to 51, so mid is 39 and the square covers x 5 to
        // 14, y 34 to 43.
        const int top = (checked.top + checked.bottom) / 2 - m10 / 2;
        EXPECT_EQ(pixel_at(picture, m5, top), (px{0, 0, 0, 255}));
        EXPECT_EQ(pixel_at(picture, m5 + m10 - 1, top + m10 - 1), (px{0, 0, 0, 255}));
        EXPECT_EQ(pixel_at(picture, m5 + m10, top), (px{240, 240, 240, 255}));
        EXPECT_EQ(pixel_at(picture, m5 - 1, top), (px{240, 240, 240, 255}));
        // Texts: the grayed item has grey 109 ink and no black; the selected one white ink.
        auto count = [&](const platform::rect& r, px colour) {
            int n = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = 0; x < width; ++x)
                    n += pixel_at(picture, x, y) == colour ? 1 : 0;
            return n;
        };
        EXPECT_GT(count(rects[3], px{109, 109, 109, 255}), 0);
        // Any pure black pixel in the grayed row would mean it was drawn with normal ink.
        EXPECT_EQ(count(rects[3], px{0, 0, 0, 255}), 0);
        EXPECT_GT(count(rects[4], px{255, 255, 255, 255}), 0);
        // The shortcut sits right-aligned: ink in the last quarter before the m10 margin.
        const platform::rect shortcut{width * 3 / 4, rects[0].top, width - m10, rects[0].bottom};
        int ink = 0;
        for (int y = shortcut.top; y < shortcut.bottom; ++y)
            for (int x = shortcut.left; x < shortcut.right; ++x)
                ink += pixel_at(picture, x, y) == px{240, 240, 240, 255} ? 0 : 1;
        EXPECT_GT(ink, 0);
    }
}

TEST(theme_gallery, literal_menu_texts_double_every_ampersand)
{
    const std::pair<std::wstring, std::wstring> table[] = {
        {L"", L""}, {L"CHEST", L"CHEST"}, {L"CHEST & ABDOMEN", L"CHEST && ABDOMEN"}, {L"&&", L"&&&&"}, {L"R&D", L"R&&D"}};
    for (const auto& [text, literal] : table)
        EXPECT_EQ(literal_menu_text(text), literal) << std::string(text.begin(), text.end());
}

// A choice menu lists data: "CHEST & ABDOMEN" is measured and drawn with its
// '&', exactly as the text drawn without mnemonics, in the owner-drawn form.
TEST(theme_gallery, a_choice_from_data_is_measured_and_drawn_with_its_ampersand)
{
    const std::wstring choice = L"CHEST & ABDOMEN";
    gui_datagrid_col_info column;
    column.choices = {choice};
    std::vector<std::wstring> listed;
    // build_choice_menu fills `listed` with the choices it put in the menu.
    auto built = gui_datagrid_list_box::build_choice_menu(column, listed);
    ASSERT_EQ(listed, std::vector<std::wstring>{choice}); // the owner is handed the data itself
    auto owner = make_owner(1.0);
    gui_menu wrapper;
    wrapper.attach_owner_drawn(std::move(built), owner->get_dialog());
    const platform::menu& m = *wrapper.get_menu();
    const platform::window_handle h = owner->get_dialog()->handle();
    const platform::measure_item_struct measure = measure_through_owner(m, 0, h);
    ASSERT_TRUE(wrapper.font());
    const auto width_of = [&](unsigned prefix_flag) {
        platform::memory_dc d(1, 1);
        d.select_font(*wrapper.font());
        platform::rect r{0, 0, 0, 0};
        d.draw_text(choice, r, platform::dt_calcrect | platform::dt_singleline | prefix_flag);
        return r.width();
    };
    // With prefix processing the '&' is read as a mnemonic marker, so the two widths differ and
    // the next check can tell which reading the measurement used.
    ASSERT_NE(width_of(platform::dt_noprefix), width_of(0)); // the two readings differ
    // The scale-1 width formula from the first test, with the text measured without mnemonics:
    // extent + 5 + 30.
    EXPECT_EQ(int(measure.item_width), width_of(platform::dt_noprefix) + 5 + 3 * 10);
    // 40 pixels of slack to the right so the comparison also covers empty background.
    const int w = int(measure.item_width) + 40, h_px = int(measure.item_height);
    platform::bitmap drawn(w, h_px, platform::pixel_format::bgra32_premultiplied);
    {
        platform::memory_dc d(drawn);
        platform::draw_item_struct draw;
        draw.ctl_type = platform::odt_menu;
        draw.item_id = unsigned(m.item_at(0).command_id);
        draw.item_action = platform::oda_draw_entire;
        draw.item_dc = &d;
        draw.item_rect = {0, 0, w, h_px};
        draw.item_data = m.item_at(0).data;
        platform::send_message(h, platform::wm::draw_item, 0, platform::lparam(&draw));
    }
    // The expected picture is drawn by hand: background, text colour, transparent text from x 25
    // to w - 10, centred vertically, with no prefix processing.
    platform::bitmap expected(w, h_px, platform::pixel_format::bgra32_premultiplied);
    {
        platform::memory_dc d(expected);
        d.fill_solid_rect({0, 0, w, h_px}, platform::menu_colours::background);
        d.select_font(*wrapper.font());
        d.set_text_color(platform::menu_colours::text);
        d.set_bk_mode(platform::background_mode::transparent);
        platform::rect area{5 + 20, 0, w - 10, h_px};
        d.draw_text(choice, area, platform::dt_singleline | platform::dt_vcenter | platform::dt_noprefix);
    }
    int differing = 0;
    for (int y = 0; y < h_px; ++y)
        for (int x = 0; x < w; ++x)
            differing += pixel_at(drawn, x, y) == pixel_at(expected, x, y) ? 0 : 1;
    // The owner-drawn row must match the hand-drawn one pixel for pixel, so any mnemonic underline
    // or shifted text fails.
    EXPECT_EQ(differing, 0);
}

TEST(theme_gallery, a_tracked_menu_is_measured_through_its_owner)
{
    auto owner = make_owner(1.0);
    gui_menu wrapper;
    wrapper.attach_owner_drawn(sample_menu(), owner->get_dialog());
    bool was_tracking = false;
    // The test relies on this lambda running while track is inside its loop: it pumps messages for
    // 30 ms, records that tracking is active, then cancels it.
    soon([&] {
        pump_for(std::chrono::milliseconds(30));
        was_tracking = platform::menu_tracking();
        platform::cancel_menu_tracking();
    });
    // With return_cmd and the tracking cancelled, no command is chosen, so track returns 0.
    EXPECT_EQ(wrapper.get_menu()->track(platform::tpm::return_cmd, 100, 100, owner->get_dialog()->handle()), 0);
    EXPECT_TRUE(was_tracking);
    // The font is made at the first measurement, which came through the owner.
    EXPECT_TRUE(wrapper.font());
}

// Links: plain, link look, disabled, too long (ellipsis), with an icon.
TEST(theme_gallery, link_buttons)
{
    gui_dark_black_theme theme;
    for (double s : {1.0, 2.0}) {
        platform::dialog_template t;
        t.style = platform::ws::popup | platform::ws::visible;
        t.cx = 200;
        t.cy = 90;
        const wchar_t* texts[] = {L"Visit the web site", L"Open the folder", L"Disabled link",
                                  L"A link whose text is much too long to fit its button", L"Print layout"};
        // Five owner-drawn buttons, ids 100 to 104, 16 dialog units apart; only the third is
        // created disabled.
        for (int i = 0; i < 5; ++i)
            t.controls.push_back({texts[i], 100 + i, L"Button",
                                  platform::ws::child | platform::ws::visible | platform::bs::owner_draw |
                                      (i == 2 ? platform::ws::disabled : 0u),
                                  8, 4 + 16 * i, 100, 12});
        gui_dialog d;
        ASSERT_TRUE(d.create_indirect(t, {}, s));
        d.set_theme(theme.general_100);
        button_link links[5];
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(links[i].subclass(d.item(100 + i)));
            // The plain text colour is set the same on all five; the checks below show which links
            // override it.
            links[i].text_color = platform::rgb(230, 230, 230);
        }
        links[1].link_look = 1;
        links[4].show_icon = 1;
        links[4].always_underlined = 1;
        // One solid green 16x16 icon, so the exact colour (0, 200, 0) can be found in the
        // screenshot.
        auto icons = std::make_unique<platform::image_list>(16, 16);
        platform::bitmap icon(16, 16, platform::pixel_format::bgra32_premultiplied);
        {
            platform::memory_dc icon_dc(icon);
            icon_dc.fill_solid_rect({0, 0, 16, 16}, platform::rgb(0, 200, 0));
        }
        icons->add(icon);
        links[4].set_images(std::move(icons));
        for (auto& l : links)
            l.invalidate(true);
        // Pumping messages lets the invalidated buttons paint before the client area is grabbed.
        pump_for(std::chrono::milliseconds(40));
        platform::bitmap shot = d.grab_client();
        save(shot, "links_" + scale_name(s) + ".png");
        // First paint installs the normal font, the next draws; the always-underlined one keeps its underline.
        for (auto& l : links)
            EXPECT_TRUE(l.normal_font());
        EXPECT_TRUE(links[4].window_font() && links[4].window_font()->underline);
        EXPECT_FALSE(links[0].window_font() && links[0].window_font()->underline);
        EXPECT_EQ(links[0].current_color(), platform::rgb(230, 230, 230));
        EXPECT_EQ(links[1].current_color(), platform::colorref(0xFF0000));
        // The disabled link reports grey 0xAAAAAA instead of its text colour.
        EXPECT_EQ(links[2].current_color(), platform::colorref(0xAAAAAA));
        // How near the text's ink comes to a colour (the largest channel
        // difference of the nearest pixel; glyph edges are blended).
        auto nearest = [&](const button_link& l, px colour) {
            const platform::rect r = owner_drawing::rect_in_parent(l, 0);
            int best = 255;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const px p = pixel_at(shot, x, y);
                    best = std::min(best, std::max({std::abs(p.r - colour.r), std::abs(p.g - colour.g),
                                                    std::abs(p.b - colour.b)}));
                }
            return best;
        };
        EXPECT_LE(nearest(links[1], px{255, 0, 0, 255}), 8);   // COLORREF 0xFF0000: blue
        EXPECT_LE(nearest(links[2], px{170, 170, 170, 255}), 8); // COLORREF 0xAAAAAA
        EXPECT_LE(nearest(links[0], px{230, 230, 230, 255}), 8);
        // The plain link must show no ink near blue, so its text is not drawn in the link colour.
        EXPECT_GT(nearest(links[0], px{255, 0, 0, 255}), 100);
        // The icon is drawn without blending, so its green matches exactly.
        EXPECT_EQ(nearest(links[4], px{0, 200, 0, 255}), 0);     // the icon
        // Under the mouse: underlined and in the link colour; the always
        // underlined link keeps its font; leaving restores the normal font.
        for (int i : {0, 4})
            platform::send_message(links[i].handle(), platform::wm::mouse_move, 0, 0);
        EXPECT_TRUE(links[0].is_hovering());
        EXPECT_TRUE(links[0].window_font() && links[0].window_font()->underline);
        EXPECT_EQ(links[0].current_color(), platform::colorref(0xFF0000));
        for (int i : {0, 4})
            platform::send_message(links[i].handle(), platform::wm::mouse_leave, 0, 0);
        EXPECT_FALSE(links[0].is_hovering());
        // Leaving puts back the normal font without underline on the plain link, while link 4
        // keeps its underline.
        EXPECT_FALSE(links[0].window_font()->underline);
        EXPECT_TRUE(links[4].window_font()->underline);
        // The dialog's grey 60 shows around the texts.
        for (auto& l : links) {
            const platform::rect r = owner_drawing::rect_in_parent(l, 0);
            // The top-right pixel of each button shows the theme's dialog grey 60, so the links
            // paint no background of their own there.
            EXPECT_EQ(pixel_at(shot, r.right - 1, r.top), (px{60, 60, 60, 255}));
        }
    }
}

TEST(theme_gallery, link_text_gets_an_ellipsis_only_when_it_does_not_fit)
{
    button_link link;
    platform::bitmap scratch(1, 1, platform::pixel_format::bgra32_premultiplied);
    platform::memory_dc d(scratch);
    d.select_font(platform::default_gui_font());
    const std::wstring text = L"A link whose text is much too long";
    const int full = d.text_extent(text).cx;
    // A width equal to the full extent fits, so the text comes back unchanged.
    EXPECT_EQ(link.fitted_text(d, text, full), text);
    // Widths just short, half and 30 pixels must each give a text ending in "..." that fits and
    // starts with the original's prefix.
    for (int width : {full - 1, full / 2, 30}) {
        const std::wstring fitted = link.fitted_text(d, text, width);
        ASSERT_GE(fitted.size(), 3u);
        EXPECT_EQ(fitted.substr(fitted.size() - 3), L"...");
        EXPECT_LE(d.text_extent(fitted).cx, width) << width;
        EXPECT_EQ(text.compare(0, fitted.size() - 3, fitted, 0, fitted.size() - 3), 0);
    }
    link.ellipsis = 0;
    // With ellipsis off the text is returned whole even when it does not fit.
    EXPECT_EQ(link.fitted_text(d, text, 30), text);
}

TEST(theme_gallery, a_bordered_combo_item_is_hit_within_its_place_less_the_border)
{
    gui_dark_black_theme theme;
    gui_combo_box combo;
    combo.set_theme(theme.general_100);
    combo.set_border(1);
    // The bordered theme's border width is 4, which the hit ranges below depend on.
    ASSERT_EQ(theme.general_100->get_border_width(0), 4);
    combo.items[0]->rect = {4, 4, 28, 28};
    // With the border on, the item at {4, 4, 28, 28} is hit for x and y from 0 to 23: its place
    // moved 4 left and up, right and bottom excluded.
    for (int y = -1; y <= 25; ++y)
        for (int x = -1; x <= 25; ++x) {
            const bool inside = x >= 0 && x <= 23 && y >= 0 && y <= 23;
            EXPECT_EQ(combo.hit_test(x, y), inside ? 0 : -1) << x << ", " << y;
        }
    // Without the border flag the item's own place counts.
    combo.set_border(0);
    EXPECT_EQ(combo.hit_test(4, 4), 0);
    EXPECT_EQ(combo.hit_test(3, 3), -1);
    // Without the border, hits run 4 to 27 inclusive, so right and bottom stay exclusive.
    EXPECT_EQ(combo.hit_test(27, 27), 0);
}

TEST(theme_gallery, a_combo_click_released_off_its_item_presses_nothing)
{
    gui_dark_black_theme theme;
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 200;
    t.cy = 60;
    t.controls.push_back({L"", 100, L"Button", platform::ws::child | platform::ws::visible | platform::bs::owner_draw,
                          10, 10, 120, 16});
    gui_dialog d;
    ASSERT_TRUE(d.create_indirect(t, {}));
    d.set_theme(theme.general_100);
    gui_combo_box combo;
    ASSERT_TRUE(combo.subclass(d.item(100)));
    // Item 0 covers x 4 to 27 and item 1, added next, x 28 to 51, side by side at the same height.
    combo.items[0]->rect = {4, 4, 28, 28};
    combo.items.push_back(std::make_unique<gui_combo_button>());
    combo.items[1]->rect = {28, 4, 52, 28};
    auto mouse = [&](std::uint32_t number, int x, int y) {
        platform::message m = platform::make_message(combo.handle(), number, 0, platform::make_lparam(x, y));
        m.position = {x, y};
        combo.on_message(m);
    };
    struct click
    {
        int down_x, up_x;
        int pressed;
    };
    // A press counts only when down and up land on the same item: 10 then 40 crosses items and
    // gives -1, 40 then 40 gives 1, 10 then 10 gives 0, and 60 is on no item.
    for (const click& c : {click{10, 40, -1}, click{40, 40, 1}, click{10, 10, 0}, click{60, 60, -1}}) {
        mouse(platform::wm::left_button_down, c.down_x, 10);
        mouse(platform::wm::left_button_up, c.up_x, 10);
        EXPECT_EQ(combo.get_pressed_item(), c.pressed) << c.down_x << " -> " << c.up_x;
    }
}

TEST(theme_gallery, a_press_on_a_read_only_field_presses_the_box_as_its_drop_down_button)
{
    gui_dark_black_theme theme;
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 200;
    t.cy = 60;
    t.controls.push_back({L"", 100, L"Button", platform::ws::child | platform::ws::visible | platform::bs::owner_draw,
                          10, 10, 120, 16});
    struct field_case
    {
        bool read_only;
        int pressed; // the item pressed by a click on the field
    };
    for (const field_case c : {field_case{true, 0}, field_case{false, -1}}) {
        gui_dialog d;
        ASSERT_TRUE(d.create_indirect(t, {}));
        d.set_theme(theme.general_100);
        gui_combo_box combo;
        ASSERT_TRUE(combo.subclass(d.item(100)));
        // The edit field must exist before it can be made read-only and placed.
        combo.ensure_edit();
        ASSERT_TRUE(combo.edit().is_window());
        combo.edit().send_message(platform::em::set_read_only, c.read_only ? 1 : 0, 0);
        // The drop-down button at the right; the field left of it.
        combo.items[0]->rect = {96, 0, 120, 16};
        combo.edit().set_position(2, 2, 80, 12, platform::swp_no_zorder);
        // The line editor's press reaches the field's window object first.
        platform::message down =
            platform::make_message(combo.edit().handle(), platform::wm::left_button_down, platform::mk_left_button,
                                   platform::make_lparam(20, 5));
        down.position = {20, 5};
        down.key_flags = platform::mk_left_button;
        // The press is delivered to the edit object directly, as the line editor's window would
        // receive it.
        combo.edit().on_message(down);
        // The release reaches the box (it holds the capture), over the field.
        platform::message up =
            platform::make_message(combo.handle(), platform::wm::left_button_up, 0, platform::make_lparam(22, 7));
        up.position = {22, 7};
        combo.on_message(up);
        // A read-only field makes the press count as item 0, the drop-down button; an editable
        // field presses nothing.
        EXPECT_EQ(combo.get_pressed_item(), c.pressed) << (c.read_only ? "read-only" : "editable");
        if (c.read_only) {
            EXPECT_NE(platform::get_focus(), combo.edit().handle()) << "the field took the focus";
        }
        // Releasing capture here keeps it from carrying over into the next case's window.
        if (platform::get_capture() == combo.handle())
            platform::release_capture();
    }
}

} // namespace
} // namespace vemi
