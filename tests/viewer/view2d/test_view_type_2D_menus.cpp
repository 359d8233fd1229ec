// The 2D view's menus: the shared machinery (build, dispatch, container,
// shortcuts, copies per owner), the EDIT menu and the SYNCHRO menu, over
// fake containers, support sets and preference sets.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "core/values/shortcut_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/view_layout.h"
#include "platform/dc.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "support/gui_loop.h"

#include <QApplication>
#include "viewer/view2d/preference_window_request.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_edit_menu.h"
#include "viewer/view2d/view_type_2D_menus.h"
#include "viewer/view2d/view_type_2D_sync_menu.h"
#include "view2d_test_support.h"
#include "view_menu_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using namespace vemi::view_menu_testing;

// ---- the machinery ---------------------------------------------------------------

TEST(view_menus, build_edit_image_then_synchro_with_their_items)
{
    auto app = make_app();
    const auto root = built_root(app);
    // The root holds exactly three menus, in the order EDIT, IMAGE, SYNCHRO; the test reads them
    // by index, so any menu added at the root shifts these checks.
    ASSERT_EQ(root->get_item_count(), 3);
    EXPECT_EQ(root->get_item(0)->get_id(), L"EDIT");
    EXPECT_EQ(root->get_item(0)->get_text(), L"Edit");
    EXPECT_EQ(root->get_item(1)->get_id(), L"IMAGE");
    EXPECT_EQ(root->get_item(2)->get_id(), L"SYNCHRO");
    // Only leaf items are given the shared update and execute handlers; the top-level menus that
    // open a submenu carry none.
    EXPECT_EQ(root->get_item(1)->get_update_callback(), nullptr); // the opening items have no handlers
    EXPECT_EQ(root->get_item(2)->get_update_callback(), nullptr);
    // dump flattens a submenu depth-first, one line per item, as id, quoted caption and two
    // digits, enabled then checked (the SYNCHRO cases below show mode 1 turning POSABS into 11).
    // Before any update, every freshly built item reads 00.
    EXPECT_EQ(dump(sub_menu_of(root, L"EDIT")),
              L"EDIT|SELECT_ALL 'Select All' 00\n"
              L"EDIT|UNSELECT_ALL 'Unselect All' 00\n"
              L"EDIT|INVERSE_SELECTION 'Inverse the Selection' 00\n"
              L"EDIT|SEPARATOR1 '' 00\n"
              L"EDIT|HIDE_SELECTION 'Hide Selected Images' 00\n"
              L"EDIT|SHOW_SELECTION 'Show Selected Images' 00\n"
              L"EDIT|SHOW_HIDDEN 'Show Hidden Images' 00\n"
              L"EDIT|SEPARATOR2 '' 00\n"
              L"EDIT|SHOW_KEY_IMAGES 'Show Only the Key Images' 00\n");
    EXPECT_EQ(dump(sub_menu_of(root, L"SYNCHRO")),
              L"SYNCHRO|SYNCHROPARAM 'Synchronize Mode' 00\n"
              L"SYNCHRO|SYNCPARAM|POSABS 'Slice Position - Absolute' 00\n"
              L"SYNCHRO|SYNCPARAM|POSOFF 'Slice Position - Offset' 00\n"
              L"SYNCHRO|SYNCPARAM|SEPARATOR1 '' 00\n"
              L"SYNCHRO|SYNCPARAM|IDABS 'Slice ID - Absolute' 00\n"
              L"SYNCHRO|SYNCPARAM|IDOFF 'Slice ID - Offset' 00\n"
              L"SYNCHRO|SYNCPARAM|SEPARATOR2 '' 00\n"
              L"SYNCHRO|SYNCPARAM|LIMIT 'Limit to the Same Study' 00\n"
              L"SYNCHRO|SYNCHRONIZE 'Synchronize' 00\n"
              L"SYNCHRO|SYNCREF 'Reference' 00\n"
              L"SYNCHRO|SYNCOFFSET 'Offset' 00\n");
    // A separator is still a real item found by id, flagged as a separator, so loops over a menu's
    // items must skip it themselves.
    const auto separator = root->find_item(L"EDIT|SEPARATOR1");
    EXPECT_EQ(separator->is_separator(), 1);
    const auto select_all = root->find_item(L"EDIT|SELECT_ALL");
    // Each leaf routes through update_view_menu_item and execute_view_menu_item, and reaches its
    // application through get_menu_item_application rather than a global.
    EXPECT_EQ(select_all->get_update_callback(), &update_view_menu_item);
    EXPECT_EQ(select_all->get_execute_callback(), &execute_view_menu_item);
    EXPECT_EQ(get_menu_item_application(select_all), app);
}

