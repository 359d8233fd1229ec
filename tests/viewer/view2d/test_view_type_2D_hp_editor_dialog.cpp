// The 2D viewport editor on its real dialogs, offscreen at display scales
// 1.0 and 1.5: the tab row and its layout, the control operations, the
// choice menus answered from the keyboard, and the edits as the preference
// file writer saves them.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "core/values/blob.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/gui_button_group.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "platform/window.h"
#include "support/gui_loop.h"
#include "support/message_pump.h"
#include "support/temp_folder.h"
#include "viewer/view2d/hp_editor/dial_view_type_2D_hp.h"
#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd_mfc.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"
#include "hp_editor_application.h"
#include "view2d_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using namespace std::chrono_literals;
namespace hc = vemi::hp_control;

using dlg_editor_app = view2d_testing::hp_editor_application;

// The editor on its dialog inside a host window at a display scale, showing
// a default viewport of cell 2 of a new layout.
struct dlg_world
{
    // `width`: the editor's width in pixels (the template's at scale 1 is
    // about 480); `top`: where it lies in the 600 pixels high host when it
    // first shows.
    explicit dlg_world(double scale, int width = 480, int top = 0)
    {
        host->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, scale);
        host->set_position(0, 0, 700, 600);
        editor = std::dynamic_pointer_cast<view_type_2D_hp_wnd_mfc>(create_view_type_2D_hp_wnd(app));
        if (!editor || !editor->create_modeless(host, 0, 1))
            return;
        editor->set_position(0, top, width, 480);
        graphics::hp_viewport_edit edit;
        edit.layout = layout;
        edit.number = 2;
        edit.viewport = viewport;
        edit.site_only = 0;
        edit.personal_label = L"Personal";
        edit.personal_set = db::preference_set_base<wchar_t>::create();
        edit.site_label = L"Site";
        edit.site_set = db::preference_set_base<wchar_t>::create();
        editor->set_viewport(edit);
        vemi::testing::pump_for(50ms);
    }
    ~dlg_world()
    {
        if (editor)
            editor->destroy_window();
        host->destroy_window();
    }

    dial_view_type_2D_hp& main() { return *editor->main_dialog(); }
    platform::window* control(int tab, int id) { return main().tab(tab) ? main().tab(tab)->control(id) : nullptr; }
    std::wstring text_of(int tab, int id)
    {
        std::wstring out;
        if (auto* c = dynamic_cast<gui_combo_box*>(control(tab, id)))
            c->get_text(out);
        return out;
    }

    // Clicks the middle of a control (shown) and answers the menu that pops
    // up with `downs` Down keys and Return, or dismisses it (downs < 0).
    bool click_answering(platform::window& target, int downs)
    {
        bool popped = false;
        vemi::testing::soon([&popped, downs] {
            vemi::testing::pump_until([] { return platform::menu_tracking(); }, 2s);
            popped = platform::menu_tracking();
            if (downs < 0) {
                platform::cancel_menu_tracking();
                return;
            }
            for (int i = 0; i < downs; ++i)
                platform::simulate::key_press(platform::input::vk::down);
            platform::simulate::key_press(platform::input::vk::return_);
        });
        // A choice pops up from its drop-down button; a check or a radio
        // button takes the click anywhere.
        platform::point p{2, 2};
        if (auto* combo = dynamic_cast<gui_combo_box*>(&target); combo && !combo->items.empty()) {
            const platform::rect& b = combo->items[0]->rect;
            p = {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        }
        platform::simulate::click(target.client_to_screen(p));
        vemi::testing::pump_for(50ms);
        return popped;
    }

    void click_tab(int index)
    {
        auto& row = main().tab_row();
        const auto& item = *row.items[std::size_t(index)];
        const platform::point p = row.client_to_screen(
            {(item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2});
        platform::simulate::click(p);
        vemi::testing::pump_for(50ms);
    }

    std::shared_ptr<dlg_editor_app> app = std::make_shared<dlg_editor_app>();
    std::shared_ptr<wnd> host = std::make_shared<view2d_testing::owner_wnd>(app);
    std::shared_ptr<db::ohp_layout_base_1_0_0_0<wchar_t>> layout =
        std::make_shared<db::ohp_layout_base_1_0_0_0<wchar_t>>(L"Two cells");
    std::shared_ptr<view_type_2D_hp_viewport> viewport = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    std::shared_ptr<view_type_2D_hp_wnd_mfc> editor;
};

using tab = dial_view_type_2D_hp;

TEST(hp_editor_dialog, tabs_layout_and_controls_at_two_scales)
{
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        dlg_world w(scale, 400);
        ASSERT_TRUE(w.editor);
        ASSERT_TRUE(w.editor->main_dialog());
        auto& d = w.main();

        // General shown alone, tab 0 selected; the tabs carry their captions.
        EXPECT_EQ(d.shown_tab(), tab::general);
        EXPECT_EQ(d.tab_row().get_selected_item(), 0);
        ASSERT_EQ(d.tab_row().items.size(), 5u);
        EXPECT_EQ(d.tab_row().items[3]->caption, L"Images");

        // The row 10 s inside the client's sides, the tabs 5 s below it.
        const platform::rect client = d.client_rect();
        EXPECT_EQ(client.width(), 400);
        EXPECT_EQ(d.tab_row().layout_rect.left, int(10 * scale));
        EXPECT_EQ(d.tab_row().layout_rect.right, int(400 - 10 * scale));
        const platform::rect row = d.tab_row().layout_rect;
        for (int i = 0; i < 5; ++i) {
            const platform::rect r = d.tab(i)->window_rect();
            const platform::point top_left = d.screen_to_client({r.left, r.top});
            EXPECT_EQ(top_left.x, int(10 * scale)) << i;
            EXPECT_EQ(top_left.y, int(row.bottom + 5 * scale)) << i;
            EXPECT_EQ(r.width(), int(400 - 10 * scale) - int(10 * scale)) << i;
            EXPECT_EQ(top_left.y + r.height(), int(480 - 5 * scale)) << i;
        }

        // Clicking a tab shows it alone; a press released off every tab
        // (index -1) keeps it.
        w.click_tab(tab::images);
        EXPECT_EQ(d.shown_tab(), tab::images);
        for (const int other : {tab::general, tab::study, tab::series, tab::appearance})
            EXPECT_FALSE(d.tab(other)->is_visible()) << other;
        d.tab_row().pressed_item = -1;
        platform::send_message(d.handle(), platform::wm::command,
                               platform::make_wparam(tab::tab_row_id, platform::bn::clicked),
                               0);
        EXPECT_EQ(d.shown_tab(), tab::images);

        // Control operations.
        w.editor->set_control_value(hc::rows, 3);
        EXPECT_EQ(w.text_of(tab::images, 2146), L"4");
        EXPECT_EQ(w.editor->get_control_value(hc::rows), 3);
        w.editor->set_control_value(hc::page, 10);
        EXPECT_EQ(w.text_of(tab::images, 2142), L"Last Page");
        w.editor->set_control_value(hc::page, 11);
        EXPECT_EQ(w.text_of(tab::images, 2142), L"");
        EXPECT_EQ(w.editor->get_control_value(hc::page), -1);
        w.editor->set_control_value(hc::image_mode, -1);
        EXPECT_EQ(w.editor->get_control_value(hc::image_mode), -1);
        w.editor->set_control_value(hc::image_mode, 1);
        EXPECT_EQ(w.editor->get_control_value(hc::image_mode), 1);

        // Grid columns: W / 2 and W / 2 - 2.
        for (const int t : {tab::study, tab::series, tab::images}) {
            gui_datagrid* g = d.tab(t)->grid();
            ASSERT_TRUE(g);
            ASSERT_EQ(g->columns.size(), 2u);
            const auto widths = hp_grid_column_widths(g->client_rect().width());
            EXPECT_EQ(g->get_column(0)->width, widths[0]);
            EXPECT_EQ(g->get_column(1)->width, widths[1]);
            EXPECT_EQ(g->get_column(1)->editable, 1);
        }
        EXPECT_EQ(d.tab(tab::study)->grid()->get_column(0)->title, L"Parameters");
        EXPECT_EQ(d.tab(tab::images)->grid()->get_column(0)->title, L"Tag");
        EXPECT_EQ(hp_grid_column_widths(301), (std::array<int, 2>{150, 148}));
    }
}

