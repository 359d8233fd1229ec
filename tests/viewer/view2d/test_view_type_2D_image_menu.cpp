// The IMAGE menu of the 2D view: the built tree, command items by the
// support set's actions, tiling, the refilled preset sub-menus, propagation
// and what the commands ask of the container, over the menu test fakes.

#include "viewer/view2d/view_type_2D_image_menu.h"

#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/oview_layout_node_wnd_mfc.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_preset_menu.h"
#include "view2d_test_support.h"
#include "view_menu_test_support.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using namespace vemi::view_menu_testing;

// The texts each key is drawn with. The dumps in the tests below expect these exact strings, so a
// change here changes them.
const localisation_table::map_type image_texts = {
    {"VIEWTYPE_2D_MENU_IMAGE", L"Image"},
    {"VIEWTYPE_2D_MENU_IMAGE_IMAGE", L"Image"},
    {"VIEWTYPE_2D_MENU_IMAGE_SNAPSHOT", L"Send image to clipboard"},
    {"VIEWTYPE_2D_MENU_IMAGE_TILING", L"Image Tiling"},
    {"VIEWTYPE_2D_MENU_IMAGE_WL", L"Window Levels"},
    {"VIEWTYPE_2D_MENU_IMAGE_CL", L"Color LUT"},
    {"VIEWTYPE_2D_MENU_IMAGE_OT", L"Opacity Tables"},
    {"VIEWTYPE_2D_MENU_IMAGE_CF", L"Convolution Filters"},
    {"VIEWTYPE_2D_MENU_IMAGE_FILTER", L"Filter"},
    {"VIEWTYPE_2D_MENU_IMAGE_NEAREST", L"Nearest"},
    {"VIEWTYPE_2D_MENU_IMAGE_LINEAR", L"Linear"},
    {"VIEWTYPE_2D_MENU_IMAGE_RESET", L"Reset"},
    {"VIEWTYPE_2D_MENU_IMAGE_SCALE", L"Scale"},
    {"VIEWTYPE_2D_MENU_IMAGE_SCALE_FIT", L"Scale to Fit"},
    {"VIEWTYPE_2D_MENU_IMAGE_SCALE_ORIG", L"Scale to Original (100%)"},
    {"VIEWTYPE_2D_MENU_IMAGE_FLIPU", L"Flip Image Horizontally"},
    {"VIEWTYPE_2D_MENU_IMAGE_FLIPV", L"Flip Image Vertically"},
    {"VIEWTYPE_2D_MENU_IMAGE_ROTATE", L"Rotate Image (-90 deg)"},
    {"VIEWTYPE_2D_MENU_IMAGE_ROTATE_INV", L"Rotate Image (+90 deg)"},
    {"VIEWTYPE_2D_MENU_IMAGE_KEY", L"Key Image"},
    {"VIEWTYPE_2D_MENU_IMAGE_PLAY", L"Play"},
    {"VIEWTYPE_2D_MENU_IMAGE_PAUSE", L"Pause"},
    {"VIEWTYPE_2D_MENU_IMAGE_NEXT", L"Next Frame"},
    {"VIEWTYPE_2D_MENU_IMAGE_PREV", L"Previous Frame"},
    {"VIEWTYPE_2D_MENU_IMAGE_SCOUT", L"Show Scout Lines"},
    {"VIEWTYPE_2D_MENU_IMAGE_OVERLAYS", L"Show DICOM Overlays"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE", L"Propagate"},
    {"VIEWTYPE_2D_MENU_IMAGE_CALIBRATE", L"Calibrate..."},
    {"VIEWTYPE_2D_MENU_IMAGE_IMGINFO", L"Image Information"},
    {"VIEWTYPE_2D_MENU_IMAGE_WL_DEFAULT", L"Original"},
    {"VIEWTYPE_2D_MENU_IMAGE_CL_DEFAULT", L"None"},
    {"VIEWTYPE_2D_MENU_IMAGE_OT_DEFAULT", L"Linear"},
    {"VIEWTYPE_2D_MENU_IMAGE_CF_DEFAULT", L"None"},
    {"VIEWTYPE_2D_MENU_IMAGE_PRESET", L"Presets"},
    {"VIEWTYPE_2D_MENU_IMAGE_PERSONAL", L"Personal"},
    {"VIEWTYPE_2D_MENU_IMAGE_LOCAL", L"Local"},
    {"VIEWTYPE_2D_MENU_IMAGE_MEMORIZE", L"Memorize"},
    {"VIEWTYPE_2D_MENU_IMAGE_WL_MANUALLY", L"Set Manually"},
    {"VIEWTYPE_2D_MENU_IMAGE_WL_EDITOR", L"Editor..."},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_POS_ROT", L"Position and Rotation"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_ALL_PROP", L"All Properties"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_OFF", L"Off"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_CURVIEW", L"Current View"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_SYNC", L"Synchronized Views"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_ALL", L"All Views"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_PATIENT", L"Limit to the Same Patient"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_STUDY", L"Limit to the Same Study"},
    {"VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_SERIES", L"Limit to the Same Series"},
};

// Each test gets its own application with these texts and the EDIT text, so no menu state is
// shared between tests.
std::shared_ptr<menu_application> make_image_app()
{
    auto app = make_app();
    auto texts = image_texts;
    texts.insert({"VIEWTYPE_2D_MENU_EDIT", L"Edit"});
    app->table = localisation_table(texts);
    return app;
}

// A propagation setting that lists, for every property set, the containers
// it was given (each twice, as several renderers of one container would).
class listing_propagate final : public graphics::container_propagate_item
{
public:
    explicit listing_propagate(std::shared_ptr<application> app) : container_propagate_item(std::move(app), L"T") {}
    // The properties know their owner only once it is shared.
    static std::shared_ptr<listing_propagate> create(std::shared_ptr<application> app)
    {
        // The properties are added only after make_shared, as the comment above requires; each
        // starts with flags 17.
        auto made = std::make_shared<listing_propagate>(std::move(app));
        const wchar_t* const keys[][2] = {{L"POS", L"Position"}, {L"ROT", L"Rotation"}, {L"FOV", L"FOV"},
                                          {L"WL", L"Window Level"}};
        for (const auto& k : keys)
            made->add_property(k[0], k[1], 17);
        return made;
    }
    // Records the keys of each call and lists the container twice, so a test can check that
    // duplicates in the changed list lead to one redraw per container.
    void propagate_from_renderer(const container_ptr& container, const renderer_ptr&, const std::wstring& keys, int,
                                 container_list* changed) override
    {
        propagated.push_back(keys);
        if (changed) {
            changed->push_back(container);
            changed->push_back(container);
        }
    }
    std::vector<std::wstring> propagated;
};