TEST(view_menus, dispatch_by_prefix_leaves_other_ids_alone)
{
    auto app = make_app();
    auto m = app->create_menu(L"ANY", L"any");
    // One id and the enabled state the item is expected to have after an update with no container,
    // starting from enabled 1.
    struct dispatch_case
    {
        const wchar_t* id;
        int enabled_after; // from 1 before, with no container
    };
    // Only ids whose first part is exactly EDIT or SYNCHRO, followed by a bar, are handled, and
    // with no container they are disabled. A bare EDIT, lookalike prefixes such as EDITX| and
    // SYNCHROX|, and ids of other menus are left at 1.
    const dispatch_case cases[] = {
        {L"EDIT|UNSELECT_ALL", 0}, {L"SYNCHRO|SYNCHRONIZE", 0}, {L"IMAGES|FLIP_U", 1},
        {L"VIEWS|SPLIT", 1},       {L"EDIT", 1},                {L"EDITX|UNSELECT_ALL", 1},
        {L"SYNCHROX|SYNCREF", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.id, c.id + std::wcslen(c.id)));
        // add_view_menu_item attaches the shared handlers, so the item takes the same dispatch
        // path that a built menu uses.
        auto item = add_view_menu_item(*app, m, c.id, L"", 0);
        ASSERT_TRUE(item);
        // Both flags are set first, so an update that leaves the item alone shows up as a 1 that
        // stays.
        item->set_enabled(1);
        item->set_check(1);
        update_view_menu_item(item, nullptr);
        EXPECT_EQ(item->get_enabled(), c.enabled_after);
        execute_view_menu_item(item, nullptr); // nothing to act on: no crash
    }
}

TEST(view_menus, two_owners_get_two_copies)
{
    auto app = make_app();
    auto type = std::make_shared<view_type_2D>(app, L"2D", L"VIEWTYPE_2D");
    // Any object can own a copy of the menu; a menu_container is used here only because it is at
    // hand.
    auto first = std::make_shared<menu_container>(app);  // any object will do as owner
    auto second = std::make_shared<menu_container>(app);
    std::shared_ptr<menu> a, b;
    type->get_menu(a, first);
    type->get_menu(b, second);
    ASSERT_TRUE(a && b);
    // get_menu hands each owner its own copy of the tree, down to the items, so state set for one
    // owner never appears in another's.
    ASSERT_NE(a, b);
    const auto in_a = a->find_item(L"EDIT|UNSELECT_ALL");
    const auto in_b = b->find_item(L"EDIT|UNSELECT_ALL");
    ASSERT_TRUE(in_a && in_b);
    EXPECT_NE(in_a, in_b);
    // Enabling the item in the first copy leaves the second at its built value of 0.
    in_a->set_enabled(1);
    EXPECT_EQ(in_b->get_enabled(), 0);
    // Each copied item carries its owner as the user object, and the shared handlers start from
    // that object when they look for a container.
    EXPECT_EQ(in_a->get_user_object(), std::static_pointer_cast<object>(first));
    EXPECT_EQ(in_b->get_user_object(), std::static_pointer_cast<object>(second));
    EXPECT_EQ(in_a->get_update_callback(), &update_view_menu_item);
    // An owner that is no layout leads to no container.
    EXPECT_EQ(get_menu_active_container(in_a->get_user_object()), nullptr);
    // The support set is also looked up through the owner, so it is null here too.
    EXPECT_EQ(get_menu_support_set(in_a->get_user_object()), nullptr);
}

TEST(view_menus, the_active_container_is_found_through_the_layout)
{
    view2d_testing::view_world world;
    const auto view = world.make_view(L"MENUS");
    ASSERT_TRUE(view);
    // make_view adds its layout at the end of world.layouts, so back() is the layout of this view.
    const auto layout = world.layouts.back();
    // The menu context is the layout passed as an untyped pointer, just as a menu owned by a
    // layout would hand it to the handlers.
    const std::shared_ptr<void> context = std::static_pointer_cast<object>(layout);
    // An active node must exist before the lookup can go from the layout to that node's view and
    // on to its active container.
    layout->activate_first_leaf(0);
    std::shared_ptr<graphics::view_layout_node> active;
    layout->get_active_node(active);
    ASSERT_TRUE(active);
    ASSERT_TRUE(view->get_active_container());
    EXPECT_EQ(get_menu_active_container(context), view->get_active_container());
    // No active node: no container.
    layout->set_active_node(nullptr, 0);
    EXPECT_EQ(get_menu_active_container(context), nullptr);
    // A null context also yields no container instead of failing.
    EXPECT_EQ(get_menu_active_container(nullptr), nullptr);
}

