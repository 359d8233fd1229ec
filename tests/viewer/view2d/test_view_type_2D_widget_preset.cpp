// The four preset widgets (window level, colour LUT, opacity table,
// convolution filter): geometry by display scale read back from the
// dialog, the background and box pictures, the box text rules, the popup
// per preference-set combination and container, and the popup's commands.

#include "gui/gui_combo_box.h"
#include "gui/gui_dark_black_theme.h"
#include "support/gui_loop.h"
#include "viewer/view2d/oview_type_2D_widget_preset.h"
#include "viewer/view2d/view_type_2D_widgets.h"
#include "view_menu_test_support.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace vemi;
using namespace std::chrono_literals;
using vemi::view_menu_testing::make_preset;
using vemi::view_menu_testing::menu_application;
using vemi::view_menu_testing::menu_container;
using vemi::view_menu_testing::recording_preference_wnd;
using vemi::widget_testing::control_rect;
using vemi::widget_testing::count_host_call;
using vemi::widget_testing::host_calls;
using vemi::widget_testing::make_host;
using vemi::widget_testing::pixel;
using vemi::widget_testing::rgb;

// A preset window acting on a given container whose popup "picks" the item
// `pick` (none: cancelled) instead of tracking a menu.
class preset_wnd final : public oview_type_2D_widget_preset_wnd_mfc
{
public:
    using oview_type_2D_widget_preset_wnd_mfc::oview_type_2D_widget_preset_wnd_mfc;
    // The active container is whatever the weak container field still locks to; tests reset that
    // field to simulate having no container.
    std::shared_ptr<graphics::container_wnd> get_active_container() const override { return container.lock(); }
    // Stands in for menu tracking: it records the model, finds the item whose id is pick, executes
    // it and returns its command id. An empty or unknown pick runs nothing and returns 0, as a
    // cancelled menu would.
    int show_menu(const std::shared_ptr<menu>& model) override
    {
        shown = model;
        const auto item = model ? model->find_item(pick) : nullptr;
        if (!item)
            return 0;
        item->execute();
        return item->get_command_id();
    }
    std::wstring pick;
    std::shared_ptr<menu> shown;
    // Held weakly, so resetting it makes get_active_container return null.
    std::weak_ptr<graphics::container_wnd> container;
};

// The menus' application with the program's dark theme.
class themed_application final : public menu_application
{
public:
    // Hands the menus the dark theme owned by the field below.
    gui_theme* get_current_theme() const override { return theme.get(); }
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

std::shared_ptr<menu_application> make_app()
{
    auto app = std::make_shared<themed_application>();
    // self is set to the application itself right after it is made.
    app->self = app;
    // The table gives the titles, menu and combo texts the expectations use, alone or joined as in
    // 'Presets - Local' and 'Memorize - Personal'.
    app->table = localisation_table(localisation_table::map_type{
        {"DIAL_VIEWTYPE_2D_WIDGET_TITLE_WL", L"Window Level"},
        {"DIAL_VIEWTYPE_2D_WIDGET_TITLE_OT", L"Opacity Table"},
        {"DIAL_VIEWTYPE_2D_WIDGET_WL_MENU_ORIGINAL", L"Original"},
        {"DIAL_VIEWTYPE_2D_WIDGET_WL_MENU_MEMO", L"Memorize"},
        {"DIAL_VIEWTYPE_2D_WIDGET_WL_MENU_MANUAL", L"Set Manually..."},
        {"DIAL_VIEWTYPE_2D_WIDGET_WL_MENU_EDITOR", L"Editor..."},
        {"DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_PRESET", L"Presets"},
        {"DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_PERSONAL", L"Personal"},
        {"DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_LOCAL", L"Local"},
        {"DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_NONE", L"None"},
        {"DIAL_VIEWTYPE_2D_WIDGET_CL_MENU_EDITOR", L"Editor..."},
        {"DIAL_VIEWTYPE_2D_WIDGET_CL_COMBO_NONE", L"None"},
        {"DIAL_VIEWTYPE_2D_WIDGET_OT_MENU_LINEAR", L"Linear"},
        {"DIAL_VIEWTYPE_2D_WIDGET_OT_MENU_EDITOR", L"Editor..."},
        {"DIAL_VIEWTYPE_2D_WIDGET_OT_COMBO_LINEAR", L"Linear"},
        {"DIAL_VIEWTYPE_2D_WIDGET_CF_MENU_NONE", L"None"},
        {"DIAL_VIEWTYPE_2D_WIDGET_CF_MENU_EDITOR", L"Editor..."},
        {"DIAL_VIEWTYPE_2D_WIDGET_CF_COMBO_NONE", L"None"},
    });
    return app;
}

struct preset_world
{
    // Builds the host at the given scale, a container with a fake support set, the widget by id
    // and its preset member. If either the widget or the member is missing, no window is made and
    // made stays false, so each test's ASSERT_TRUE(world.made) fails.
    explicit preset_world(const std::wstring& id, double scale = 1.0) : app(make_app())
    {
        host = make_host(app, scale);
        container = std::make_shared<menu_container>(app);
        container->support = std::make_shared<view_menu_testing::fake_support_set>();
        widget = create_view_type_2D_widget(app, id);
        const auto* m = find_widget_preset_member(id);
        if (!widget || !m)
            return;
        window = std::make_shared<preset_wnd>(widget, *m);
        window->container = container;
        window->set_host_callback(&count_host_call);
        // made is true only if the modeless window was created in the host.
        made = window->create_modeless(host, 0, 1) != 0;
        // Set after creation so each test counts only the host calls it causes itself.
        host_calls = 0;
    }
    // Destroying the host at the end of each case's scope removes that case's windows before the
    // next case is built.
    ~preset_world() { host->destroy_window(); }