TEST(hp_editor_dialog, menus_store_what_the_user_chooses)
{
    dlg_world w(1.0);
    ASSERT_TRUE(w.editor);
    auto& d = w.main();

    w.click_tab(tab::appearance);
    ASSERT_EQ(d.shown_tab(), tab::appearance);
    EXPECT_FALSE(w.control(tab::appearance, 2170)->is_visible());
    auto* flip = w.control(tab::appearance, 2054);
    ASSERT_TRUE(flip);
    EXPECT_TRUE(w.click_answering(*flip, 2)); // Yes
    EXPECT_EQ(w.viewport->flip_horizontal, 4);
    EXPECT_EQ(w.text_of(tab::appearance, 2054), L"Yes");
    EXPECT_TRUE(w.click_answering(*flip, -1)); // dismissed
    EXPECT_EQ(w.viewport->flip_horizontal, 4);
    EXPECT_EQ(w.text_of(tab::appearance, 2054), L"Yes");
    EXPECT_EQ(d.remembered(hc::flip_horizontal), -1);
    EXPECT_TRUE(w.click_answering(*w.control(tab::appearance, 2056), 3)); // None, (separator), 90, 180
    EXPECT_EQ(w.viewport->rotation_mode, 3);
    EXPECT_EQ(w.viewport->rotation_angle, 180.0);
    EXPECT_EQ(w.text_of(tab::appearance, 2056), L"180");
    EXPECT_TRUE(w.click_answering(*w.control(tab::appearance, 2057), 2));
    EXPECT_EQ(w.viewport->zoom_mode, 6);
    w.click_answering(*w.control(tab::appearance, 2159), -2); // the rulers check: no menu
    EXPECT_EQ(w.viewport->show_rulers, 0);

    w.click_tab(tab::images);
    ASSERT_EQ(d.shown_tab(), tab::images);
    EXPECT_TRUE(w.click_answering(*w.control(tab::images, 2174), 2)); // Fix
    EXPECT_EQ(w.viewport->tiling_mode, 3);
    EXPECT_TRUE(w.click_answering(*w.control(tab::images, 2146), 4));
    EXPECT_EQ(w.viewport->tile_rows, 4);
    EXPECT_EQ(w.text_of(tab::images, 2146), L"4");
    EXPECT_TRUE(w.click_answering(*w.control(tab::images, 2142), 3)); // "3"
    EXPECT_EQ(w.viewport->image_page, 2);

    w.click_tab(tab::general);
    ASSERT_EQ(d.shown_tab(), tab::general);
    EXPECT_TRUE(w.click_answering(*w.control(tab::general, 2153), 5)); // empty, ..., Slice ID - Offset
    int limit = -1;
    EXPECT_EQ(w.layout->get_sync_setting(L"VIEWTYPE_2D", 2, &limit), 4);
    EXPECT_EQ(w.text_of(tab::general, 2153), L"Slice ID - Offset");

    // Propagate pops its menu up (dismissed here); showing it fills a new
    // layout's propagation list with eight values 33.
    std::list<std::int32_t> propagation;
    w.layout->get_propagation(L"VIEWTYPE_2D", 2, propagation);
    EXPECT_TRUE(propagation.empty());
    EXPECT_TRUE(w.click_answering(*w.control(tab::general, 2154), -1));
    w.layout->get_propagation(L"VIEWTYPE_2D", 2, propagation);
    EXPECT_EQ(propagation, std::list<std::int32_t>(8, 33));

    w.click_tab(tab::images);
    w.click_answering(*w.control(tab::images, 2175), -2); // the Synchronize radio button
    EXPECT_EQ(w.viewport->image_mode, 10);
    EXPECT_TRUE(w.click_answering(*w.control(tab::images, 2143), 5)); // Reference, (separator), + 0 .. + 3
    EXPECT_EQ(w.viewport->sync_offset_is_reference, 0);
    EXPECT_EQ(w.viewport->sync_offset, 3.0);
    EXPECT_EQ(w.text_of(tab::images, 2143), L"Reference + 3");

    w.click_tab(tab::series);
    EXPECT_TRUE(w.click_answering(*w.control(tab::series, 2175), 1)); // Blank
    EXPECT_EQ(w.viewport->series_selection, 0);
    EXPECT_FALSE(w.control(tab::series, 2129)->is_enabled());

    // What the file writer saves reads back as the edited viewport, with the
    // layout's synchronization entry.
    auto item = db::create_preference_item<wchar_t>(L"HP", L"1.0.0.0");
    auto protocol = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(item);
    ASSERT_TRUE(protocol);
    protocol->header().id = L"HP_EDITED";
    protocol->name = L"Edited";
    auto layout = protocol->create_layout(L"Edited layout");
    w.layout->copy_to(*layout);
    layout->get_monitor(1, 0)->set_columns(2);
    ASSERT_TRUE(layout->get_monitor(1, 0)->set_viewport(0, 1, w.viewport));
    protocol->add_layout(layout);
    auto set = db::preference_set_base<wchar_t>::create();
    set->groups[L"HP"].push_back(item);
    vemi::test::temp_folder folder;
    ASSERT_TRUE(db::save_preference_set_file(*set, folder.path()));
    const auto loaded = db::load_preference_set_file(folder / "local_user_preferences.cfg",
                                                     [](const std::wstring& type, const std::wstring& version) {
                                                         return db::create_preference_item<wchar_t>(type, version);
                                                     });
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->groups[L"HP"].size(), 1u);
    auto read = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(loaded->groups[L"HP"][0]);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->get_layouts().size(), 1u);
    const auto read_layout = read->get_layouts()[0];
    EXPECT_EQ(read_layout->get_sync_setting(L"VIEWTYPE_2D", 2, &limit), 4);
    const auto stored = std::dynamic_pointer_cast<db::hp_unknown_viewport_base<wchar_t>>(
        read_layout->get_monitor(1, 0)->get_viewport(0, 1));
    ASSERT_TRUE(stored && stored->payload());
    auto copy = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    auto payload = stored->payload()->clone();
    payload->seek_read(0);
    ASSERT_TRUE(copy->read(*payload, payload->size(), -1));
    auto expected = core::blob::create();
    auto actual = core::blob::create();
    w.viewport->write(*expected, -1);
    copy->write(*actual, -1);
    EXPECT_FALSE(expected->differs(actual));
    EXPECT_EQ(copy->flip_horizontal, 4);
    EXPECT_EQ(copy->tile_rows, 4);
    EXPECT_EQ(copy->sync_offset, 3.0);
}