TEST(view_menus, shortcut_lookup_by_category)
{
    // A case names the item id, the category asked for, the action groups in which SELECT_ALL is
    // bound, and the key expected (-1 for none).
    struct shortcut_case
    {
        const char* what;
        const wchar_t* id;
        const wchar_t* category;
        bool in_image_actions;
        bool in_annotation_actions;
        int key;
    };
    // The lookup uses the part of the id after its last bar. The IMGACTION category searches only
    // image actions, while an empty category searches image actions first and then annotation
    // actions. An id without a bar finds nothing.
    const shortcut_case cases[] = {
        {"image action", L"EDIT|SELECT_ALL", L"IMGACTION", true, false, 65},
        {"only under annotations, image category", L"EDIT|SELECT_ALL", L"IMGACTION", false, true, -1},
        {"only under annotations, no category", L"EDIT|SELECT_ALL", L"", false, true, 66},
        {"both, no category: images first", L"EDIT|SELECT_ALL", L"", true, true, 65},
        {"id without bar", L"SELECT_ALL", L"IMGACTION", true, true, -1},
        {"no entry", L"EDIT|UNSELECT_ALL", L"IMGACTION", true, true, -1},
        {"deeper id: last part", L"IMAGE|PRESET|SELECT_ALL", L"", true, false, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_app();
        // Bindings live in the user preference set; the last check below shows that without one no
        // shortcut is found.
        app->user_set = db::preference_set_base<wchar_t>::create();
        if (c.in_image_actions)
            bind_shortcut(app, L"IMGACTION", L"SELECT_ALL", 65, 2);
        if (c.in_annotation_actions)
            bind_shortcut(app, L"ANNOTACTION", L"SELECT_ALL", 66, 1);
        auto item = vemi::create_menu_item(c.id, L"", 0, 0, nullptr);
        item->set_shortcut(99, 4); // a stale shortcut goes
        set_menu_item_shortcut(*app, item, c.category);
        std::uint8_t modifiers = 0;
        EXPECT_EQ(item->get_shortcut(&modifiers), c.key);
        // The modifiers are reset together with the key: 2 for 65, 1 for 66, and 0 when the lookup
        // finds nothing and the stale 4 is dropped.
        EXPECT_EQ(modifiers, c.key == 65 ? 2 : c.key == 66 ? 1 : 0);
    }
    // No user set at all: no shortcut.
    auto app = make_app();
    auto item = vemi::create_menu_item(L"EDIT|SELECT_ALL", L"", 0, 0, nullptr);
    item->set_shortcut(99, 4);
    set_menu_item_shortcut(*app, item, L"IMGACTION");
    // A null modifiers pointer is accepted when only the key is wanted.
    EXPECT_EQ(item->get_shortcut(nullptr), -1);
}

TEST(view_menus, preference_window_request_reaches_the_window)
{
    auto app = make_app();
    preference_window_request request;
    request.page_name = L"WINDOW LEVELS";
    open_preference_window(*app, request); // no window: nothing
    auto window = std::make_shared<recording_preference_wnd>(app);
    app->preference_window = window;
    // Once a window is registered on the application, the request is passed straight to it, once
    // per call.
    open_preference_window(*app, request);
    ASSERT_EQ(window->requests.size(), 1u);
    EXPECT_EQ(window->requests[0].page_name, L"WINDOW LEVELS");
    // Only page_name was set; the other fields of the request reach the window as -1, -1, 0 and
    // null.
    EXPECT_EQ(window->requests[0].first, -1);
    EXPECT_EQ(window->requests[0].second, -1);
    EXPECT_EQ(window->requests[0].third, 0);
    EXPECT_EQ(window->requests[0].first_reference, nullptr);
}

// ---- EDIT ----------------------------------------------------------------------

TEST(view_edit_menu, enabled_by_the_container_answers)
{
    // The fake container's counts of visible selected, hidden, visible and key images, together
    // with whether a select action exists and accepts, decide each item.
    struct edit_case
    {
        const char* what;
        bool container;
        int visible_selected, hidden, visible, key;
        bool action, action_enabled;
        // enabled: select all, unselect, inverse, hide, show selected, show hidden, show key
        const wchar_t* expected;
    };
    // The expected strings follow the order of ids below. Select All follows only the support
    // set's action, so "all hidden" still allows it. Unselect needs visible images, while Inverse,
    // Hide and Show Selected need visible selected images. Show Hidden needs hidden images and
    // Show Key needs key images. "visible selected and key" gives 1111101 because nothing is
    // hidden.
    const edit_case cases[] = {
        {"no container", false, 0, 0, 0, 0, false, false, L"0000000"},
        {"all hidden", true, 0, 1, 0, 0, true, true, L"1000010"},
        {"visible, none selected", true, 0, 0, 1, 0, true, true, L"1100000"},
        {"visible selected and key", true, 1, 0, 1, 1, true, true, L"1111101"},
        {"no select action", true, 1, 1, 1, 1, false, false, L"0111111"},
        {"select action refuses", true, 1, 1, 1, 1, true, false, L"0111111"},
    };
    const wchar_t* const ids[] = {L"EDIT|SELECT_ALL",     L"EDIT|UNSELECT_ALL",  L"EDIT|INVERSE_SELECTION",
                                  L"EDIT|HIDE_SELECTION", L"EDIT|SHOW_SELECTION", L"EDIT|SHOW_HIDDEN",
                                  L"EDIT|SHOW_KEY_IMAGES"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_app();
        const auto root = built_root(app);
        std::shared_ptr<menu_container> container;
        if (c.container) {
            container = std::make_shared<menu_container>(app);
            container->visible_selected = c.visible_selected;
            container->hidden = c.hidden;
            container->visible = c.visible;
            container->key = c.key;
            // The support set holds the action that Select All asks whether it is enabled; it is
            // left empty in the "no select action" case.
            container->support = std::make_shared<fake_support_set>();
            if (c.action) {
                container->support->action = std::make_shared<fake_action>();
                container->support->action->enabled = c.action_enabled;
            }
        }
        // Every item starts enabled so that a missing update shows.
        for (const auto* id : ids)
            root->find_item(id)->set_enabled(1);
        // update_all runs every item's update callback with this container as the context.
        update_all(*app, root, container);
        std::wstring enabled;
        for (const auto* id : ids) {
            enabled += root->find_item(id)->get_enabled() ? L'1' : L'0';
            // No EDIT item is ever checked, whatever the container answers.
            EXPECT_EQ(root->find_item(id)->get_check(), 0);
        }
        EXPECT_EQ(enabled, c.expected);
    }
}

TEST(view_edit_menu, select_all_shows_its_image_action_shortcut)
{
    auto app = make_app();
    bind_shortcut(app, L"IMGACTION", L"SELECT_ALL", 65, 2);
    // UNSELECT_ALL is bound too, so the check below proves that only Select All looks up a
    // shortcut.
    bind_shortcut(app, L"IMGACTION", L"UNSELECT_ALL", 66, 2); // the other items show none
    const auto root = built_root(app);
    auto container = std::make_shared<menu_container>(app);
    container->support = std::make_shared<fake_support_set>();
    container->support->action = std::make_shared<fake_action>();
    update_all(*app, root, container);
    std::uint8_t modifiers = 0;
    EXPECT_EQ(root->find_item(L"EDIT|SELECT_ALL")->get_shortcut(&modifiers), 65);
    EXPECT_EQ(modifiers, 2);
    // The UNSELECT_ALL binding is ignored: the item shows no shortcut at all.
    EXPECT_EQ(root->find_item(L"EDIT|UNSELECT_ALL")->get_shortcut(nullptr), -1);
}

TEST(view_edit_menu, execute_asks_the_container)
{
    struct run_case
    {
        const wchar_t* id;
        const wchar_t* call;
    };
    // Each command maps to exactly one named call on the container; a separator maps to none.
    const run_case cases[] = {
        {L"EDIT|UNSELECT_ALL", L"unselect"},        {L"EDIT|INVERSE_SELECTION", L"invert"},
        {L"EDIT|HIDE_SELECTION", L"hide selected"}, {L"EDIT|SHOW_SELECTION", L"show only selected"},
        {L"EDIT|SHOW_HIDDEN", L"show hidden"},      {L"EDIT|SHOW_KEY_IMAGES", L"show only key"},
        {L"EDIT|SEPARATOR1", nullptr},
    };
    auto app = make_app();
    const auto root = built_root(app);
    for (const auto& c : cases) {
        auto container = std::make_shared<menu_container>(app);
        // The same item runs first with a container and then with null; only the first run may
        // record a call.
        execute_edit_menu_entry(root->find_item(c.id), container);
        execute_edit_menu_entry(root->find_item(c.id), nullptr); // nothing without container
        if (c.call)
            EXPECT_EQ(container->calls, std::vector<std::wstring>{c.call});
        else
            EXPECT_TRUE(container->calls.empty());
    }
    // Select All runs the action with 0, and only when the set offers it.
    auto container = std::make_shared<menu_container>(app);
    container->support = std::make_shared<fake_support_set>();
    // With a support set but no action, Select All does nothing; after the action is added, it
    // runs.
    execute_edit_menu_entry(root->find_item(L"EDIT|SELECT_ALL"), container);
    container->support->action = std::make_shared<fake_action>();
    execute_edit_menu_entry(root->find_item(L"EDIT|SELECT_ALL"), container);
    // Select All goes through the action alone, run once with 0, and calls nothing on the
    // container itself.
    EXPECT_EQ(container->support->action->runs, std::vector<int>{0});
    EXPECT_TRUE(container->calls.empty());
}

// ---- SYNCHRO --------------------------------------------------------------------

// A container in a group: its entry set by hand (mode, membership,
// resolved, reference or offset).
struct group_setup
{
    // When false, the container gets no group at all and the remaining fields are not used.
    bool group = true;
    // The group's mode; the commands test below shows POSOFF setting 2 and IDABS setting 3, and 4
    // is the default here.
    int mode = 4;
    // When false, the group exists but holds no entry for the container.
    bool member = true;
    bool resolved = true;
    // When true, the entry is given has_reference 0 and no reference container; when false, it
    // points at `other` as its reference.
    bool reference = false;
    double offset = 0.0;
};

std::shared_ptr<menu_container> container_in(const std::shared_ptr<menu_application>& app, const group_setup& g,
                                             std::shared_ptr<menu_container>& other)
{
    auto c = std::make_shared<menu_container>(app);
    // `other` goes back through the out-parameter, so the caller holds it for as long as the entry
    // refers to it.
    other = std::make_shared<menu_container>(app);
    if (!g.group)
        return c;
    c->group = graphics::create_container_synchro_item(app, L"VIEWTYPE_2D");
    c->group->set_mode(g.mode);
    if (!g.member)
        return c;
    auto mine = std::make_shared<graphics::container_synchro_entry>();
    mine->container = c;
    mine->resolved = g.resolved ? 1 : 0;
    mine->offset = g.offset;
    mine->has_reference = g.reference ? 0 : 1;
    if (!g.reference)
        mine->reference = other;
    // The entry is pushed straight into the group's list, so no joining logic runs and the entry
    // keeps exactly the fields set above.
    auto& entries = const_cast<std::list<graphics::container_synchro_item::entry_ptr>&>(c->group->get_entries());
    entries.push_back(mine);
    return c;
}

TEST(view_sync_menu, items_and_offset_captions_by_group_state)
{
    struct sync_case
    {
        const char* what;
        group_setup g;
        const wchar_t* expected;
    };
    // With no group, only Offset is enabled and it has no children. A member in mode 1 checks
    // POSABS, LIMIT and Synchronize and lists the fixed offsets 0, 1, 2, 3, 5, 7 and 10 mm, all
    // disabled. Mode 2 with 2.5 enables them and adds a Custom item that is checked and shows the
    // value to three decimals.
    const sync_case cases[] = {
        {"no group", {false},
         L"SYNCHRO|SYNCHROPARAM 'Synchronize Mode' 00\n"
         L"SYNCHRO|SYNCPARAM|POSABS 'Slice Position - Absolute' 00\n"
         L"SYNCHRO|SYNCPARAM|POSOFF 'Slice Position - Offset' 00\n"
         L"SYNCHRO|SYNCPARAM|SEPARATOR1 '' 00\n"
         L"SYNCHRO|SYNCPARAM|IDABS 'Slice ID - Absolute' 00\n"
         L"SYNCHRO|SYNCPARAM|IDOFF 'Slice ID - Offset' 00\n"
         L"SYNCHRO|SYNCPARAM|SEPARATOR2 '' 00\n"
         L"SYNCHRO|SYNCPARAM|LIMIT 'Limit to the Same Study' 00\n"
         L"SYNCHRO|SYNCHRONIZE 'Synchronize' 00\n"
         L"SYNCHRO|SYNCREF 'Reference' 00\n"
         L"SYNCHRO|SYNCOFFSET 'Offset' 10\n"},
        {"mode 1 member: fixed offsets in mm, all disabled, no custom", {true, 1},
         L"SYNCHRO|SYNCHROPARAM 'Synchronize Mode' 00\n"
         L"SYNCHRO|SYNCPARAM|POSABS 'Slice Position - Absolute' 11\n"
         L"SYNCHRO|SYNCPARAM|POSOFF 'Slice Position - Offset' 10\n"
         L"SYNCHRO|SYNCPARAM|SEPARATOR1 '' 00\n"
         L"SYNCHRO|SYNCPARAM|IDABS 'Slice ID - Absolute' 10\n"
         L"SYNCHRO|SYNCPARAM|IDOFF 'Slice ID - Offset' 10\n"
         L"SYNCHRO|SYNCPARAM|SEPARATOR2 '' 00\n"
         L"SYNCHRO|SYNCPARAM|LIMIT 'Limit to the Same Study' 11\n"
         L"SYNCHRO|SYNCHRONIZE 'Synchronize' 11\n"
         L"SYNCHRO|SYNCREF 'Reference' 00\n"
         L"SYNCHRO|SYNCOFFSET 'Offset' 10\n"
         L"SYNCHRO|SYNCOFFSET|0 '0 mm' 00\n"
         L"SYNCHRO|SYNCOFFSET|1 '1 mm' 00\n"
         L"SYNCHRO|SYNCOFFSET|2 '2 mm' 00\n"
         L"SYNCHRO|SYNCOFFSET|3 '3 mm' 00\n"
         L"SYNCHRO|SYNCOFFSET|5 '5 mm' 00\n"
         L"SYNCHRO|SYNCOFFSET|7 '7 mm' 00\n"
         L"SYNCHRO|SYNCOFFSET|10 '10 mm' 00\n"},
        {"mode 2 offset 2.5: custom checked with the value", {true, 2, true, true, false, 2.5},
         L"SYNCHRO|SYNCHROPARAM 'Synchronize Mode' 00\n"
         L"SYNCHRO|SYNCPARAM|POSABS 'Slice Position - Absolute' 10\n"
         L"SYNCHRO|SYNCPARAM|POSOFF 'Slice Position - Offset' 11\n"
         L"SYNCHRO|SYNCPARAM|SEPARATOR1 '' 00\n"
         L"SYNCHRO|SYNCPARAM|IDABS 'Slice ID - Absolute' 10\n"
         L"SYNCHRO|SYNCPARAM|IDOFF 'Slice ID - Offset' 10\n"
         L"SYNCHRO|SYNCPARAM|SEPARATOR2 '' 00\n"
         L"SYNCHRO|SYNCPARAM|LIMIT 'Limit to the Same Study' 11\n"
         L"SYNCHRO|SYNCHRONIZE 'Synchronize' 11\n"
         L"SYNCHRO|SYNCREF 'Reference' 10\n"
         L"SYNCHRO|SYNCOFFSET 'Offset' 10\n"
         L"SYNCHRO|SYNCOFFSET|0 '0 mm' 10\n"
         L"SYNCHRO|SYNCOFFSET|1 '1 mm' 10\n"
         L"SYNCHRO|SYNCOFFSET|2 '2 mm' 10\n"
         L"SYNCHRO|SYNCOFFSET|3 '3 mm' 10\n"
         L"SYNCHRO|SYNCOFFSET|5 '5 mm' 10\n"
         L"SYNCHRO|SYNCOFFSET|7 '7 mm' 10\n"
         L"SYNCHRO|SYNCOFFSET|10 '10 mm' 10\n"
         L"SYNCHRO|SYNCOFFSET|CUSTOM 'Custom (2.500 mm)' 11\n"},
    };
    // A new application and tree for each case keep the children built by one update from leaking
    // into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_app();
        const auto root = built_root(app);
        std::shared_ptr<menu_container> other;
        const auto container = container_in(app, c.g, other);
        const auto m = sub_menu_of(root, L"SYNCHRO");
        update_all(*app, m, container);
        EXPECT_EQ(dump(m), c.expected);
    }
}

