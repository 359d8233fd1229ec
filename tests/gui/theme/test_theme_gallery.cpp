// The gallery: the dark theme's controls rendered offscreen at the display
// scales 1.0 and 2.0 into PNGs under <build>/gallery, with pixel checks; the
// message boxes run modally and read back.

#include "gallery_support.h"
#include "gui_test_env.h"

#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "gui/bitmap.h"
#include "gui/gui_button.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dark_black_theme_dial_res.h"
#include "gui/gui_dialog.h"
#include "gui/message_box.h"
#include "gui/theme_painter.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/graphics.h"
#include "platform/memory_dc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace vemi {
namespace {

using gui_testing::pump_for;
using gui_testing::soon;

using gallery::pixel_at;
using gallery::px;
using gallery::save;
using gallery::scale_name;

// Test application whose current theme is its own dark theme and whose localisation table is a
// default-constructed one; it returns empty status text for every index.
class themed_application final : public application
{
public:
    gui_dark_black_theme theme;
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    // The override is const, so `theme` is const here; the cast hands the modal code a mutable
    // pointer to the same member.
    gui_theme* get_current_theme() const override { return const_cast<gui_dark_black_theme*>(&theme); }

private:
    localisation_table m_table;
};

// A canvas in the general part's background with pictures pasted in a grid.
struct canvas
{
    // Premultiplied BGRA, the format the background and datagrid strips are converted to before
    // they are pasted.
    platform::bitmap image;
    explicit canvas(int w, int h) : image(w, h, platform::pixel_format::bgra32_premultiplied)
    {
        platform::memory_dc d(image);
        // Grey 60 fills the canvas first, so gaps between cells and skipped pictures show that
        // grey.
        d.fill_solid_rect({0, 0, w, h}, platform::rgb(60, 60, 60));
    }
    void paste(const platform::bitmap* b, int x, int y)
    {
        // Null or empty pictures are skipped without failing. This lets absent state images, such
        // as those style 12 does not build, leave a blank cell.
        if (!b || b->is_null())
            return;
        platform::graphics g(image);
        // Drawn through the graphics object, so the picture's alpha is blended over what is
        // already on the canvas.
        g.draw_image(*b, float(x), float(y));
    }
};

// Builds one PNG of controls per scale, then one PNG of every part's background strip. Only the
// two grey probes at the end and the toolbar sizes are checked.
TEST(theme_gallery, controls_in_every_state_at_both_scales)
{
    for (double s : {1.0, 2.0}) {
        // At s = 2.0: w = 120, h = 40, cell_w = 136, cell_h = 56. The extra 16 leaves room for a
        // bordered image, which is 8 pixels wider and taller than w by h (68 by 28 for 60 by 20).
        const int w = int(60 * s), h = int(20 * s), cell_w = w + 16, cell_h = h + 16;
        const int styles[] = {0, 1, 10, 12, 30, 150};
        // Six state columns, and twelve button rows (six styles, each without and with a border).
        // The extra height holds the check boxes, combo rows and toolbar row below.
        canvas c(cell_w * 6 + 8, cell_h * 12 + 200 * int(s) + 140 * int(s));
        int row = 0;
        for (int style : styles)
            for (bool border : {false, true}) {
                // One skin holds six state images. Plain ones are pasted 4 pixels further in, so
                // their body lines up with the inside of the bordered ring.
                theme_painter::button_skin skin = theme_painter::build_button(style, w, h, border);
                for (int state = 0; state < 6; ++state)
                    c.paste(skin.images[std::size_t(state)].get(), 4 + state * cell_w + (border ? 0 : 4),
                            4 + row * cell_h + (border ? 0 : 4));
                ++row;
            }
        // Check boxes (six pictures), combo bodies and drop-down buttons.
        int y = 4 + row * cell_h;
        // Check box pictures may be absent; the ternary below passes nullptr for those, which
        // paste ignores.
        theme_painter::check_box_skin check = theme_painter::build_check_box(0);
        for (int i = 0; i < 6; ++i)
            c.paste(check.images[std::size_t(i)] ? check.images[std::size_t(i)]->get_image() : nullptr, 4 + i * 24, y);
        // The check box row advances a fixed 24 pixels, at either scale.
        y += 24;
        // The last argument is the number of drop-down items; the painter test gets two items from
        // 2.
        theme_painter::combo_skin combo = theme_painter::build_combo(0, int(150 * s), int(24 * s), true, s, 3);
        // For body image i, each item's button is drawn at its rect offset. Bodies 0, 1 and 2 are
        // paired with item images 0, 2 and 1.
        for (int i = 0; i < 3; ++i) {
            c.paste(combo.body[std::size_t(i)].get(), 4, y);
            for (const auto& item : combo.items)
                c.paste(item.images[std::size_t(i == 0 ? 0 : i == 1 ? 2 : 1)]->get_image(), 4 + item.rect.left,
                        y + item.rect.top);
            y += int(34 * s);
        }
        // Toolbar images of kind 0 at this scale, and every part's background strip.
        std::array<std::shared_ptr<bitmap>, 4> toolbar;
        // ASSERT ends the whole test if kind 0 yields no images at this scale.
        ASSERT_TRUE(theme_painter::toolbar_images(0, s, toolbar));
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(toolbar[std::size_t(i)]);
            // 34 pixels at 1.0 and 68 at 2.0, the same width the message box icon is expected to
            // have.
            EXPECT_EQ(toolbar[std::size_t(i)]->get_width(), int(34 * s));
            c.paste(toolbar[std::size_t(i)]->get_image(), 4 + i * int(40 * s), y);
        }
        save(c.image, "controls_" + scale_name(s) + ".png");
    }
    // Every part's background and the datagrid strips side by side.
    gui_dark_black_theme theme;
    // Sixteen parts; each must be a dark-theme resource part for its style to be read below.
    gui_theme_dialog* parts[] = {theme.general_100, theme.general_101, theme.preference_panel->dialog_part,
                                 theme.database->dialog_part, theme.database->icon_list_part, theme.status_bar,
                                 theme.viewer->viewer, theme.viewer->toolbar, theme.viewer->menu_bar,
                                 theme.viewer->info_box, theme.viewer->info_box_page, theme.viewer->source_bar->toolbar,
                                 theme.viewer->source_bar->toolbar_selection, theme.viewer->source_bar->bar,
                                 theme.view_type_2D->toolbar, theme.print_preview->dialog};
    // One 24-pixel slot per part, plus three slots for the datagrid strips, all 60 pixels tall.
    canvas strips(int(std::size(parts)) * 24 + 3 * 24, 60);
    int x = 0;
    for (gui_theme_dialog* p : parts) {
        auto* dark = dynamic_cast<gui_dark_black_theme_dial_res*>(p);
        // ASSERT stops the test at the first part that is not a dark-theme resource part.
        ASSERT_TRUE(dark);
        // A 20-by-60 strip built from the part's background kind and value.
        theme_painter::image strip = theme_painter::build_background_strip(dark->style().background,
                                                                           dark->style().background_value, 20, 60);
        ASSERT_TRUE(strip);
        // The strip is converted to premultiplied BGRA first, so paste blends it like every other
        // canvas picture.
        platform::bitmap wide = strip->converted(platform::pixel_format::bgra32_premultiplied);
        // Five copies 4 pixels apart fill a 20-pixel slot when a strip is only 4 wide, as the
        // datagrid strips are.
        for (int k = 0; k < 5; ++k)
            strips.paste(&wide, x + 4 * k, 0);
        x += 24;
    }
    // Pointers to member functions, each called on general_100's datagrid; sw and sh receive the
    // strip's size.
    for (auto maker : {&gui_theme_datagrid::build_selection_bitmap, &gui_theme_datagrid::build_header_bitmap,
                        &gui_theme_datagrid::build_sorted_header_bitmap}) {
        int sw = 0, sh = 0;
        auto strip = (theme.general_100->get_datagrid()->*maker)(&sw, &sh);
        platform::bitmap wide = strip->converted(platform::pixel_format::bgra32_premultiplied);
        for (int k = 0; k < 5; ++k)
            strips.paste(&wide, x + 4 * k, 0);
        x += 24;
    }
    // Part 101 is light grey 200 where part 100 is grey 60.
    EXPECT_EQ(pixel_at(strips.image, 2, 30), (px{60, 60, 60, 255}));
    EXPECT_EQ(pixel_at(strips.image, 26, 30), (px{200, 200, 200, 255}));
    save(strips.image, "backgrounds.png");
}