    // Site presets "S1" (active), "S2" (inactive); user presets "U1", all
    // of `kind`; the user set is the default set when asked.
    void fill_sets(const std::wstring& kind, bool site, bool user, bool user_is_default)
    {
        // All three sets are cleared first, so nothing from the constructor or an earlier call
        // carries over. Each set then holds only the one `kind` group.
        app->site_set.reset();
        app->user_set.reset();
        app->default_set.reset();
        if (site) {
            app->site_set = db::preference_set_base<wchar_t>::create();
            app->site_set->groups[kind] = {make_preset(kind, L"S1", L"Lung"), make_preset(kind, L"S2", L"Off", 0)};
        }
        if (user) {
            app->user_set = db::preference_set_base<wchar_t>::create();
            app->user_set->groups[kind] = {make_preset(kind, L"U1", L"Mine")};
            // The default set then shares the user set's object.
            if (user_is_default)
                app->default_set = app->user_set;
        }
    }
    std::shared_ptr<db::preference_item_base<wchar_t>> site_preset(int i) const
    {
        // Reads the first group of the site set, the only one fill_sets puts there; a site set
        // must exist.
        return app->site_set->groups.begin()->second[std::size_t(i)];
    }
    std::wstring popup()
    {
        // Returns the text dump of a freshly built popup.
        return view_menu_testing::dump(window->build_menu());
    }
    // Part 1 is the preset box.
    std::wstring box_text() const { return window->get_part_text(1); }