// Every action the menu runs by name, enabled.
std::shared_ptr<fake_support_set> all_actions()
{
    // Seventeen actions, one per command item that runs an action, named as the item's id after
    // "IMAGE|".
    auto set = std::make_shared<fake_support_set>();
    const wchar_t* const names[] = {L"CLIPBOARD",      L"RESET",  L"SCALE_FIT", L"SCALE_ORIGINAL", L"FLIP_U",
                                    L"FLIP_V",         L"ROTATE", L"ROTATE_INV", L"KEY_IMAGE",     L"MF_PLAY",
                                    L"MF_PAUSE",       L"MF_NEXT", L"MF_PREV",  L"SCOUT",          L"INFORMATION",
                                    L"NEAREST_FILTER", L"LINEAR_FILTER"};
    for (const auto* n : names)
        set->actions.push_back(std::make_shared<fake_action>(n));
    return set;
}

// Linear search by id; nullptr when the set has no such action.
std::shared_ptr<fake_action> action_named(const std::shared_ptr<fake_support_set>& set, const std::wstring& name)
{
    for (const auto& a : set->actions)
        if (a->id == name)
            return a;
    return nullptr;
}

// A null menu gives an empty list.
std::vector<std::wstring> top_ids(const std::shared_ptr<menu>& m)
{
    std::vector<std::wstring> ids;
    for (int i = 0; m && i < m->get_item_count(); ++i)
        ids.push_back(m->get_item(i)->get_id());
    return ids;
}

TEST(view_image_menu, built_between_edit_and_synchro_with_its_33_entries)
{
    auto app = make_image_app();
    const auto root = built_root(app);
    // The IMAGE menu is placed between the EDIT and SYNCHRO menus of the built root.
    EXPECT_EQ(top_ids(root), (std::vector<std::wstring>{L"EDIT", L"IMAGE", L"SYNCHRO"}));
    EXPECT_EQ(root->get_item(1)->get_text(), L"Image");
    const auto m = sub_menu_of(root, L"IMAGE");
    EXPECT_EQ(m->get_text(), L"Image");
    EXPECT_EQ(top_ids(m),
              (std::vector<std::wstring>{
                  L"IMAGE|CLIPBOARD", L"IMAGE|SEPARATOR0", L"IMAGE|IMAGETILING", L"IMAGE|SEPARATOR0",
                  L"IMAGE|WINDOW_LEVELS", L"IMAGE|COLOR_LUT", L"IMAGE|OPACITY_TABLES", L"IMAGE|CONVOLUTION_FILTERS",
                  L"IMAGE|FILTER", L"IMAGE|SEPARATOR1", L"IMAGE|RESET", L"IMAGE|SCALE", L"IMAGE|SEPARATOR2",
                  L"IMAGE|FLIP_U", L"IMAGE|FLIP_V", L"IMAGE|ROTATE", L"IMAGE|ROTATE_INV", L"IMAGE|SEPARATOR3",
                  L"IMAGE|KEY_IMAGE", L"IMAGE|SEPARATOR4", L"IMAGE|MF_PLAY", L"IMAGE|MF_PAUSE", L"IMAGE|MF_NEXT",
                  L"IMAGE|MF_PREV", L"IMAGE|SEPARATOR5", L"IMAGE|SCOUT", L"IMAGE|OVERLAYS", L"IMAGE|SEPARATOR6",
                  L"IMAGE|PROPAGATE", L"IMAGE|SEPARATOR7", L"IMAGE|CALIBRATE", L"IMAGE|SEPARATOR8",
                  L"IMAGE|INFORMATION"}));
    // A tiling id is rows then columns, for example "23" for 2 X 3. Each dump line is the id, the
    // quoted text, then the enabled and the checked digit.
    EXPECT_EQ(dump(sub_menu_of(m, L"IMAGE|IMAGETILING")),
              L"IMAGE|IMAGETILING|11 '1 X 1' 00\nIMAGE|IMAGETILING|12 '1 X 2' 00\n"
              L"IMAGE|IMAGETILING|13 '1 X 3' 00\nIMAGE|IMAGETILING|14 '1 X 4' 00\n"
              L"IMAGE|IMAGETILING|SEPARATOR1 '' 00\n"
              L"IMAGE|IMAGETILING|21 '2 X 1' 00\nIMAGE|IMAGETILING|22 '2 X 2' 00\n"
              L"IMAGE|IMAGETILING|23 '2 X 3' 00\nIMAGE|IMAGETILING|24 '2 X 4' 00\n"
              L"IMAGE|IMAGETILING|SEPARATOR2 '' 00\n"
              L"IMAGE|IMAGETILING|31 '3 X 1' 00\nIMAGE|IMAGETILING|32 '3 X 2' 00\n"
              L"IMAGE|IMAGETILING|33 '3 X 3' 00\nIMAGE|IMAGETILING|34 '3 X 4' 00\n"
              L"IMAGE|IMAGETILING|SEPARATOR3 '' 00\n"
              L"IMAGE|IMAGETILING|41 '4 X 1' 00\nIMAGE|IMAGETILING|42 '4 X 2' 00\n"
              L"IMAGE|IMAGETILING|43 '4 X 3' 00\nIMAGE|IMAGETILING|44 '4 X 4' 00\n");
    // Before any propagation setting is given, the sub-menu holds only the dummy item and the ALL
    // entry with its modes.
    EXPECT_EQ(dump(sub_menu_of(m, L"IMAGE|PROPAGATE")),
              L"IMAGE|PROPAGATE_DUMMY 'BUGMENU' 00\n"
              L"IMAGE|PROPAGATE|ALL 'All Properties' 00\n"
              L"IMAGE|PROPAGATE|ALL|OFF 'Off' 00\n"
              L"IMAGE|PROPAGATE|ALL|CURRENT 'Current View' 00\n"
              L"IMAGE|PROPAGATE|ALL|SYNC 'Synchronized Views' 00\n"
              L"IMAGE|PROPAGATE|ALL|ALL 'All Views' 00\n"
              L"IMAGE|PROPAGATE|ALL|SEPARATOR1 '' 00\n"
              L"IMAGE|PROPAGATE|ALL|PATIENT 'Limit to the Same Patient' 00\n"
              L"IMAGE|PROPAGATE|ALL|STUDY 'Limit to the Same Study' 00\n"
              L"IMAGE|PROPAGATE|ALL|SERIES 'Limit to the Same Series' 00\n");
    // The filter items keep flat ids, IMAGE|NEAREST_FILTER, although they sit in the FILTER
    // sub-menu.
    EXPECT_EQ(dump(sub_menu_of(m, L"IMAGE|FILTER")),
              L"IMAGE|NEAREST_FILTER 'Nearest' 00\nIMAGE|LINEAR_FILTER 'Linear' 00\n");
    // Items run through the view's shared handlers, which pick their work from the item id.
    EXPECT_EQ(root->find_item(L"IMAGE|FLIP_U")->get_update_callback(), &update_view_menu_item);
    EXPECT_EQ(root->find_item(L"IMAGE|PROPAGATE|ALL|OFF")->get_execute_callback(), &execute_view_menu_item);
}