// Runs a message box modally at `scale`; `inside` runs in its modal loop.
int run_box(const std::shared_ptr<themed_application>& app, message_box_wnd& w, double scale,
            const std::function<void(message_box&)>& inside)
{
    // Constructs the box from the window's text, buttons and default index. `soon` queues the
    // check to run from inside the modal loop.
    mfc_dialog* parent_dialog = nullptr;
    message_box box(app, w.text, w.button1, w.button2, w.button3, w.default_button, {});
    (void)parent_dialog;
    soon([&] {
        // Twenty milliseconds of pumping let the box lay itself out and paint before `inside`
        // inspects it. Callers finish by sending id_ok, so that run_modal returns the answer.
        pump_for(std::chrono::milliseconds(20));
        inside(box);
    });
    return w.run_modal(nullptr, box, nullptr, message_box_template, L"", 8, scale);
}

platform::size text_size(message_box& box, const std::wstring& text)
{
    // Measures with the box's own dialog font, since the extent depends on the selected font.
    std::unique_ptr<platform::dc> d = box.get_dc();
    d->select_font(box.dialog_font());
    platform::rect r{0, 0, 0, 0};
    // With the calc-rect flag, the empty rectangle receives the text's extent. No-prefix makes '&'
    // count as a character, matching the label's no-prefix style checked later.
    d->draw_text(text, r, platform::dt_calcrect | platform::dt_noprefix);
    return {r.width(), r.height()};
}