    std::shared_ptr<menu_application> app;
    std::shared_ptr<wnd> host;
    std::shared_ptr<menu_container> container;
    std::shared_ptr<toolbar_widget> widget;
    std::shared_ptr<preset_wnd> window;
    bool made = false;
};

TEST(widget_preset, geometry_by_display_scale)
{
    struct geometry_case
    {
        const wchar_t* id;
        double scale;
        int label_x, label_y; // the label's size stays its own
        int box_y, box_w, box_h;
        double box_gap; // box left - label width
    };
    // The box's top and left are 7 times the scale, truncated: 8 at 1.25, 10 at 1.5, 17 at 2.5.
    // Its size is 110 × 20 times the scale, with widths truncated (137 at 1.25, 121 at 1.1). The
    // OT label sits lower than the others at every scale except 1.0.
    const geometry_case cases[] = {
        {L"WL", 1.0, 7, 9, 7, 110, 20, 9},      {L"CL", 1.0, 7, 9, 7, 110, 20, 9},
        {L"OT", 1.0, 7, 9, 7, 110, 20, 9},      {L"CF", 1.0, 7, 9, 7, 110, 20, 9},
        {L"WL", 2.0, 14, 19, 14, 220, 40, 18},  {L"CL", 2.0, 14, 19, 14, 220, 40, 18},
        {L"OT", 2.0, 14, 23, 14, 220, 40, 18},  {L"CF", 2.0, 14, 19, 14, 220, 40, 18},
        {L"WL", 1.25, 8, 11, 8, 137, 25, 10.5}, {L"OT", 1.25, 8, 12, 8, 137, 25, 10.5},
        {L"WL", 1.5, 10, 14, 10, 165, 30, 13},  {L"OT", 1.5, 10, 16, 10, 165, 30, 13},
        {L"CF", 2.5, 17, 23, 17, 275, 50, 22},  {L"OT", 2.5, 17, 29, 17, 275, 50, 22},
        {L"WL", 1.1, 7, 9, 7, 121, 22, 9.2},    {L"OT", 1.1, 7, 10, 7, 121, 22, 9.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.id, c.id + 2) << " at " << c.scale);
        preset_world world(c.id, c.scale);
        ASSERT_TRUE(world.made);
        const auto& m = world.window->member();
        // 2015 is the label's control id.
        const platform::rect label = control_rect(*world.window, 2015);
        const platform::rect box = control_rect(*world.window, m.box_id);
        EXPECT_EQ(label.left, c.label_x);
        EXPECT_EQ(label.top, c.label_y);
        EXPECT_GT(label.width(), 0);
        // The box starts at the label width plus the gap, truncated. For example, a label 60 wide
        // at 1.25 gives int(70.5) = 70.
        EXPECT_EQ(box.left, int(label.width() + c.box_gap));
        EXPECT_EQ(box.top, c.box_y);
        EXPECT_EQ(box.width(), c.box_w);
        EXPECT_EQ(box.height(), c.box_h);
        // The preferred width is the box's right edge plus 5 times the scale.
        EXPECT_DOUBLE_EQ(world.window->get_preferred_width(), box.right + 5 * c.scale);
    }
}