// The pixels of a window as rows of RGB.
std::vector<std::uint8_t> dlg_rgb_rows(platform::bitmap shot, int& width, int& height)
{
    platform::bitmap rgb = shot.converted(platform::pixel_format::bgr24);
    width = rgb.width();
    height = rgb.height();
    std::vector<std::uint8_t> out;
    if (!rgb.lock())
        return out;
    for (int y = 0; y < height; ++y)
        out.insert(out.end(), rgb.bits() + y * rgb.stride(), rgb.bits() + y * rgb.stride() + width * 3);
    rgb.unlock();
    return out;
}

// The editor first showing only its top in the host, then scrolled up into
// view as the layout editor scrolls it: every pixel as in an editor shown
// whole at once (the captions whole, no part left black).
TEST(hp_editor_dialog, an_editor_scrolled_into_view_draws_as_one_shown_whole)
{
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        dlg_world whole(scale);
        dlg_world scrolled(scale, 480, 560);
        ASSERT_TRUE(whole.editor && scrolled.editor);
        for (int top = 560; top > 0;) {
            top = std::max(0, top - 40);
            scrolled.editor->move_to(0, top);
            vemi::testing::pump_for(10ms);
        }
        vemi::testing::pump_for(50ms);
        int width = 0, height = 0, scrolled_width = 0, scrolled_height = 0;
        const auto expected = dlg_rgb_rows(whole.host->get_dialog()->grab_client(), width, height);
        const auto shown =
            dlg_rgb_rows(scrolled.host->get_dialog()->grab_client(), scrolled_width, scrolled_height);
        ASSERT_EQ(scrolled_width, width);
        ASSERT_EQ(scrolled_height, height);
        ASSERT_EQ(shown.size(), expected.size());
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(shown == expected);
        // Not by chance: the margin left of the tab row, the strip under
        // it and the General tab's empty lower part show the dialog's
        // colour, which is not black.
        const auto at = [&](int x, int y) {
            const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
            return std::array<int, 3>{shown[i], shown[i + 1], shown[i + 2]};
        };
        const std::array<int, 3> colour = at(2, 2);
        EXPECT_NE(colour, (std::array<int, 3>{0, 0, 0}));
        const auto others = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    n += at(x, y) == colour ? 0 : 1;
            return n;
        };
        const platform::rect row = scrolled.main().tab_row().layout_rect;
        const platform::rect page = scrolled.main().tab(tab::general)->window_rect();
        const int page_top = scrolled.main().screen_to_client({page.left, page.top}).y;
        EXPECT_EQ(others(0, 0, row.left, 480), 0) << "the margin";
        EXPECT_EQ(others(row.left, row.bottom, row.right, page_top), 0) << "under the tab row";
        EXPECT_EQ(others(row.left, int(300 * scale), row.right, page_top + page.height() - 1), 0)
            << "the tab's empty part";
    }
}