// Runs every row at both scales. Each run checks the client width, label place, icon, button
// visibility, focus and painted pixels, then the keys that may or may not close the box.
TEST(theme_gallery, message_boxes_with_one_to_three_buttons)
{
    auto app = std::make_shared<themed_application>();
    struct row
    {
        std::wstring text, b1, b2, b3;
        int default_button;
        // Visible buttons: button 3 alone, with button 2 empty, is not shown, so that row counts
        // 1.
        int count;
        // The default index plus one, for example default 2 gives answer 3.
        int answer; // Enter on the default button
    };
    const localisation_table english = core::load_builtin_localisation_table(L"EN");
    const std::vector<row> table = {
        {L"Hi", L"OK", L"", L"", 0, 1, 1},
        {L"Delete the selected studies from the local database for good?", L"Yes", L"No", L"", 1, 2, 2},
        {L"Save the changes?\nThe layout was modified.", L"Save", L"Discard", L"Cancel", 2, 3, 3},
        {L"Button 3 without button 2", L"OK", L"", L"Three", 0, 1, 1},
        // A message that names data: its '&' is drawn, and its long last
        // word stays on its line inside the measured width.
        {L"Delete the study \"CHEST & ABDOMEN\" of ALPHA^ANNE?\nIt holds Thoracoabdominal_reconstructions",
         L"Yes", L"No", L"", 1, 2, 2},
        // The quit question during a disc burn (Cancel focused), and the
        // note of a burn that could not start again, as the program words
        // them.
        {english["DIAL_MAIN_QUIT_STATIC_BURNING"], english["DIAL_MAIN_QUIT_BUT"], english["GEN_CANCEL"], L"", 1, 2, 2},
        {english["DB_AREA_BURN_NO_DEVICE"] + L"\n" + english["DB_AREA_BURN_FILES_KEPT"], L"OK", L"", L"", 0, 1, 1},
    };
    for (double s : {1.0, 2.0}) {
        int index = 0;
        for (const row& r : table) {
            // A new window per row and scale; index numbers the saved PNGs within one scale.
            auto w = make_message_box_wnd(app, r.text, r.b1, r.b2, r.b3, r.default_button);
            const int answer = run_box(app, *w, s, [&](message_box& box) {
                EXPECT_EQ(box.button_count(), r.count);
                const platform::size t = text_size(box, r.text);
                // The text width plus 70·s for the icon column plus 25·s, but at least 150·s. For
                // example, t.cx = 40 at 1.0 gives 40 + 70 + 25 = 135, raised to 150.
                int width = int(std::max(double(int(t.cx + int(70 * s) + 25 * s)), 150 * s));
                const int bw = box.button(0).client_rect().width();
                if (r.count == 3)
                    width = int(std::max(double(width), 3 * bw + 100 * s));
                if (r.count == 2)
                    width = int(std::max(double(width), 2 * bw + 75 * s));
                // The size is given before the window is first shown, when the
                // offscreen frame is not known yet: it lands on the client area.
                EXPECT_EQ(box.client_rect().width(), width);
                if (r.text == L"Hi" && s == 1.0) {
                    EXPECT_EQ(width, 150);
                }
                // The label starts at (70·s, 20·s), to the right of the 34·s-wide icon.
                EXPECT_EQ(owner_drawing::rect_in_parent(box.label(), 0).left, int(70 * s));
                EXPECT_EQ(owner_drawing::rect_in_parent(box.label(), 0).top, int(20 * s));
                ASSERT_TRUE(box.icon().images()[0]);
                EXPECT_EQ(box.icon().images()[0]->get_width(), int(34 * s));
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(box.button(i).is_visible(), i < r.count) << i;
                // Focus is on the default button, so Enter answers it.
                EXPECT_EQ(platform::get_focus(), box.button(r.default_button).handle());
                platform::bitmap shot = box.grab_client();
                ASSERT_FALSE(shot.is_null());
                // The label is as wide as the measured text, shows '&' as it
                // stands, and its ink reaches its right end: no word of the
                // widest line was wrapped out of view.
                const platform::rect label = owner_drawing::rect_in_parent(box.label(), 0);
                EXPECT_EQ(label.width(), t.cx);
                EXPECT_TRUE(box.label().style() & platform::ss::no_prefix);
                // Finds the rightmost column in the label that is not the dialog's grey 60.
                int rightmost = -1;
                for (int y = label.top; y < label.bottom; ++y)
                    for (int x = label.left; x < label.right; ++x)
                        if (pixel_at(shot, x, y) != (px{60, 60, 60, 255}))
                            rightmost = std::max(rightmost, x);
                // Ink must reach within 4 pixels of the label's right edge.
                EXPECT_GE(rightmost, label.right - 4) << index << " at " << s;
                save(shot, "message_box_" + std::to_string(r.count) + "_" + std::to_string(index) + "_" +
                               scale_name(s) + ".png");
                // A bordered button's clear corner shows the dialog's grey 60, not
                // red (the focused one shows its ring there).
                for (int i = 0; i < r.count; ++i) {
                    const platform::rect b = owner_drawing::rect_in_parent(box.button(i), 0);
                    // The top-left pixel of each button, read from the grabbed client image.
                    const px corner = pixel_at(shot, b.left, b.top);
                    EXPECT_NE(corner, (px{0, 0, 255, 255}));
                    // The default button may show its focus ring in the corner, so it is only
                    // checked for not being red.
                    if (i != r.default_button) {
                        EXPECT_EQ(corner, (px{60, 60, 60, 255})) << i;
                    }
                }
                // Escape and the close box leave the box open; Enter answers the focused button.
                platform::send_message(box.handle(), platform::wm::command, platform::id_cancel, 0);
                platform::send_message(box.handle(), platform::wm::close, 0, 0);
                EXPECT_TRUE(box.in_modal_run());
                platform::send_message(box.handle(), platform::wm::command, platform::id_ok, 0);
            });
            EXPECT_EQ(answer, r.answer);
            ++index;
        }
    }
}