TEST(view_image_menu, command_items_by_container_and_actions)
{
    struct command_case
    {
        const char* what;
        bool container;
        bool actions;
        int filter_mode, overlays, scout_mode, calibrates;
        bool refuse_flip;
        // enabled and checked of: CLIPBOARD, FLIP_U, NEAREST, LINEAR, SCOUT, OVERLAYS, CALIBRATE, SCALE, INFORMATION
        const wchar_t* expected;
    };
    // For example, "container without actions" disables every action item, yet LINEAR and SCOUT
    // still show checked from filter_mode 1 and scout_mode 1. Scale stays enabled in every case,
    // even without a container.
    const command_case cases[] = {
        {"no container: all disabled but Scale", false, false, 0, 0, 0, 0, false, L"00 00 00 00 00 00 00 10 00"},
        {"container without actions", true, false, 1, 1, 1, 1, false, L"00 00 00 01 01 11 10 10 00"},
        {"actions, nearest, scout off", true, true, 0, 0, 0, 0, false, L"10 10 11 10 10 10 00 10 10"},
        {"actions, linear, scout on, overlays", true, true, 1, 1, 2, 1, false, L"10 10 10 11 11 11 10 10 10"},
        {"an action that refuses", true, true, 0, 0, 0, 0, true, L"10 00 11 10 10 10 00 10 10"},
    };
    const wchar_t* const ids[] = {L"IMAGE|CLIPBOARD", L"IMAGE|FLIP_U",    L"IMAGE|NEAREST_FILTER",
                                  L"IMAGE|LINEAR_FILTER", L"IMAGE|SCOUT", L"IMAGE|OVERLAYS",
                                  L"IMAGE|CALIBRATE", L"IMAGE|SCALE",     L"IMAGE|INFORMATION"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_image_app();
        const auto root = built_root(app);
        // Every item starts enabled and checked so that a stale state shows.
        for (const auto* id : ids) {
            root->find_item(id)->set_enabled(1);
            root->find_item(id)->set_check(1);
        }
        std::shared_ptr<menu_container> container;
        if (c.container) {
            container = std::make_shared<menu_container>(app);
            container->support = c.actions ? all_actions() : std::make_shared<fake_support_set>();
            container->filter_mode = c.filter_mode;
            container->overlays = c.overlays;
            container->calibrates = c.calibrates;
            container->scout = graphics::create_container_scout_item(app, L"VIEWTYPE_2D");
            container->scout->set_mode(c.scout_mode);
            // Only FLIP_U is turned off, so the case shows that an item follows its own action's
            // enabled state.
            if (c.refuse_flip)
                action_named(container->support, L"FLIP_U")->enabled = 0;
        }
        update_all(*app, sub_menu_of(root, L"IMAGE"), container);
        std::wstring got;
        for (const auto* id : ids) {
            const auto item = root->find_item(id);
            // Pairs are joined by single spaces to match the expected strings.
            if (!got.empty())
                got += L' ';
            got += item->get_enabled() ? L'1' : L'0';
            got += item->get_check() ? L'1' : L'0';
        }
        EXPECT_EQ(got, c.expected);
    }
}