TEST(widget_preset, box_text_by_kind_and_container)
{
    struct text_case
    {
        const char* what;
        const wchar_t* id;
        bool container;
        const wchar_t* supported;
        int common; // -1 none, else the site preset's index
        int mixed;
        const wchar_t* expected;
    };
    // Without a container, or when the kind isn't supported, the box is empty. A common preset
    // shows its name, and mixed presets show nothing. With no preset, WL shows nothing, CL and CF
    // show "None" and OT shows "Linear".
    const text_case cases[] = {
        {"window level, no container", L"WL", false, L"WL", 0, 0, L""},
        {"window level, common preset", L"WL", true, L"WL", 0, 0, L"Lung"},
        {"window level, no preset", L"WL", true, L"WL", -1, 0, L""},
        {"window level, mixed", L"WL", true, L"WL", -1, 1, L""},
        {"window level, kind not supported", L"WL", true, L"CL", 0, 0, L""},
        {"colour LUT, no preset", L"CL", true, L"CL", -1, 0, L"None"},
        {"colour LUT, common preset", L"CL", true, L"CL", 0, 0, L"Lung"},
        {"colour LUT, mixed", L"CL", true, L"CL", -1, 1, L""},
        {"colour LUT, WL answered but not CL", L"CL", true, L"WL", -1, 0, L""},
        {"opacity table, no preset", L"OT", true, L"OT", -1, 0, L"Linear"},
        {"opacity table, mixed", L"OT", true, L"OT", -1, 1, L""},
        {"convolution filter, no preset", L"CF", true, L"CF", -1, 0, L"None"},
        {"convolution filter, no container", L"CF", false, L"CF", -1, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preset_world world(c.id);
        ASSERT_TRUE(world.made);
        // Sets are filled with the member's own kind, so site preset 0 is S1, "Lung".
        world.fill_sets(c.id, true, true, false);
        world.container->supported = c.supported;
        world.container->common = c.common >= 0 ? world.site_preset(c.common) : nullptr;
        world.container->mixed = c.mixed;
        if (!c.container)
            world.window->container.reset();
        // Writing "stale" first means an empty expectation proves that update_state cleared the
        // box.
        world.window->set_part_text(1, L"stale");
        world.window->update_state();
        EXPECT_EQ(world.box_text(), c.expected);
    }
}

TEST(widget_preset, window_level_popup_per_set_combination)
{
    struct popup_case
    {
        const char* what;
        bool site, user, user_is_default;
        bool container;
        const wchar_t* expected;
    };
    // Each dump line is an id, the quoted text and two flags, enabled then checked. "key 120+1" is
    // the shortcut bound below. With both sets, each group gets a heading and four-space indents.
    // With only the default user set, there are no headings or indents and no local Memorize
    // entry. S1, the common preset, is checked, and the inactive S2 is never listed.
    const popup_case cases[] = {
        {"site and personal user set; common preset S1", true, true, false, true,
         L"RESET_WL 'Original' 10 key 120+1\n"
         L"SEPARATOR1 '' 00\n"
         L"FROM_SITE 'Presets - Local' 00\n"
         L"CPRESET|S1 '    Lung' 11\n"
         L"FROM_USER 'Presets - Personal' 00\n"
         L"UPRESET|U1 '    Mine' 10\n"
         L"SEPARATOR2 '' 00\n"
         L"CEDITOR 'Memorize - Local' 10\n"
         L"UEDITOR 'Memorize - Personal' 10\n"
         L"SEPARATOR3 '' 00\n"
         L"MANUALLY 'Set Manually...' 10\n"
         L"EDITOR 'Editor...' 10\n"},
        {"default user set alone: no headings, no indent, Memorize - Personal", false, true, true, true,
         L"RESET_WL 'Original' 10 key 120+1\n"
         L"SEPARATOR1 '' 00\n"
         L"UPRESET|U1 'Mine' 10\n"
         L"SEPARATOR2 '' 00\n"
         L"UEDITOR 'Memorize - Personal' 10\n"
         L"SEPARATOR3 '' 00\n"
         L"MANUALLY 'Set Manually...' 10\n"
         L"EDITOR 'Editor...' 10\n"},
        {"default user set and a site set: each heading names its own set", true, true, true, true,
         L"RESET_WL 'Original' 10 key 120+1\n"
         L"SEPARATOR1 '' 00\n"
         L"FROM_SITE 'Presets - Local' 00\n"
         L"CPRESET|S1 '    Lung' 11\n"
         L"FROM_USER 'Presets - Personal' 00\n"
         L"UPRESET|U1 '    Mine' 10\n"
         L"SEPARATOR2 '' 00\n"
         L"CEDITOR 'Memorize - Local' 10\n"
         L"UEDITOR 'Memorize - Personal' 10\n"
         L"SEPARATOR3 '' 00\n"
         L"MANUALLY 'Set Manually...' 10\n"
         L"EDITOR 'Editor...' 10\n"},
        {"no container: only the editor is enabled", true, true, false, false,
         L"RESET_WL 'Original' 00\n"
         L"SEPARATOR1 '' 00\n"
         L"FROM_SITE 'Presets - Local' 00\n"
         L"CPRESET|S1 '    Lung' 00\n"
         L"FROM_USER 'Presets - Personal' 00\n"
         L"UPRESET|U1 '    Mine' 00\n"
         L"SEPARATOR2 '' 00\n"
         L"CEDITOR 'Memorize - Local' 00\n"
         L"UEDITOR 'Memorize - Personal' 00\n"
         L"SEPARATOR3 '' 00\n"
         L"MANUALLY 'Set Manually...' 00\n"
         L"EDITOR 'Editor...' 10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preset_world world(L"WL");
        ASSERT_TRUE(world.made);
        world.fill_sets(L"WL", c.site, c.user, c.user_is_default);
        // Binds RESET_WL in IMGACTION to 120 with 1, which the reset line shows as "key 120+1".
        view_menu_testing::bind_shortcut(world.app, L"IMGACTION", L"RESET_WL", 120, 1);
        if (c.user)
            world.app->user_set->groups[L"WL"] = {make_preset(L"WL", L"U1", L"Mine")};
        // The support set must offer a RESET_WL action for the reset entry.
        world.container->support->actions.push_back(std::make_shared<view_menu_testing::fake_action>(L"RESET_WL"));
        world.container->supported = L"WL";
        world.container->image_box = std::make_shared<graphics::renderer>(world.app);
        world.container->has_image_box = 1;
        // The common preset is S1 only when a site set exists.
        world.container->common = c.site ? world.site_preset(0) : nullptr;
        if (!c.container)
            world.window->container.reset();
        EXPECT_EQ(world.popup(), c.expected);
    }
}

TEST(widget_preset, other_members_popup_and_reset_check)
{
    struct popup_case
    {
        const char* what;
        const wchar_t* id;
        const wchar_t* supported;
        bool common, mixed, image_box;
        const wchar_t* expected;
    };
    // The reset entry reads None, Linear or None by kind. It is checked only with no common
    // preset, no mix and an image box. The common preset's entry is checked. An unsupported kind
    // disables everything but EDITOR. These members have no Memorize or Set Manually entries.
    const popup_case cases[] = {
        {"colour LUT without preset: None checked", L"CL", L"CL", false, false, true,
         L"RESET_CL 'None' 11\nSEPARATOR1 '' 00\nFROM_SITE 'Presets - Local' 00\nCPRESET|S1 '    Lung' 10\n"
         L"FROM_USER 'Presets - Personal' 00\nUPRESET|U1 '    Mine' 10\nSEPARATOR2 '' 00\nEDITOR 'Editor...' 10\n"},
        {"opacity tables differ: nothing checked", L"OT", L"OT", false, true, true,
         L"RESET_OT 'Linear' 10\nSEPARATOR1 '' 00\nFROM_SITE 'Presets - Local' 00\nCPRESET|S1 '    Lung' 10\n"
         L"FROM_USER 'Presets - Personal' 00\nUPRESET|U1 '    Mine' 10\nSEPARATOR2 '' 00\nEDITOR 'Editor...' 10\n"},
        {"filter shared: its entry checked", L"CF", L"CF", true, false, true,
         L"RESET_CF 'None' 10\nSEPARATOR1 '' 00\nFROM_SITE 'Presets - Local' 00\nCPRESET|S1 '    Lung' 11\n"
         L"FROM_USER 'Presets - Personal' 00\nUPRESET|U1 '    Mine' 10\nSEPARATOR2 '' 00\nEDITOR 'Editor...' 10\n"},
        {"no image box: None not checked", L"CL", L"CL", false, false, false,
         L"RESET_CL 'None' 10\nSEPARATOR1 '' 00\nFROM_SITE 'Presets - Local' 00\nCPRESET|S1 '    Lung' 10\n"
         L"FROM_USER 'Presets - Personal' 00\nUPRESET|U1 '    Mine' 10\nSEPARATOR2 '' 00\nEDITOR 'Editor...' 10\n"},
        {"kind not supported though WL is", L"CL", L"WL", false, false, true,
         L"RESET_CL 'None' 00\nSEPARATOR1 '' 00\nFROM_SITE 'Presets - Local' 00\nCPRESET|S1 '    Lung' 00\n"
         L"FROM_USER 'Presets - Personal' 00\nUPRESET|U1 '    Mine' 00\nSEPARATOR2 '' 00\nEDITOR 'Editor...' 10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preset_world world(c.id);
        ASSERT_TRUE(world.made);
        world.fill_sets(c.id, true, true, false);
        // A shortcut for the reset action: these members show none.
        view_menu_testing::bind_shortcut(world.app, L"IMGACTION", c.id == std::wstring(L"CL") ? L"RESET_CL" : L"X",
                                         120, 1);
        // The user group is replaced by a fresh U1 after fill_sets.
        world.app->user_set->groups[c.id] = {make_preset(c.id, L"U1", L"Mine")};
        world.container->support->actions.push_back(
            std::make_shared<view_menu_testing::fake_action>(std::wstring(L"RESET_") + c.id));
        world.container->supported = c.supported;
        world.container->common = c.common ? world.site_preset(0) : nullptr;
        world.container->mixed = c.mixed ? 1 : 0;
        if (c.image_box)
            world.container->image_box = std::make_shared<graphics::renderer>(world.app);
        EXPECT_EQ(world.popup(), c.expected);
    }
}

TEST(widget_preset, commands_of_the_popup)
{
    struct command_case
    {
        const char* what;
        const wchar_t* id;
        const wchar_t* pick;
        bool container;
        const wchar_t* calls;           // the container's calls, "|" after each
        int positions_shown;            // set_position calls
        const wchar_t* preference_page; // empty: the window was not opened
        int second;                     // the request's second number
    };
    // Applying writes the kind, the preset name ("none" for reset) and 111, and calls set_position
    // once. MANUALLY asks the container for a manual window level. Memorize opens WINDOW LEVELS
    // with 4 for the site set and -1 for the user set. EDITOR opens its kind's page with -1 even
    // without a container. A reset without a container and a cancelled pick do nothing.
    const command_case cases[] = {
        {"reset", L"WL", L"RESET_WL", true, L"apply WL none 111|", 1, L"", 0},
        {"site preset", L"WL", L"CPRESET|S1", true, L"apply WL Lung 111|", 1, L"", 0},
        {"user preset of a colour LUT", L"CL", L"UPRESET|U1", true, L"apply CL Mine 111|", 1, L"", 0},
        {"inactive preset is not applied", L"WL", L"CPRESET|S2", true, L"", 0, L"", 0},
        {"set manually", L"WL", L"MANUALLY", true, L"manual window level|", 0, L"", 0},
        {"memorize in the site set sends 4", L"WL", L"CEDITOR", true, L"", 0, L"WINDOW LEVELS", 4},
        {"memorize in the user set sends -1", L"WL", L"UEDITOR", true, L"", 0, L"WINDOW LEVELS", -1},
        {"editor without container", L"CF", L"EDITOR", false, L"", 0, L"CONVOLUTION FILTERS", -1},
        {"editor of the opacity tables", L"OT", L"EDITOR", true, L"", 0, L"OPACITY TABLES", -1},
        {"reset without container does nothing", L"OT", L"RESET_OT", false, L"", 0, L"", 0},
        {"cancelled", L"WL", L"", true, L"", 0, L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preset_world world(c.id);
        ASSERT_TRUE(world.made);
        world.fill_sets(c.id, true, true, false);
        // The site preset S2 is inactive: make its id look pickable.
        world.app->site_set->groups[c.id][1]->active = 1;
        auto preference = std::make_shared<recording_preference_wnd>(world.app);
        world.app->preference_window = preference;
        world.container->supported = c.id;
        world.container->image_box = std::make_shared<graphics::renderer>(world.app);
        world.container->has_image_box = 1;
        if (!c.container)
            world.window->container.reset();
        world.window->pick = c.pick;
        // The popup lists S2 while active; it goes inactive before the pick.
        if (std::wstring(c.pick) == L"CPRESET|S2") {
            // The menu is built while S2 is active so its entry exists. S2 then goes inactive, and
            // the entry is run directly, bypassing show_menu and on_box_clicked, so host calls
            // aren't checked here.
            world.window->build_menu();
            world.app->site_set->groups[c.id][1]->active = 0;
            const auto item = world.window->get_menu()->find_item(c.pick);
            ASSERT_TRUE(item);
            oview_type_2D_widget_preset_wnd::execute_menu_item(item, world.window);
        } else {
            // on_box_clicked builds the popup, runs the overridden show_menu and calls the host
            // once, whatever was picked.
            world.window->on_box_clicked();
            EXPECT_EQ(host_calls, 1);
            host_calls = 0;
        }
        std::wstring calls;
        for (const auto& call : world.container->calls)
            calls += call + L"|";
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(int(world.container->shown.size()), c.positions_shown);
        if (c.positions_shown) {
            // Every applied preset ends with a set_position of (3, 1).
            EXPECT_EQ(world.container->shown.back(), (std::pair<int, int>{3, 1}));
        }
        if (std::wstring(c.preference_page).empty()) {
            EXPECT_TRUE(preference->requests.empty());
        } else {
            ASSERT_EQ(preference->requests.size(), 1u);
            EXPECT_EQ(preference->requests[0].page_name, c.preference_page);
            EXPECT_EQ(preference->requests[0].second, c.second);
        }
    }
}

TEST(widget_preset, memorize_offers_the_common_window_or_50_and_200)
{
    // With same_window 1, Memorize offers the container's centre 40 and width 400; with 0 it
    // offers centre 50 and width 200.
    for (const int same : {1, 0}) {
        SCOPED_TRACE(same);
        preset_world world(L"WL");
        ASSERT_TRUE(world.made);
        world.fill_sets(L"WL", true, true, false);
        auto preference = std::make_shared<recording_preference_wnd>(world.app);
        world.app->preference_window = preference;
        world.container->supported = L"WL";
        world.container->image_box = std::make_shared<graphics::renderer>(world.app);
        world.container->same_window = same;
        world.container->center = 40;
        world.container->width = 400;
        world.window->pick = L"CEDITOR";
        world.window->on_box_clicked();
        ASSERT_EQ(preference->requests.size(), 1u);
        const auto& r = preference->requests[0];
        EXPECT_EQ(r.first, 1);
        EXPECT_EQ(r.third, 1);
        // The request's first reference is the window level preset Memorize offers.
        const auto preset = std::static_pointer_cast<db::window_level_base<wchar_t>>(r.first_reference);
        ASSERT_TRUE(preset);
        EXPECT_DOUBLE_EQ(preset->get_center(), same ? 40.0 : 50.0);
        EXPECT_DOUBLE_EQ(preset->get_width(), same ? 400.0 : 200.0);
    }
}

TEST(widget_preset, background_lines_and_box_text_drawn)
{
    struct picture_case
    {
        const wchar_t* id;
        double scale;
        const char* file;
    };
    const picture_case cases[] = {
        {L"WL", 1.0, "widget_wl_1.png"},
        {L"WL", 2.0, "widget_wl_2.png"},
        {L"OT", 2.0, "widget_ot_2.png"},
        {L"CL", 1.0, "widget_cl_1.png"},
        {L"CF", 2.0, "widget_cf_2.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        preset_world world(c.id, c.scale);
        ASSERT_TRUE(world.made);
        world.fill_sets(c.id, true, true, false);
        world.container->supported = c.id;
        const double s = c.scale;
        // The height is 34 times the scale, as for the button widgets, so the line rows below
        // match.
        world.window->resize(world.window->get_preferred_width(), 34 * s);
        world.window->update_state();
        vemi::testing::pump_for(30ms);
        // Taken with no common preset. The later shot differs only by the change to "Lung",
        // whatever the box showed before.
        platform::bitmap empty_shot = world.window->get_dialog()->grab_client();
        world.container->common = world.site_preset(0);
        world.window->update_state();
        EXPECT_EQ(world.box_text(), L"Lung");
        vemi::testing::pump_for(30ms);
        platform::bitmap shot = world.window->get_dialog()->grab_client();
        shot.save(std::filesystem::path(::testing::TempDir()) / c.file, platform::image_file_type::png);
        // top is trunc(4s) and bottom is trunc(30s): 4 and 30 at scale 1, 8 and 60 at scale 2. x =
        // trunc(s) is the line's column.
        const int top = int(4 * s);
        const int bottom = int(34 * s - 4 * s); // exclusive
        const int x = int(s);
        EXPECT_EQ(pixel(shot, 0, top + 3), (rgb{0, 0, 0}));
        EXPECT_EQ(pixel(shot, x, top), (rgb{60, 60, 60}));
        EXPECT_EQ(pixel(shot, x, bottom - 1), (rgb{60, 60, 60}));
        EXPECT_NE(pixel(shot, x, bottom), (rgb{60, 60, 60}));
        EXPECT_NE(pixel(shot, x, top - 1), (rgb{60, 60, 60}));
        // The box's text changed the pixels inside the box and nowhere
        // outside it.
        const auto& m = world.window->member();
        const platform::rect box = control_rect(*world.window, m.box_id);
        int inside = 0, outside = 0;
        for (int py = 0; py < shot.height(); ++py)
            for (int px = 0; px < shot.width(); ++px) {
                if (pixel(shot, px, py) == pixel(empty_shot, px, py))
                    continue;
                // The box rect is treated as half-open, right and bottom excluded.
                const bool in = px >= box.left && px < box.right && py >= box.top && py < box.bottom;
                ++(in ? inside : outside);
            }
        EXPECT_GT(inside, 10);
        // More than 10 changed pixels lie inside the box and none outside it, so drawing the text
        // touched only the box.
        EXPECT_EQ(outside, 0);
    }
}

} // namespace