// At scale 1.1 the icon has no image, as the database toolbar images are null at 1.1 in the
// painter test.
TEST(theme_gallery, a_scale_off_the_nine_values_shows_no_icon)
{
    auto app = std::make_shared<themed_application>();
    auto w = make_message_box_wnd(app, L"Scale 1.1", L"OK", L"", L"", 0);
    run_box(app, *w, 1.1, [&](message_box& box) {
        EXPECT_FALSE(box.icon().images()[0]);
        // id_ok is sent so that run_box returns.
        platform::send_message(box.handle(), platform::wm::command, platform::id_ok, 0);
    });
}

// Both disapproval buttons start disabled and the third is hidden. Timer 1 enables them and
// focuses button 1, after which id_ok answers 2 while id_cancel still leaves the box open.
TEST(theme_gallery, disapproval_buttons_wait_for_timer_1)
{
    auto app = std::make_shared<themed_application>();
    disapproval_message_box box(app, L"Close every opened patient?", L"Close", L"Keep", {});
    int answer_seen = 0;
    soon([&] {
        pump_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(box.button(0).is_enabled());
        EXPECT_FALSE(box.button(1).is_enabled());
        EXPECT_FALSE(box.button(2).is_visible());
        ASSERT_TRUE(box.icon().images()[0]);
        // No scale is passed here, and the icon is 34 wide, the 1.0 size.
        EXPECT_EQ(box.icon().images()[0]->get_width(), 34);
        platform::bitmap shot = box.grab_client();
        save(shot, "disapproval_before_timer.png");
        // Enter does nothing while the focus is on a disabled button... the
        // buttons come alive with timer 1 (delivered directly here).
        platform::send_message(box.handle(), platform::wm::timer, disapproval_message_box::enable_timer, 0);
        EXPECT_TRUE(box.button(0).is_enabled());
        EXPECT_TRUE(box.button(1).is_enabled());
        EXPECT_EQ(platform::get_focus(), box.button(1).handle());
        pump_for(std::chrono::milliseconds(20));
        save(box.grab_client(), "disapproval_1.0.png");
        platform::send_message(box.handle(), platform::wm::command, platform::id_cancel, 0);
        EXPECT_TRUE(box.in_modal_run());
        // Set just before id_ok, so the final check proves the callback ran to its end inside the
        // modal loop.
        answer_seen = 1;
        platform::send_message(box.handle(), platform::wm::command, platform::id_ok, 0);
    });
    // 2 is the answer for button 1, the button that holds focus after the timer.
    EXPECT_EQ(box.do_modal({}), 2);
    EXPECT_EQ(answer_seen, 1);
}