// Image > Key Image is checked when the command would take the mark away:
// the first selected image (whose mark the command turns over) is a key
// image.
TEST(view_image_menu, key_image_is_checked_for_a_selected_key_image)
{
    struct key_case
    {
        const char* what;
        std::vector<int> marks; // of the selected images, in order
        int checked;
    };
    const key_case cases[] = {
        {"nothing selected", {}, 0},
        {"one image, not a key image", {0}, 0},
        {"one key image", {1}, 1},
        {"the first a key image, the second not", {1, 0}, 1},
        {"the first not, the second a key image", {0, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_image_app();
        const auto root = built_root(app);
        root->find_item(L"IMAGE|KEY_IMAGE")->set_check(1); // a stale state shows
        auto container = std::make_shared<menu_container>(app);
        container->support = all_actions();
        // Each mark becomes one selected renderer, in order, so the first mark decides the check.
        for (const int mark : c.marks) {
            auto r = std::make_shared<graphics::renderer>(app);
            r->set_key_mark(mark);
            container->selected.push_back(r);
        }
        update_all(*app, sub_menu_of(root, L"IMAGE"), container);
        EXPECT_EQ(root->find_item(L"IMAGE|KEY_IMAGE")->get_check(), c.checked);
        // The item stays enabled whether checked or not.
        EXPECT_EQ(root->find_item(L"IMAGE|KEY_IMAGE")->get_enabled(), 1);
    }
}

TEST(view_image_menu, command_shortcuts_from_image_actions)
{
    auto app = make_image_app();
    // Arguments are category, action, key and modifiers; only the IMGACTION category is read by
    // the IMAGE menu.
    bind_shortcut(app, L"IMGACTION", L"FLIP_U", 72, 2);
    bind_shortcut(app, L"IMGACTION", L"RESET_WL", 82, 1);
    bind_shortcut(app, L"ANNOTACTION", L"FLIP_V", 73, 0); // another category: not shown
    const auto root = built_root(app);
    auto container = std::make_shared<menu_container>(app);
    container->support = all_actions();
    update_all(*app, sub_menu_of(root, L"IMAGE"), container);
    std::uint8_t modifiers = 0;
    EXPECT_EQ(root->find_item(L"IMAGE|FLIP_U")->get_shortcut(&modifiers), 72);
    EXPECT_EQ(modifiers, 2);
    EXPECT_EQ(root->find_item(L"IMAGE|FLIP_V")->get_shortcut(nullptr), -1);
    // RESET_WL has its shortcut on the item inside the WINDOW_LEVELS sub-menu, which exists only
    // after update_all fills it.
    EXPECT_EQ(root->find_item(L"IMAGE|WINDOW_LEVELS|RESET_WL")->get_shortcut(&modifiers), 82);
    EXPECT_EQ(modifiers, 1);
}

TEST(view_image_menu, tiling_checks_the_matrix_and_sets_it_without_notify)
{
    struct tiling_case
    {
        const char* what;
        bool container;
        int rows, columns;
        const wchar_t* checked; // "" none
    };
    // 5 x 5 has no item, so nothing is checked. Without a container every item is disabled.
    const tiling_case cases[] = {
        {"2 x 3", true, 2, 3, L"IMAGE|IMAGETILING|23"},
        {"1 x 1", true, 1, 1, L"IMAGE|IMAGETILING|11"},
        {"5 x 5 is offered by no item", true, 5, 5, L""},
        {"no container", false, 1, 1, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_image_app();
        const auto root = built_root(app);
        std::shared_ptr<menu_container> container;
        if (c.container) {
            container = std::make_shared<menu_container>(app);
            container->rows = c.rows;
            container->columns = c.columns;
        }
        const auto tiling = sub_menu_of(root, L"IMAGE|IMAGETILING");
        update_all(*app, tiling, container);
        std::wstring checked;
        for (int i = 0; i < tiling->get_item_count(); ++i) {
            const auto item = tiling->get_item(i);
            if (item->is_separator())
                continue;
            EXPECT_EQ(item->get_enabled(), c.container ? 1 : 0);
            if (item->get_check())
                checked += item->get_id();
        }
        EXPECT_EQ(checked, c.checked);
    }
    auto app = make_image_app();
    const auto root = built_root(app);
    auto container = std::make_shared<menu_container>(app);
    // A separator and a null container record nothing, so exactly the two matrices set reach the
    // container, both without notify.
    execute_image_menu_entry(*app, root->find_item(L"IMAGE|IMAGETILING|44"), container, nullptr);
    execute_image_menu_entry(*app, root->find_item(L"IMAGE|IMAGETILING|12"), container, nullptr);
    execute_image_menu_entry(*app, root->find_item(L"IMAGE|IMAGETILING|SEPARATOR1"), container, nullptr);
    execute_image_menu_entry(*app, root->find_item(L"IMAGE|IMAGETILING|23"), nullptr, nullptr);
    EXPECT_EQ(container->calls, (std::vector<std::wstring>{L"matrix 4x4 notify 0", L"matrix 1x2 notify 0"}));
}

// The preset sets of the IMAGE menu tests: a site set with "S1" (active)
// and "S2" (inactive), a user set with "U1", and "BOTH" in each, for `kind`.
void give_sets(const std::shared_ptr<menu_application>& app, const std::wstring& kind, bool site, bool user_default)
{
    app->user_set = db::preference_set_base<wchar_t>::create();
    // A name with "&": drawn as written (doubled in the menu text).
    app->user_set->groups[kind] = {make_preset(kind, L"U1", L"Mine & yours"),
                                   make_preset(kind, L"BOTH", L"Both (user)")};
    // With user_default, the user set is also the default set.
    if (user_default)
        app->default_set = app->user_set;
    if (site) {
        app->site_set = db::preference_set_base<wchar_t>::create();
        // S2 is made inactive and is absent from every expected dump below.
        app->site_set->groups[kind] = {make_preset(kind, L"S1", L"Lung"), make_preset(kind, L"S2", L"Off", 0),
                                       make_preset(kind, L"BOTH", L"Both (site)")};
    }
}

TEST(view_image_menu, preset_sub_menus_refilled_per_set_combination)
{
    struct preset_case
    {
        const char* what;
        const wchar_t* kind;
        const wchar_t* sub_menu;
        bool site, user_default;
        const wchar_t* supported;
        const wchar_t* common_id; // "" none
        int mixed;
        const wchar_t* expected;
    };
    // With the site set present, headings appear and preset texts are indented by four spaces.
    // With the default set alone there are neither. A shared preset is checked ("11"); mixed 1
    // leaves even the reset item unchecked. An unsupported kind disables the reset and preset
    // items but keeps the editor enabled. Memorize items appear in the WL cases only.
    const preset_case cases[] = {
        {"window levels, both sets, common site preset", L"WL", L"IMAGE|WINDOW_LEVELS", true, false, L"WL", L"S1", 0,
         L"IMAGE|WINDOW_LEVELS|RESET_WL 'Original' 10\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR1 '' 00\n"
         L"IMAGE|WINDOW_LEVELS|FROM_CONNECTION 'Presets - Local' 00\n"
         L"IMAGE|WINDOW_LEVELS|CPRESET|S1 '    Lung' 11\n"
         L"IMAGE|WINDOW_LEVELS|CPRESET|BOTH '    Both (site)' 10\n"
         L"IMAGE|WINDOW_LEVELS|FROM_USER 'Presets - Personal' 00\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|U1 '    Mine && yours' 10\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|BOTH '    Both (user)' 10\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR2 '' 00\n"
         L"IMAGE|WINDOW_LEVELS|CEDITOR 'Memorize - Local' 10\n"
         L"IMAGE|WINDOW_LEVELS|UEDITOR 'Memorize - Personal' 10\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR3 '' 00\n"
         L"IMAGE|WINDOW_LEVELS|MANUALLY 'Set Manually' 10\n"
         L"IMAGE|WINDOW_LEVELS|EDITOR 'Editor...' 10\n"},
        {"window levels, default set alone, nothing shared: Original unchecked", L"WL", L"IMAGE|WINDOW_LEVELS", false,
         true, L"WL", L"", 0,
         L"IMAGE|WINDOW_LEVELS|RESET_WL 'Original' 10\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR1 '' 00\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|U1 'Mine && yours' 10\n"
         L"IMAGE|WINDOW_LEVELS|UPRESET|BOTH 'Both (user)' 10\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR2 '' 00\n"
         L"IMAGE|WINDOW_LEVELS|UEDITOR 'Memorize - Personal' 10\n"
         L"IMAGE|WINDOW_LEVELS|SEPARATOR3 '' 00\n"
         L"IMAGE|WINDOW_LEVELS|MANUALLY 'Set Manually' 10\n"
         L"IMAGE|WINDOW_LEVELS|EDITOR 'Editor...' 10\n"},
        {"colour LUTs differ: nothing checked, None neither", L"CL", L"IMAGE|COLOR_LUT", true, true, L"CL", L"", 1,
         L"IMAGE|COLOR_LUT|RESET_CL 'None' 10\n"
         L"IMAGE|COLOR_LUT|SEPARATOR1 '' 00\n"
         L"IMAGE|COLOR_LUT|FROM_CONNECTION 'Presets - Local' 00\n"
         L"IMAGE|COLOR_LUT|CPRESET|S1 '    Lung' 10\n"
         L"IMAGE|COLOR_LUT|CPRESET|BOTH '    Both (site)' 10\n"
         L"IMAGE|COLOR_LUT|FROM_USER 'Presets - Personal' 00\n"
         L"IMAGE|COLOR_LUT|UPRESET|U1 '    Mine && yours' 10\n"
         L"IMAGE|COLOR_LUT|UPRESET|BOTH '    Both (user)' 10\n"
         L"IMAGE|COLOR_LUT|SEPARATOR2 '' 00\n"
         L"IMAGE|COLOR_LUT|EDITOR 'Editor...' 10\n"},
        {"opacity tables, none carried: Linear checked", L"OT", L"IMAGE|OPACITY_TABLES", false, true, L"OT", L"", 0,
         L"IMAGE|OPACITY_TABLES|RESET_OT 'Linear' 11\n"
         L"IMAGE|OPACITY_TABLES|SEPARATOR1 '' 00\n"
         L"IMAGE|OPACITY_TABLES|UPRESET|U1 'Mine && yours' 10\n"
         L"IMAGE|OPACITY_TABLES|UPRESET|BOTH 'Both (user)' 10\n"
         L"IMAGE|OPACITY_TABLES|SEPARATOR2 '' 00\n"
         L"IMAGE|OPACITY_TABLES|EDITOR 'Editor...' 10\n"},
        {"convolution filters not supported; the user's BOTH shared", L"CF", L"IMAGE|CONVOLUTION_FILTERS", true,
         false, L"WL", L"", 0,
         L"IMAGE|CONVOLUTION_FILTERS|RESET_CF 'None' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|SEPARATOR1 '' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|FROM_CONNECTION 'Presets - Local' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|CPRESET|S1 '    Lung' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|CPRESET|BOTH '    Both (site)' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|FROM_USER 'Presets - Personal' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|UPRESET|U1 '    Mine && yours' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|UPRESET|BOTH '    Both (user)' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|SEPARATOR2 '' 00\n"
         L"IMAGE|CONVOLUTION_FILTERS|EDITOR 'Editor...' 10\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_image_app();
        give_sets(app, c.kind, c.site, c.user_default);
        const auto root = built_root(app);
        auto container = std::make_shared<menu_container>(app);
        container->supported = c.supported;
        container->mixed = c.mixed;
        container->image_box = std::make_shared<graphics::renderer>(app);
        container->has_image_box = 1;
        // The common preset is searched in the site set and then the user set, and the first match
        // wins, so "S1" is taken from the site set.
        if (*c.common_id) {
            for (const auto& set : {app->site_set, app->user_set})
                for (const auto& p : set ? set->groups[c.kind] : std::vector<preset_item_ptr>{})
                    if (p->id() == c.common_id && !container->common)
                        container->common = p;
        }
        const auto opener = root->find_item(c.sub_menu);
        const auto m = sub_menu_of(root, L"IMAGE");
        update_all(*app, m, container);
        update_all(*app, m, container); // refilled, not appended
        EXPECT_EQ(dump(opener->get_sub_menu()), c.expected);
        const auto first = opener->get_sub_menu()->get_item(0);
        EXPECT_EQ(first->get_update_callback(), &update_view_menu_item);
        // Refilled items share the opener's user object, so their handlers find the same owner.
        EXPECT_EQ(first->get_user_object(), opener->get_user_object());
    }
}

TEST(view_image_menu, preset_items_without_container_only_the_editor)
{
    auto app = make_image_app();
    give_sets(app, L"WL", true, false);
    const auto root = built_root(app);
    const auto m = sub_menu_of(root, L"IMAGE");
    // Without a container, only the editor item is enabled and nothing is checked.
    update_all(*app, m, nullptr);
    const auto sub = sub_menu_of(root, L"IMAGE|WINDOW_LEVELS");
    for (int i = 0; i < sub->get_item_count(); ++i) {
        const auto item = sub->get_item(i);
        SCOPED_TRACE(::testing::Message() << item->get_id().size());
        EXPECT_EQ(item->get_enabled(), item->get_id() == L"IMAGE|WINDOW_LEVELS|EDITOR" ? 1 : 0);
        EXPECT_EQ(item->get_check(), 0);
    }
    // A preset deleted since the menu was filled is disabled and does nothing.
    auto container = std::make_shared<menu_container>(app);
    container->supported = L"WL";
    update_all(*app, m, container);
    const auto stale = root->find_item(L"IMAGE|WINDOW_LEVELS|CPRESET|S1");
    // S1 is removed from the site set after the menu was filled, so the item's id no longer names
    // a preset.
    app->site_set->groups[L"WL"].erase(app->site_set->groups[L"WL"].begin());
    update_image_menu_entry(*app, stale, container, nullptr);
    EXPECT_EQ(stale->get_enabled(), 0);
    execute_image_menu_entry(*app, stale, container, nullptr);
    EXPECT_TRUE(container->calls.empty());
}

TEST(view_image_menu, preset_commands)
{
    auto app = make_image_app();
    give_sets(app, L"WL", true, false);
    app->site_set->groups[L"CL"] = {make_preset(L"CL", L"BOTH", L"Hot (site)")};
    app->user_set->groups[L"CL"] = {make_preset(L"CL", L"BOTH", L"Hot (user)")};
    auto window = std::make_shared<recording_preference_wnd>(app);
    app->preference_window = window;
    const auto root = built_root(app);
    update_all(*app, sub_menu_of(root, L"IMAGE"), nullptr);
    auto container = std::make_shared<menu_container>(app);
    // The container's current window, centre 40 and width 80, is what Memorize sends below.
    container->same_window = 1;
    container->center = 40;
    container->width = 80;
    const auto run = [&](const wchar_t* id, const std::shared_ptr<menu_container>& c) {
        const auto item = root->find_item(id);
        ASSERT_TRUE(item) << std::string(id, id + std::wcslen(id));
        execute_image_menu_entry(*app, item, c, nullptr);
    };
    run(L"IMAGE|WINDOW_LEVELS|CPRESET|BOTH", container);
    run(L"IMAGE|WINDOW_LEVELS|UPRESET|BOTH", container);
    run(L"IMAGE|COLOR_LUT|CPRESET|BOTH", container);
    run(L"IMAGE|COLOR_LUT|UPRESET|BOTH", container);
    run(L"IMAGE|OPACITY_TABLES|RESET_OT", container);
    run(L"IMAGE|WINDOW_LEVELS|RESET_WL", container);
    run(L"IMAGE|WINDOW_LEVELS|MANUALLY", container);
    run(L"IMAGE|WINDOW_LEVELS|FROM_CONNECTION", container); // a heading does nothing
    run(L"IMAGE|WINDOW_LEVELS|RESET_WL", nullptr);           // nothing without a container
    // Each preset is applied by kind and name from the set its item came from. The reset items
    // apply "none" for their kind, and the heading and the call without a container add nothing.
    EXPECT_EQ(container->calls,
              (std::vector<std::wstring>{L"apply WL Both (site) 111", L"apply WL Both (user) 111",
                                         L"apply CL Hot (site) 111", L"apply CL Hot (user) 111",
                                         L"apply OT none 111", L"apply WL none 111", L"manual window level"}));
    // Memorize: the site's sends 4 (the site set), the user's 0.
    run(L"IMAGE|WINDOW_LEVELS|CEDITOR", container);
    run(L"IMAGE|WINDOW_LEVELS|UEDITOR", container);
    run(L"IMAGE|WINDOW_LEVELS|UEDITOR", nullptr);
    // The editors work without a container.
    run(L"IMAGE|CONVOLUTION_FILTERS|EDITOR", nullptr);
    // Three requests: the site Memorize, the user Memorize with a container, and the filter
    // editor. The user Memorize without a container sends none.
    ASSERT_EQ(window->requests.size(), 3u);
    EXPECT_EQ(window->requests[0].second, 4);
    EXPECT_EQ(window->requests[0].first, 1);
    EXPECT_EQ(window->requests[0].third, 1);
    // The memorized window level carries the container's width of 80.
    EXPECT_EQ(std::static_pointer_cast<db::window_level_base<wchar_t>>(window->requests[0].first_reference)
                  ->get_width(),
              80.0);
    EXPECT_EQ(window->requests[1].second, 0);
    EXPECT_EQ(window->requests[2].page_name, L"CONVOLUTION FILTERS");
    // The filter editor opens its page without naming a preset set.
    EXPECT_EQ(window->requests[2].first, -1);
}

TEST(view_image_menu, propagation_sub_menus_added_once)
{
    auto app = make_image_app();
    const auto root = built_root(app);
    const auto m = sub_menu_of(root, L"IMAGE");
    // Without a setting the sub-menu keeps its two items: the dummy and ALL.
    update_all(*app, m, nullptr, nullptr); // no setting yet: nothing added
    EXPECT_EQ(sub_menu_of(root, L"IMAGE|PROPAGATE")->get_item_count(), 2);
    auto setting = listing_propagate::create(app);
    // Updated twice with the setting, the property entries are still added only once.
    update_all(*app, m, nullptr, setting);
    update_all(*app, m, nullptr, setting);
    const auto propagate = sub_menu_of(root, L"IMAGE|PROPAGATE");
    // ROT gets no entry of its own: it is handled through POS, whose text reads "Position and
    // Rotation".
    EXPECT_EQ(top_ids(propagate),
              (std::vector<std::wstring>{L"IMAGE|PROPAGATE_DUMMY", L"IMAGE|PROPAGATE|ALL", L"IMAGE|PROPAGATE|POS",
                                         L"IMAGE|PROPAGATE|FOV", L"IMAGE|PROPAGATE|WL"}));
    EXPECT_EQ(propagate->get_item(2)->get_text(), L"Position and Rotation");
    EXPECT_EQ(propagate->get_item(3)->get_text(), L"FOV");
    EXPECT_EQ(propagate->get_item(4)->get_text(), L"Window Level");
    // Flags 17 as made check CURRENT and STUDY.
    EXPECT_EQ(dump(sub_menu_of(propagate, L"IMAGE|PROPAGATE|WL")),
              L"IMAGE|PROPAGATE|WL|OFF 'Off' 10\n"
              L"IMAGE|PROPAGATE|WL|CURRENT 'Current View' 11\n"
              L"IMAGE|PROPAGATE|WL|SYNC 'Synchronized Views' 10\n"
              L"IMAGE|PROPAGATE|WL|ALL 'All Views' 10\n"
              L"IMAGE|PROPAGATE|WL|SEPARATOR1 '' 00\n"
              L"IMAGE|PROPAGATE|WL|PATIENT 'Limit to the Same Patient' 10\n"
              L"IMAGE|PROPAGATE|WL|STUDY 'Limit to the Same Study' 11\n"
              L"IMAGE|PROPAGATE|WL|SERIES 'Limit to the Same Series' 10\n");
    const auto pos_item = root->find_item(L"IMAGE|PROPAGATE|POS|ALL");
    EXPECT_EQ(pos_item->get_update_callback(), &update_view_menu_item);
    EXPECT_EQ(pos_item->get_user_object(), root->find_item(L"IMAGE|PROPAGATE")->get_user_object());
}

TEST(view_image_menu, propagation_modes)
{
    struct mode_step
    {
        const wchar_t* id;
        // flags of POS, ROT, FOV, WL after the step
        int pos, rot, fov, wl;
    };
    struct mode_case
    {
        const char* what;
        int start[4];
        std::vector<mode_step> steps;
    };
    // From these steps, OFF, CURRENT, ALL and SYNC set 0, 1, 2 and 4 in the flags, and PATIENT,
    // STUDY and SERIES set 8, 16 and 32. A limit replaces another limit, and choosing the limit
    // already set clears it. POS steps also write ROT's mode but keep ROT's own limit: ROT 9
    // becomes 12 when POS goes to SYNC, 20.
    const mode_case cases[] = {
        {"POS sets ROT as well", {17, 17, 17, 17},
         {{L"IMAGE|PROPAGATE|POS|ALL", 18, 18, 17, 17}, {L"IMAGE|PROPAGATE|POS|OFF", 16, 16, 17, 17}}},
        {"ROT alone differs, then POS takes it along", {17, 9, 17, 17},
         {{L"IMAGE|PROPAGATE|POS|SYNC", 20, 12, 17, 17}}},
        {"STUDY twice: set, then removed", {9, 9, 9, 9},
         {{L"IMAGE|PROPAGATE|FOV|STUDY", 9, 9, 17, 9}, {L"IMAGE|PROPAGATE|FOV|STUDY", 9, 9, 1, 9}}},
        {"limits are exclusive", {1, 1, 1, 1},
         {{L"IMAGE|PROPAGATE|WL|SERIES", 1, 1, 1, 33}, {L"IMAGE|PROPAGATE|WL|PATIENT", 1, 1, 1, 9}}},
        {"ALL sets every entry", {17, 9, 2, 4},
         {{L"IMAGE|PROPAGATE|ALL|CURRENT", 17, 9, 1, 1}, {L"IMAGE|PROPAGATE|ALL|SERIES", 33, 33, 33, 33}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_image_app();
        const auto root = built_root(app);
        auto setting = listing_propagate::create(app);
        const wchar_t* const keys[] = {L"POS", L"ROT", L"FOV", L"WL"};
        // The start flags are set directly on the properties, bypassing the menu.
        for (int i = 0; i < 4; ++i)
            setting->find_property(keys[i])->flags = c.start[i];
        const auto m = sub_menu_of(root, L"IMAGE");
        for (const auto& step : c.steps) {
            update_all(*app, m, nullptr, setting); // the check marks the toggles read
            execute_image_menu_entry(*app, root->find_item(step.id), nullptr, setting);
            const int expected[] = {step.pos, step.rot, step.fov, step.wl};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(setting->find_property(keys[i])->flags, expected[i]) << keys[i];
        }
    }
}

TEST(view_image_menu, all_entries_checked_only_when_all_share_the_flags)
{
    auto app = make_image_app();
    const auto root = built_root(app);
    auto setting = listing_propagate::create(app);
    const auto m = sub_menu_of(root, L"IMAGE");
    update_all(*app, m, nullptr, setting);
    // With all four properties at 17, the ALL entry checks CURRENT and STUDY.
    EXPECT_EQ(root->find_item(L"IMAGE|PROPAGATE|ALL|CURRENT")->get_check(), 1);
    EXPECT_EQ(root->find_item(L"IMAGE|PROPAGATE|ALL|STUDY")->get_check(), 1);
    // Once FOV differs, no mode of the ALL entry is checked, yet all stay enabled.
    setting->find_property(L"FOV")->flags = 2;
    update_all(*app, m, nullptr, setting);
    for (const auto* mode : {L"OFF", L"CURRENT", L"SYNC", L"ALL", L"PATIENT", L"STUDY", L"SERIES"}) {
        const auto item = root->find_item(std::wstring(L"IMAGE|PROPAGATE|ALL|") + mode);
        EXPECT_EQ(item->get_check(), 0);
        EXPECT_EQ(item->get_enabled(), 1);
    }
    // Without a setting the modes are disabled and do nothing.
    update_all(*app, m, nullptr, nullptr);
    EXPECT_EQ(root->find_item(L"IMAGE|PROPAGATE|ALL|CURRENT")->get_enabled(), 0);
    // This call must change nothing and not fail without a setting.
    execute_image_menu_entry(*app, root->find_item(L"IMAGE|PROPAGATE|ALL|OFF"), nullptr, nullptr);
}

TEST(view_image_menu, listed_containers_shown_again_once)
{
    auto app = make_image_app();
    const auto root = built_root(app);
    auto setting = listing_propagate::create(app);
    auto a = std::make_shared<menu_container>(app);
    auto b = std::make_shared<menu_container>(app);
    // Both containers are registered so that propagation runs from each of them.
    setting->register_container(a, 1);
    setting->register_container(b, 1);
    update_all(*app, sub_menu_of(root, L"IMAGE"), nullptr, setting);
    execute_image_menu_entry(*app, root->find_item(L"IMAGE|PROPAGATE|POS|ALL"), nullptr, setting);
    // POS and ROT each propagate from both containers; each is shown again once.
    EXPECT_EQ(setting->propagated, (std::vector<std::wstring>{L"POS", L"POS", L"ROT", L"ROT"}));
    // Although listing_propagate lists each container twice per property, each container is shown
    // again exactly once.
    EXPECT_EQ(a->shown, (std::vector<std::pair<int, int>>{{3, 1}}));
    EXPECT_EQ(b->shown, (std::vector<std::pair<int, int>>{{3, 1}}));
    // Off only stores the flags: nothing is listed.
    execute_image_menu_entry(*app, root->find_item(L"IMAGE|PROPAGATE|POS|OFF"), nullptr, setting);
    EXPECT_EQ(a->shown.size(), 1u);
}

TEST(view_image_menu, commands_run_actions_and_container_operations)
{
    auto app = make_image_app();
    const auto root = built_root(app);
    auto container = std::make_shared<menu_container>(app);
    container->support = all_actions();
    container->calibrates = 1;
    const auto run = [&](const wchar_t* id, const std::shared_ptr<menu_container>& c) {
        execute_image_menu_entry(*app, root->find_item(id), c, nullptr);
    };
    const wchar_t* const action_ids[] = {L"IMAGE|CLIPBOARD",      L"IMAGE|RESET",    L"IMAGE|SCALE_FIT",
                                         L"IMAGE|SCALE_ORIGINAL", L"IMAGE|FLIP_U",   L"IMAGE|FLIP_V",
                                         L"IMAGE|ROTATE",         L"IMAGE|ROTATE_INV", L"IMAGE|KEY_IMAGE",
                                         L"IMAGE|MF_PLAY",        L"IMAGE|MF_PAUSE", L"IMAGE|MF_NEXT",
                                         L"IMAGE|MF_PREV",        L"IMAGE|SCOUT",    L"IMAGE|INFORMATION",
                                         L"IMAGE|NEAREST_FILTER", L"IMAGE|LINEAR_FILTER"};
    for (const auto* id : action_ids) {
        run(id, container);
        run(id, nullptr);
        // substr(6) drops "IMAGE|", leaving the action's name, for example "FLIP_U".
        const std::wstring name = std::wstring(id).substr(6);
        // One run each: the call with a null container runs nothing.
        EXPECT_EQ(action_named(container->support, name)->runs, std::vector<int>{0}) << name.size();
    }
    run(L"IMAGE|OVERLAYS", container);
    // Run twice, the overlay command records two calls with different arguments, one per run.
    run(L"IMAGE|OVERLAYS", container);
    run(L"IMAGE|CALIBRATE", container);
    // The dummy item records nothing.
    run(L"IMAGE|PROPAGATE_DUMMY", container);
    EXPECT_EQ(container->calls, (std::vector<std::wstring>{L"overlays 111", L"overlays 011", L"calibrate"}));
    // A support set without the action: nothing happens.
    container->support = std::make_shared<fake_support_set>();
    // This run must neither fail nor record a call.
    run(L"IMAGE|FLIP_U", container);
}

TEST(view_image_menu, through_a_layout_to_its_container_and_propagation)
{
    view2d_testing::view_world world;
    auto setting = graphics::container_propagate_item::create(world.app, L"VIEWTYPE_2D");
    // The layout finds the setting by the view type's name; any other name gets none.
    const auto lookup = [setting](const std::shared_ptr<graphics::view_layout>&,
                                  const std::wstring& name) -> std::shared_ptr<object> {
        return name == L"VIEWTYPE_2D" ? setting : nullptr;
    };
    auto layout = graphics::make_view_layout(world.app, world.owner, &graphics::create_layout_node_wnd, lookup,
                                             nullptr, nullptr);
    ASSERT_TRUE(layout);
    world.layouts.push_back(layout);
    layout->set_rect({0, 0, 400, 300});
    // Activating the first leaf gives the layout an active container for the menu to reach.
    layout->activate_first_leaf(0);
    // The layout is the menu context from which the handlers reach the setting and the active
    // container.
    const std::shared_ptr<void> context = std::static_pointer_cast<object>(layout);
    EXPECT_EQ(get_menu_propagate_item(context), setting);
    EXPECT_EQ(get_menu_propagate_item(nullptr), nullptr);
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(get_menu_active_container(context));
    ASSERT_TRUE(container);

    // The items' own handlers, with the layout as context.
    auto m = vemi::create_menu(world.app, L"IMAGE", L"Image");
    // The test application makes no items: made here with the view's handlers.
    const auto add = [&](const wchar_t* id) {
        auto item = vemi::create_menu_item(id, L"", 0, 0, nullptr);
        item->set_update_callback(&update_view_menu_item);
        item->set_execute_callback(&execute_view_menu_item);
        m->append_item(item);
        item->set_user_object(context);
        return item;
    };
    auto tiling = add(L"IMAGE|IMAGETILING|12");
    auto single = add(L"IMAGE|IMAGETILING|11");
    auto overlays = add(L"IMAGE|OVERLAYS");
    auto current = add(L"IMAGE|PROPAGATE|WL|CURRENT");
    // Executing 1 X 2 gives the real container two boxes, after which only the 1 X 2 item reads as
    // checked.
    tiling->execute();
    EXPECT_EQ(container->get_box_count(), 2);
    tiling->update();
    single->update();
    EXPECT_EQ(tiling->get_check(), 1);
    EXPECT_EQ(single->get_check(), 0);
    // The overlays flag is read first, so the check holds whatever the container starts with.
    const int shown = container->get_show_overlays();
    overlays->execute();
    EXPECT_EQ(container->get_show_overlays(), shown ? 0 : 1);
    overlays->update();
    EXPECT_EQ(overlays->get_check(), shown ? 0 : 1);
    current->update();
    EXPECT_EQ(current->get_check(), 1); // flags 17 as made
    add(L"IMAGE|PROPAGATE|WL|ALL")->execute();
    // WL goes from 17 to 18: ALL mode 2 in place of CURRENT 1, keeping the STUDY limit 16.
    EXPECT_EQ(setting->find_property(L"WL")->flags, 18);
}

TEST(view_image_menu, prefixes_and_copies)
{
    auto app = make_image_app();
    // "IMAGES|..." is no IMAGE item; "IMAGE|..." without container is.
    auto m = app->create_menu(L"ANY", L"any");
    // Only ids that begin with "IMAGE|" are image items; "IMAGES|" is left as it was.
    auto other = add_view_menu_item(*app, m, L"IMAGES|FLIP_U", L"", 0);
    auto mine = add_view_menu_item(*app, m, L"IMAGE|FLIP_U", L"", 0);
    for (const auto& item : {other, mine}) {
        item->set_enabled(1);
        update_view_menu_item(item, nullptr);
    }
    EXPECT_EQ(other->get_enabled(), 1);
    EXPECT_EQ(mine->get_enabled(), 0);

    // Two owners: two copies; a refill in one leaves the other alone.
    give_sets(app, L"WL", false, true);
    auto type = std::make_shared<view_type_2D>(app, L"2D", L"VIEWTYPE_2D");
    auto first = std::make_shared<menu_container>(app);
    auto second = std::make_shared<menu_container>(app);
    std::shared_ptr<menu> a, b;
    // Each owner gets its own copy of the menu, so the two WINDOW_LEVELS items differ.
    type->get_menu(a, first);
    type->get_menu(b, second);
    ASSERT_TRUE(a && b);
    const auto in_a = a->find_item(L"IMAGE|WINDOW_LEVELS");
    const auto in_b = b->find_item(L"IMAGE|WINDOW_LEVELS");
    ASSERT_TRUE(in_a && in_b);
    EXPECT_NE(in_a, in_b);
    // Updating the first copy fills only its sub-menu; the second stays empty until updated.
    in_a->update();
    EXPECT_GT(in_a->get_sub_menu()->get_item_count(), 0);
    EXPECT_EQ(in_b->get_sub_menu()->get_item_count(), 0);
    // The refilled items carry the owner of their own copy, the first container.
    EXPECT_EQ(in_a->get_sub_menu()->get_item(0)->get_user_object(), std::static_pointer_cast<object>(first));
}

} // namespace