TEST(view_sync_menu, offset_items_checked_by_exact_offset)
{
    struct offset_case
    {
        const char* what;
        group_setup g;
        const wchar_t* checked;  // the one checked offset item ("" none)
        const wchar_t* custom;   // the custom caption ("" no item)
        bool offsets_enabled;
        bool reference_checked;
    };
    // Mode 2 counts in mm and mode 4 in whole numbers. An offset checks a fixed item only when it
    // equals one exactly, so 4.9999 goes to Custom, shown rounded as 5.000 mm. Mode 4 has no fixed
    // 4, and 1e300 clamps to 2147483647. A reference entry gets no offsets but checks Reference,
    // an unresolved entry has them enabled but unchecked, and mode 3 lists bare numbers with no
    // Custom item.
    const offset_case cases[] = {
        {"mode 2, 5 mm", {true, 2, true, true, false, 5.0}, L"SYNCHRO|SYNCOFFSET|5", L"Custom", true, false},
        {"mode 2, 4.9999", {true, 2, true, true, false, 4.9999}, L"SYNCHRO|SYNCOFFSET|CUSTOM",
         L"Custom (5.000 mm)", true, false},
        {"mode 4, -4", {true, 4, true, true, false, -4.0}, L"SYNCHRO|SYNCOFFSET|CUSTOM", L"Custom (-4)", true, false},
        {"mode 4, 3", {true, 4, true, true, false, 3.0}, L"SYNCHRO|SYNCOFFSET|3", L"Custom", true, false},
        {"mode 4, 4 is no fixed offset", {true, 4, true, true, false, 4.0}, L"SYNCHRO|SYNCOFFSET|CUSTOM",
         L"Custom (4)", true, false},
        {"mode 4, huge offset clamps", {true, 4, true, true, false, 1e300}, L"SYNCHRO|SYNCOFFSET|CUSTOM",
         L"Custom (2147483647)", true, false},
        {"reference: nothing offered", {true, 4, true, true, true, 0.0}, L"", L"Custom", false, true},
        {"not resolved: nothing checked", {true, 4, true, false, false, 3.0}, L"", L"Custom", true, false},
        {"not a member", {true, 2, false}, L"", L"Custom", false, false},
        {"mode 3: bare numbers, no custom", {true, 3}, L"", L"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_app();
        const auto root = built_root(app);
        std::shared_ptr<menu_container> other;
        const auto container = container_in(app, c.g, other);
        const auto m = sub_menu_of(root, L"SYNCHRO");
        update_all(*app, m, container);
        const auto offsets = sub_menu_of(root, L"SYNCHRO|SYNCOFFSET");
        // The seven fixed offsets are always present, so get_item(6) below is the last of them.
        ASSERT_GE(offsets->get_item_count(), 7);
        std::wstring checked;
        std::wstring custom;
        for (int i = 0; i < offsets->get_item_count(); ++i) {
            const auto item = offsets->get_item(i);
            EXPECT_EQ(item->get_enabled(), c.offsets_enabled ? 1 : 0);
            EXPECT_EQ(item->get_update_callback(), &update_view_menu_item);
            // The built offset items share the Offset item's owner, so their handlers find the
            // same container.
            EXPECT_EQ(item->get_user_object(), root->find_item(L"SYNCHRO|SYNCOFFSET")->get_user_object());
            if (item->get_check())
                checked += item->get_id();
            if (item->get_id() == L"SYNCHRO|SYNCOFFSET|CUSTOM")
                custom = item->get_text();
        }
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(custom, c.custom);
        if (c.g.mode == 3) {
            // In mode 3 the captions carry no unit: the seventh reads just 10.
            EXPECT_EQ(offsets->get_item(6)->get_text(), L"10");
        }
        EXPECT_EQ(root->find_item(L"SYNCHRO|SYNCREF")->get_check(), c.reference_checked ? 1 : 0);
        // A second update rebuilds rather than appends.
        const int count = offsets->get_item_count();
        // Updating again clears and rebuilds the offset children, so their count stays the same.
        update_all(*app, m, container);
        EXPECT_EQ(offsets->get_item_count(), count);
    }
}

TEST(view_sync_menu, caption_conversions)
{
    struct caption_case
    {
        int mode;
        double offset;
        const wchar_t* caption;
    };
    // Mode 2 gives three decimals with mm, and mode 4 truncates to an integer (3.9 becomes 3)
    // clamped to the int range. An offset that lands on a fixed item, such as 7.0, 3.9 or 10,
    // leaves the bare caption, and modes 1 and 3 give an empty one.
    const caption_case cases[] = {
        {2, 2.5, L"Custom (2.500 mm)"}, {2, 7.0, L"Custom"},       {2, -0.25, L"Custom (-0.250 mm)"},
        {4, -4.0, L"Custom (-4)"},      {4, 3.9, L"Custom"},        {4, -1e300, L"Custom (-2147483648)"},
        {4, 10.0, L"Custom"},           {1, 2.5, L""},              {3, 2.5, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sync_custom_offset_caption(L"Custom", c.mode, c.offset), c.caption) << c.mode << " " << c.offset;
    // NaN maps to 0, and the conversion truncates toward zero, so -3.7 gives -3 and not -4.
    EXPECT_EQ(sync_offset_as_int(std::nan("")), 0);
    EXPECT_EQ(sync_offset_as_int(-3.7), -3);
}

TEST(view_sync_menu, commands_change_the_group)
{
    auto app = make_app();
    const auto root = built_root(app);
    std::shared_ptr<menu_container> other;
    // The container has a group in mode 4 but is not yet a member, so Synchronize has to add it.
    const auto container = container_in(app, {true, 4, false}, other);
    const auto group = container->group;
    group->set_option(1);
    const auto run = [&](const wchar_t* id) { execute_sync_menu_entry(*app, root->find_item(id), container); };

    // The mode items set the group's mode: POSOFF gives 2 and IDABS gives 3, matching the mode 1
    // check on POSABS seen above.
    run(L"SYNCHRO|SYNCPARAM|POSOFF");
    EXPECT_EQ(group->get_mode(), 2);
    run(L"SYNCHRO|SYNCPARAM|IDABS");
    EXPECT_EQ(group->get_mode(), 3);
    // LIMIT toggles the group's option between 1 and 0 each time it runs.
    run(L"SYNCHRO|SYNCPARAM|LIMIT");
    EXPECT_EQ(group->get_option(), 0);
    run(L"SYNCHRO|SYNCPARAM|LIMIT");
    EXPECT_EQ(group->get_option(), 1);

    // The reference item does nothing to a container that is no member.
    run(L"SYNCHRO|SYNCREF");
    EXPECT_EQ(group->find_entry(container), nullptr);
    // Synchronize adds, then removes; the containers touched are shown again.
    run(L"SYNCHRO|SYNCHRONIZE");
    EXPECT_NE(group->find_entry(container), nullptr);
    ASSERT_FALSE(container->shown.empty());
    // The fake container records every show request it gets; Synchronize leaves one that carries 3
    // and 1.
    EXPECT_EQ(container->shown.back(), (std::pair<int, int>{3, 1}));
    run(L"SYNCHRO|SYNCHRONIZE");
    EXPECT_EQ(group->find_entry(container), nullptr);
    // A third run joins the container again, so the offset command below has an entry to act on.
    run(L"SYNCHRO|SYNCHRONIZE");
    ASSERT_NE(group->find_entry(container), nullptr);

    // A fixed offset in mode 4 asks for that offset.
    group->set_mode(4);
    run(L"SYNCHRO|SYNCOFFSET|7");
    const auto entry = group->find_entry(container);
    ASSERT_TRUE(entry);
    // A fixed offset in mode 4 sets the offset without turning the entry into a request for a
    // reference.
    EXPECT_EQ(entry->reference_requested, 0);

    // Without a group nothing happens.
    auto lone = std::make_shared<menu_container>(app);
    execute_sync_menu_entry(*app, root->find_item(L"SYNCHRO|SYNCHRONIZE"), lone);
    // With no group, Synchronize records no show request on the container.
    EXPECT_TRUE(lone->shown.empty());
}

TEST(view_sync_menu, custom_offset_asks_the_offset_window)
{
    struct custom_case
    {
        const char* what;
        int key;
        double after;
    };
    // In mode 4 the window shows the truncated 3; Enter stores it, Escape
    // leaves the offset as it was.
    const custom_case cases[] = {
        {"enter", platform::input::vk::return_, 3.0},
        {"escape", platform::input::vk::escape, 3.7},
    };
    for (const auto& c : cases) {
        auto app = make_app();
        const auto root = built_root(app);
        std::shared_ptr<menu_container> other;
        const auto container = container_in(app, {true, 4, true, true, false, 3.7}, other);
        const auto entry = container->group->find_entry(container);
        ASSERT_TRUE(entry) << c.what;
        // Queued before the command runs, so that it fires while the offset window the command
        // opens is up. It waits up to two seconds for an active window and then sends the key.
        vemi::testing::soon([&] {
            vemi::testing::pump_until([] { return QApplication::activeWindow() != nullptr; }, std::chrono::seconds(2));
            platform::simulate::key_press(c.key);
        });
        // Running and then updating the Offset item builds its children, which creates the CUSTOM
        // item that is looked up next.
        execute_sync_menu_entry(*app, root->find_item(L"SYNCHRO|SYNCOFFSET"), container);
        update_sync_menu_entry(*app, root->find_item(L"SYNCHRO|SYNCOFFSET"), container);
        const auto custom = root->find_item(L"SYNCHRO|SYNCOFFSET|CUSTOM");
        ASSERT_TRUE(custom) << c.what;
        // Custom opens the offset window; the key queued above closes it, and the entry's offset
        // shows whether the shown value was stored.
        execute_sync_menu_entry(*app, custom, container);
        EXPECT_EQ(entry->offset, c.after) << c.what;
    }
}

} // namespace