// Repaints must reuse the built skin; only a size change rebuilds it.
TEST(theme_gallery, skins_are_built_per_size_change_not_per_paint)
{
    gui_dark_black_theme theme;
    platform::dialog_template t;
    t.style = platform::ws::popup | platform::ws::visible;
    t.cx = 200;
    t.cy = 100;
    t.controls.push_back({L"Go", 100, L"Button", platform::ws::child | platform::ws::visible | platform::bs::owner_draw,
                          10, 10, 50, 14});
    gui_dialog d;
    ASSERT_TRUE(d.create_indirect(t, {}));
    d.set_theme(theme.general_100);
    gui_button b;
    // The button subclasses the dialog's item 100, so it paints with the dialog's general_100
    // theme.
    ASSERT_TRUE(b.subclass(d.item(100)));
    b.set_border(1);
    pump_for(std::chrono::milliseconds(30));
    // At least one build happens by the first paint, within the 30 ms pump.
    const int after_first_paint = b.skin_builds();
    EXPECT_GE(after_first_paint, 1);
    for (int i = 0; i < 5; ++i) {
        // update_now paints synchronously, so all five repaints have happened before the count is
        // compared.
        b.invalidate(true);
        b.update_now();
    }
    EXPECT_EQ(b.skin_builds(), after_first_paint);
    b.resize(90, 30);
    pump_for(std::chrono::milliseconds(10));
    // One resize adds exactly one build.
    EXPECT_EQ(b.skin_builds(), after_first_paint + 1);
    ASSERT_TRUE(b.images[0]);
    // 90 + 8 by 30 + 8: the bordered image grows by 4 on each side, as 60 by 20 becomes 68 by 28.
    EXPECT_EQ(b.images[0]->width(), 98);
    EXPECT_EQ(b.images[0]->height(), 38);
}

} // namespace
} // namespace vemi