// The host gives the editor the height it needs (the layout window grows its
// Viewer Settings group to it): no control of any tab is cut at the bottom.
TEST(hp_editor_dialog, at_its_needed_height_every_tab_shows_each_of_its_controls_whole)
{
    for (const double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        dlg_world w(scale, int(480 * scale));
        ASSERT_TRUE(w.editor);
        ASSERT_TRUE(w.editor->main_dialog());
        const int needed = w.editor->needed_height();
        ASSERT_GT(needed, 0);
        // Shorter than the tallest tab: the host's 480 pixels cut the
        // Images tab at scale 1.5, as the layout window's first place did.
        w.editor->set_position(0, 0, 480 * scale, needed);
        vemi::testing::pump_for(20ms);
        auto& d = w.main();
        const platform::rect editor = d.client_rect();
        EXPECT_EQ(editor.height(), needed);
        for (int index = 0; index < 5; ++index) {
            dial_view_type_2D_hp_tab* t = d.tab(index);
            ASSERT_TRUE(t) << index;
            d.show_tab(index);
            vemi::testing::pump_for(10ms);
            int checked = 0;
            for (platform::window_handle h : t->items()) {
                platform::window* c = platform::window_from_handle(h);
                if (!c || !c->is_visible())
                    continue;
                const platform::rect r = c->window_rect();
                const platform::point top_left = d.screen_to_client({r.left, r.top});
                EXPECT_GE(top_left.y, 0) << "tab " << index << " control " << c->control_id();
                EXPECT_LE(top_left.y + r.height(), editor.bottom) << "tab " << index << " control " << c->control_id();
                ++checked;
            }
            EXPECT_GT(checked, 2) << "tab " << index;
        }
    }
}

TEST(hp_editor_dialog, the_registered_2D_view_type_makes_the_editor_a_host_embeds)
{
    view2d_testing::view_world world;
    const std::shared_ptr<graphics::view_type> type = world.app->manager->find_view_type(L"VIEWTYPE_2D");
    ASSERT_TRUE(type);
    std::shared_ptr<graphics::hp_viewport_wnd> made;
    type->create_hp_viewport_wnd(made);
    const auto editor = std::dynamic_pointer_cast<view_type_2D_hp_wnd_mfc>(made);
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->create_modeless(world.owner, 0, 0), 1);
    ASSERT_TRUE(editor->main_dialog());
    EXPECT_FALSE(editor->main_dialog()->is_visible());
    EXPECT_EQ(editor->main_dialog()->shown_tab(), -1); // the host has not shown it yet
    world.owner->show(true, false);
    editor->show(true, false);
    EXPECT_EQ(editor->main_dialog()->shown_tab(), dial_view_type_2D_hp::general);
    editor->destroy_window();
}

} // namespace
