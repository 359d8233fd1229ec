// A test program: the 2D viewport editor of a hanging-protocol layout, as
// the protocol editor's layout window shows it, in a window titled "VEMI
// viewport editor".  The layout "Side by side" has one monitor of 1 x 2
// cells; the editor edits cell 2 (a default 2D viewport) with the dark theme
// at scale 1.  Once shown it prints, one line each, the screen points a user
// clicks: "tab <index> <x> <y>" for the five tabs and "control <tab> <id>
// <x> <y>" for the drop-down buttons and radio buttons the test uses; then
// "editor ready".  When the window is asked to close, the protocol holding the
// layout is saved by the preference file writer as
// <folder>/local_user_preferences.cfg, read back from that file, and the
// cell's values as read are printed:
//   "saved tiling=<t> rows=<r> columns=<c> flip=<h> sync=<type>
//    reference=<flag> offset=<o> mode=<image mode>"
// Exit 0 when the file was written and read.
//
// Usage: vemi_e2e_hp_viewport_editor <folder>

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
#include "gui/gui_button_group.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/application.h"
#include "platform/message.h"
#include "viewer/view2d/hp_editor/dial_view_type_2D_hp.h"
#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd_mfc.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"
#include "viewer/view2d/hp_editor_application.h"
#include "tests/e2e_programs/hp_cell_line.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace vemi;

using program_application = view2d_testing::hp_editor_application;

// The window around the editor: closing it runs `on_close`.
class host_dialog final : public gui_dialog
{
public:
    host_dialog() : gui_dialog(1256) {}
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::close) {
            if (on_close)
                on_close();
            return 0;
        }
        return gui_dialog::on_message(msg);
    }
    std::function<void()> on_close;
};

class host_wnd final : public wnd
{
public:
    using wnd::wnd;
};

using layout_type = db::hp_layout_base<wchar_t>;

void print_point(const char* what, int a, int b, const platform::point& p)
{
    if (b < 0)
        std::printf("%s %d %d %d\n", what, a, p.x, p.y);
    else
        std::printf("%s %d %d %d %d\n", what, a, b, p.x, p.y);
}

// Where a user clicks a control: a choice's drop-down button (a square at
// its right end), or the box at the left of a radio button.
platform::point click_point(platform::window& c)
{
    const platform::rect r = c.window_rect();
    if (dynamic_cast<gui_combo_box*>(&c))
        return {r.right - r.height() / 2 - 1, (r.top + r.bottom) / 2};
    return {r.left + 6, (r.top + r.bottom) / 2};
}

// Saves a protocol holding `layout` through the file writer, reads the file
// back and prints cell 2 as read.
int save_and_report(const std::shared_ptr<layout_type>& layout, const std::filesystem::path& folder)
{
    auto item = db::create_preference_item<wchar_t>(L"HP", L"1.0.0.0");
    auto protocol = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(item);
    if (!protocol)
        return 3;
    protocol->header().id = L"E2E_VIEWPORT";
    protocol->name = L"Edited viewport";
    protocol->add_layout(layout);
    auto set = db::preference_set_base<wchar_t>::create();
    set->groups[L"HP"].push_back(item);
    if (!db::save_preference_set_file(*set, folder))
        return 4;
    const auto loaded = db::load_preference_set_file(folder / "local_user_preferences.cfg",
                                                     [](const std::wstring& type, const std::wstring& version) {
                                                         return db::create_preference_item<wchar_t>(type, version);
                                                     });
    auto read = loaded && loaded->groups[L"HP"].size() == 1
                    ? std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(loaded->groups[L"HP"][0])
                    : nullptr;
    if (!read || read->get_layouts().size() != 1)
        return 5;
    return vemi::testing::print_2D_cell(*read->get_layouts()[0], 2, 2) ? 0 : 6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    platform::application qt(argc, argv);
    auto app = std::make_shared<program_application>();

    std::shared_ptr<layout_type> layout = std::make_shared<db::ohp_layout_base_1_0_0_0<wchar_t>>(L"Side by side");
    const auto monitor = layout->get_monitor(1, 0);
    monitor->set_columns(2);
    monitor->set_viewport(0, 0, create_view_type_2D_hp_viewport(L"VIEWTYPE_2D"));
    const auto cell = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    monitor->set_viewport(0, 1, cell);

    auto host = std::make_shared<host_wnd>(app);
    auto dialog = std::make_unique<host_dialog>();
    host_dialog* host_dialog_ptr = dialog.get();
    if (!host->create(nullptr, std::move(dialog), 0, true, nullptr, 1256, L"", 8, 1.0))
        return 3;
    if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100)
        host_dialog_ptr->set_theme(theme->general_100);
    host->set_text(L"VEMI viewport editor");
    host->set_position(0, 0, 480, 520);
    host->show(true, true);

    auto editor = std::dynamic_pointer_cast<view_type_2D_hp_wnd_mfc>(create_view_type_2D_hp_wnd(app));
    if (!editor || !editor->create_modeless(host, 0, 0))
        return 3;
    editor->set_position(0, 0, 480, 520);
    graphics::hp_viewport_edit edit;
    edit.layout = layout;
    edit.number = 2;
    edit.viewport = cell;
    edit.site_only = 0;
    edit.personal_label = app->get_localisation_table()["PREF_HP_USER"];
    edit.personal_set = db::preference_set_base<wchar_t>::create();
    edit.site_label = app->get_localisation_table()["PREF_HP_SITE"];
    edit.site_set = db::preference_set_base<wchar_t>::create();
    editor->set_viewport(edit);
    editor->show(true, false);

    int result = 1;
    host_dialog_ptr->on_close = [&] {
        result = save_and_report(layout, folder);
        qt.quit(result);
    };

    dial_view_type_2D_hp* d = editor->main_dialog();
    if (!d)
        return 3;
    auto& row = d->tab_row();
    for (int i = 0; i < int(row.items.size()); ++i) {
        const platform::rect& r = row.items[std::size_t(i)]->rect;
        print_point("tab", i, -1, row.client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    }
    const std::pair<int, int> clicked[] = {
        {dial_view_type_2D_hp::general, 2153},    {dial_view_type_2D_hp::images, 2174},
        {dial_view_type_2D_hp::images, 2146},     {dial_view_type_2D_hp::images, 2147},
        {dial_view_type_2D_hp::images, 2175},     {dial_view_type_2D_hp::images, 2143},
        {dial_view_type_2D_hp::appearance, 2054},
    };
    for (const auto& [t, id] : clicked)
        if (platform::window* c = d->tab(t) ? d->tab(t)->control(id) : nullptr)
            print_point("control", t, id, click_point(*c));
    std::printf("editor ready\n");
    std::fflush(stdout);
    qt.run();
    editor->destroy_window();
    host->destroy_window();
    return result;
}
