// The default property sets, the shortcut categories, the root menu and the
// accelerators of the general shortcuts.

#include "app_test_support.h"

#include "app/accelerator_table.h"
#include "app/default_property_sets.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/annotation_action.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

using group_pointer = std::shared_ptr<property_map_base<wchar_t>>;

// Looks up a property set of the default preference set by id, then a group inside it; returns
// null when either is missing. Several callers dereference the result without checking, so a
// missing group there crashes the test.
group_pointer find_group(oapplication& app, const wchar_t* set, const wchar_t* group)
{
    auto ps = app.get_default_preference_set()->find_property_set(set);
    return ps ? ps->find_group(group) : nullptr;
}

// Collects names in the order for_each visits them; for an unsorted group the tests rely on this
// being the order the entries were added.
std::vector<std::wstring> names_of(const property_map_base<wchar_t>& group)
{
    std::vector<std::wstring> names;
    group.for_each([&](const std::wstring& name, const auto&) { names.push_back(name); });
    return names;
}

// Returns a default-constructed shortcut when the property is absent; the error code of the read
// is ignored.
shortcut_base<wchar_t> shortcut_of(const property_map_base<wchar_t>& group, const std::wstring& name)
{
    int error = 0;
    auto p = group.get_property(name);
    return p ? p->get_shortcut(error) : shortcut_base<wchar_t>{};
}

TEST(default_property_sets, sets_groups_keys_and_defaults)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    create_default_property_sets(*app);
    // The ids of the items in the PS group must come in creation order: shortcuts, general,
    // database view types, fonts and colours.
    const auto& ps = app->get_default_preference_set()->groups[L"PS"];
    std::vector<std::wstring> ids;
    for (const auto& item : ps)
        ids.push_back(item->header().id);
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"PS_SHORTCUTS", L"PS_GENERAL", L"PS_DB_VIEWTYPES", L"PS_FONTS_COLORS"}));

    auto general = find_group(*app, L"PS_SHORTCUTS", L"GENERAL");
    ASSERT_TRUE(general);
    // GENERAL is unsorted, so its names keep insertion order; VIEWER, checked below, is sorted.
    EXPECT_FALSE(general->is_sorted());
    EXPECT_EQ(names_of(*general), (std::vector<std::wstring>{L"NAME", L"MAP", L"QUIT", L"SYSTEM_PREF", L"USER_PREF",
                                                             L"INFOBOX", L"TOOLBAR", L"HISTORY"}));
    int error = 0;
    EXPECT_EQ(general->get_string(L"NAME", error), L"General");
    EXPECT_EQ(general->get_uchar(L"MAP", error, nullptr), 1);
    // Each general shortcut starts unbound: key -1 and no modifiers.
    for (const wchar_t* name : {L"QUIT", L"SYSTEM_PREF", L"USER_PREF", L"INFOBOX", L"TOOLBAR", L"HISTORY"}) {
        const auto s = shortcut_of(*general, name);
        EXPECT_EQ(s.key, -1) << name;
        EXPECT_EQ(s.modifiers, 0) << name;
    }
    // A shortcut's id holds its shown title, which is the text the French test checks.
    EXPECT_EQ(shortcut_of(*general, L"QUIT").id, L"Quit VEMI");
    EXPECT_EQ(shortcut_of(*general, L"INFOBOX").id, L"Show/Hide Info Panel");
    auto tools = find_group(*app, L"PS_SHORTCUTS", L"IMGTOOL");
    ASSERT_TRUE(tools);
    EXPECT_EQ(names_of(*tools), (std::vector<std::wstring>{L"NAME", L"MOUSE"}));
    EXPECT_EQ(tools->get_string(L"NAME", error), L"Image tools");
    EXPECT_EQ(names_of(*find_group(*app, L"PS_SHORTCUTS", L"IMGACTION")), std::vector<std::wstring>{L"NAME"});
    EXPECT_EQ(names_of(*find_group(*app, L"PS_SHORTCUTS", L"ANNOTACTION")), std::vector<std::wstring>{L"NAME"});

    auto viewer = find_group(*app, L"PS_GENERAL", L"VIEWER");
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->is_sorted());
    EXPECT_EQ(viewer->get_uchar(L"SAVE", error, nullptr), 2);
    EXPECT_EQ(viewer->get_int(L"AUTO_HIDE_RES", error, nullptr), 200);
    EXPECT_EQ(find_group(*app, L"PS_GENERAL", L"SOURCE")->get_string(L"DEFAULT", error), L"");
    auto views = find_group(*app, L"PS_DB_VIEWTYPES", L"GENERAL");
    EXPECT_EQ(views->get_string(L"MODALITIES", error), L"ALL");
    EXPECT_EQ(views->get_int(L"LIMIT", error, nullptr), 500);

    auto fonts = find_group(*app, L"PS_FONTS_COLORS", L"VIEWER_FONTS_COLORS");
    ASSERT_TRUE(fonts);
    // The fonts and colours group must hold exactly 20 properties.
    EXPECT_EQ(fonts->count(), 20u);
    struct colour_case
    {
        const wchar_t* key;
        color value;
    };
    // Each of these keys must be stored as a colour property holding the given value, not as an
    // integer.
    for (const auto& c : {colour_case{L"LC", 0xFF0000FF}, colour_case{L"MC", 0xFF00FF00},
                          colour_case{L"SC", 0xFFFFFF00}, colour_case{L"DFCW", 0xFFFFFFFF}}) {
        color value = 0;
        auto p = fonts->get_property(c.key);
        ASSERT_TRUE(p) << c.key;
        EXPECT_EQ(p->type(), property_type::color);
        p->get_color(value, error);
        EXPECT_EQ(value, c.value) << c.key;
    }
    auto mt = fonts->get_property(L"MT");
    ASSERT_TRUE(mt);
    EXPECT_EQ(mt->type(), property_type::float32);
    EXPECT_EQ(mt->get_float(error), 0.25f);
    EXPECT_EQ(fonts->get_string(L"DBFNW", error), L"Microsoft sans Serif");
    // The same error variable is passed to every read above, and it must end at 0.
    EXPECT_EQ(error, 0);
    // The fonts the application reads come from here now.
    int size = 0;
    // The application's annotation font must come from the default sets: Arial at size 12.
    EXPECT_EQ(app->get_annotation_font(&size), L"Arial");
    EXPECT_EQ(size, 12);
    // Listeners are removed before shutdown, the same order every test in this file keeps.
    remove_shortcut_listeners(*app);
    app->shutdown();
}

// Titles are fixed when the sets are created, so an application made with a French locale stores
// the French title of QUIT.
TEST(default_property_sets, titles_follow_the_language_of_creation)
{
    temp_folder folder;
    auto app = make_app(folder.path(), "fr_FR.UTF-8");
    create_default_property_sets(*app);
    auto general = find_group(*app, L"PS_SHORTCUTS", L"GENERAL");
    EXPECT_EQ(shortcut_of(*general, L"QUIT").id, L"Quitter VEMI");
    remove_shortcut_listeners(*app);
    app->shutdown();
}

// Support sets, tools and actions of the graphics subsystem, made up.
struct fake_tool final : graphics::container_tool
{
    // Every fake tool defaults to modifiers 2 and mouse button 1; only the key differs between
    // tools.
    fake_tool(std::wstring i, std::wstring t, int k) : id(std::move(i)), title(std::move(t)), key(k) {}
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return title; }
    std::uint8_t get_default_modifiers() const override { return 2; }
    int get_default_key() const override { return key; }
    std::uint8_t get_default_mouse_buttons() const override { return 1; }
    std::wstring id, title;
    int key;
};
// One object implements both action interfaces, so the same action can be offered as a container
// action and as an annotation action. Because the two base subobjects may sit at different
// addresses, the broadcasts below cast to the base they mean before turning the pointer into an
// integer.
struct fake_action final : graphics::container_action, graphics::annotation_action
{
    fake_action(std::wstring i, std::wstring t) : id(std::move(i)), title(std::move(t)) {}
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return title; }
    std::wstring id, title;
};
struct fake_support_set final : graphics::container_support_set
{
    // Each getter returns a copy of its vector converted to a list of base pointers, in vector
    // order.
    std::list<std::shared_ptr<graphics::container_tool>> get_tools() const override
    {
        return {tools.begin(), tools.end()};
    }
    std::list<std::shared_ptr<graphics::container_action>> get_actions() const override
    {
        return {actions.begin(), actions.end()};
    }
    std::list<std::shared_ptr<graphics::annotation_action>> get_annotation_actions() const override
    {
        return {annotation_actions.begin(), annotation_actions.end()};
    }
    // The find methods scan linearly, return the first entry with a matching id, and return null
    // when none matches.
    std::shared_ptr<graphics::container_tool> find_tool(const std::wstring& id) const override
    {
        for (const auto& t : tools)
            if (t->id == id)
                return t;
        return nullptr;
    }
    std::shared_ptr<graphics::container_action> find_action(const std::wstring& id) const override
    {
        for (const auto& a : actions)
            if (a->id == id)
                return a;
        return nullptr;
    }
    std::shared_ptr<graphics::annotation_action> find_annotation_action(const std::wstring& id) const override
    {
        for (const auto& a : annotation_actions)
            if (a->id == id)
                return a;
        return nullptr;
    }
    std::vector<std::shared_ptr<fake_tool>> tools;
    std::vector<std::shared_ptr<fake_action>> actions;
    std::vector<std::shared_ptr<fake_action>> annotation_actions;
};

// Shortcut entries must follow the registered support sets as they come and go: tools and actions
// are added, kept or removed by id, and a user's binding survives.
TEST(default_property_sets, shortcut_categories_follow_the_support_sets)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    auto first = std::make_shared<fake_support_set>();
    first->tools = {std::make_shared<fake_tool>(L"ZOOM", L"Zoom", 0x5A), std::make_shared<fake_tool>(L"PAN", L"Pan", 0x50)};
    first->actions = {std::make_shared<fake_action>(L"RESET", L"Reset")};
    first->annotation_actions = {std::make_shared<fake_action>(L"DELETE", L"Delete")};
    auto second = std::make_shared<fake_support_set>();
    second->tools = {std::make_shared<fake_tool>(L"ZOOM", L"Zoom too", 0x5A),
                     std::make_shared<fake_tool>(L"ROTATE", L"Rotate", 0x52)};
    std::list<std::shared_ptr<graphics::container_support_set>> registered = {first};
    // The lambda captures registered by reference, so later push_back and remove calls are what
    // the application sees on its next query.
    app->set_support_set_source([&] { return registered; });

    create_default_property_sets(*app);
    auto tools = find_group(*app, L"PS_SHORTCUTS", L"IMGTOOL");
    auto actions = find_group(*app, L"PS_SHORTCUTS", L"IMGACTION");
    auto annotations = find_group(*app, L"PS_SHORTCUTS", L"ANNOTACTION");
    // Tool entries are appended after NAME and MOUSE in the order the support set lists its tools.
    EXPECT_EQ(names_of(*tools), (std::vector<std::wstring>{L"NAME", L"MOUSE", L"ZOOM", L"PAN"}));
    EXPECT_EQ(names_of(*actions), (std::vector<std::wstring>{L"NAME", L"RESET"}));
    EXPECT_EQ(names_of(*annotations), (std::vector<std::wstring>{L"NAME", L"DELETE"}));
    auto zoom = shortcut_of(*tools, L"ZOOM");
    EXPECT_EQ(zoom.key, 0x5A); // a new tool entry takes the tool's own shortcut
    EXPECT_EQ(zoom.modifiers, 2);
    EXPECT_EQ(zoom.mouse_buttons, 1);
    EXPECT_EQ(zoom.id, L"Zoom");
    EXPECT_EQ(shortcut_of(*actions, L"RESET").key, -1); // actions start unbound

    // The user binds ZOOM; a second set registers: the binding survives and
    // the title follows the tool's current one.
    shortcut_base<wchar_t> user;
    user.key = 0x46;
    user.modifiers = 1;
    // put_shortcut returns 1 when the binding is stored.
    ASSERT_EQ(put_shortcut(*tools, L"ZOOM", user), 1);
    registered.push_back(second);
    // This broadcast carries the address of the set that has just registered.
    app->broadcast(2750, reinterpret_cast<std::intptr_t>(second.get()), 0);
    // ZOOM, offered by both sets, is not added twice; only ROTATE, new with the second set, is
    // appended.
    EXPECT_EQ(names_of(*tools), (std::vector<std::wstring>{L"NAME", L"MOUSE", L"ZOOM", L"PAN", L"ROTATE"}));
    zoom = shortcut_of(*tools, L"ZOOM");
    EXPECT_EQ(zoom.key, 0x46);
    EXPECT_EQ(zoom.modifiers, 1);
    // The user's key 0x46 and modifiers 1 are kept, while the title is replaced by the second
    // set's title.
    EXPECT_EQ(zoom.id, L"Zoom too");

    // The first set goes: only the ids no other set offers leave.
    registered.remove(first);
    app->broadcast(2751, reinterpret_cast<std::intptr_t>(first.get()), 0);
    // PAN, RESET and DELETE were offered only by the first set, so they go; ZOOM stays because the
    // second set still offers it.
    EXPECT_EQ(names_of(*tools), (std::vector<std::wstring>{L"NAME", L"MOUSE", L"ZOOM", L"ROTATE"}));
    EXPECT_EQ(names_of(*actions), std::vector<std::wstring>{L"NAME"});
    EXPECT_EQ(names_of(*annotations), std::vector<std::wstring>{L"NAME"});

    // Single tools and actions come and go the same way.
    auto lens = std::make_shared<fake_tool>(L"LENS", L"Lens", -1);
    // A single tool is announced with its set as the first parameter and the tool as the second;
    // LENS has key -1, so it starts unbound.
    app->broadcast(2760, reinterpret_cast<std::intptr_t>(second.get()), reinterpret_cast<std::intptr_t>(lens.get()));
    auto flip = std::make_shared<fake_action>(L"FLIP", L"Flip");
    // The static_cast gives the container_action base address, which is the pointer the
    // application reads for this broadcast.
    app->broadcast(2770, reinterpret_cast<std::intptr_t>(second.get()),
                   reinterpret_cast<std::intptr_t>(static_cast<graphics::container_action*>(flip.get())));
    app->broadcast(2790, reinterpret_cast<std::intptr_t>(second.get()),
                   reinterpret_cast<std::intptr_t>(static_cast<graphics::annotation_action*>(flip.get())));
    EXPECT_EQ(names_of(*tools).back(), L"LENS");
    EXPECT_EQ(names_of(*actions).back(), L"FLIP");
    EXPECT_EQ(names_of(*annotations).back(), L"FLIP");
    app->broadcast(2761, reinterpret_cast<std::intptr_t>(second.get()), reinterpret_cast<std::intptr_t>(lens.get()));
    // After LENS is removed, ROTATE is the last tool entry again.
    EXPECT_EQ(names_of(*tools).back(), L"ROTATE");

    // An entry of the id that holds something else is left alone.
    tools->set_int(L"ODD", 3);
    // An existing ODD entry holds an int32, not a shortcut; announcing a tool with the same id
    // must leave that value and its type in place.
    auto odd = std::make_shared<fake_tool>(L"ODD", L"Odd", 1);
    app->broadcast(2760, reinterpret_cast<std::intptr_t>(second.get()), reinterpret_cast<std::intptr_t>(odd.get()));
    EXPECT_EQ(tools->get_property(L"ODD")->type(), property_type::int32);

    // After the listeners are removed, a removal broadcast no longer reaches the shortcut groups.
    remove_shortcut_listeners(*app);
    app->broadcast(2761, reinterpret_cast<std::intptr_t>(second.get()), reinterpret_cast<std::intptr_t>(odd.get()));
    EXPECT_TRUE(tools->get_property(L"ODD")); // nobody listens any more
    app->shutdown();
}

// The root menu must be built only once: a second call returns the same pointer. It has a single
// VEMI item whose sub-menu holds five entries.
TEST(root_menu, structure_texts_and_single_build)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    auto root = app->build_root_menu();
    ASSERT_TRUE(root);
    EXPECT_EQ(app->build_root_menu(), root);
    EXPECT_EQ(root->get_id(), L"ROOT");
    EXPECT_EQ(root->get_text(), L"root");
    ASSERT_EQ(root->get_item_count(), 1);
    auto holder = root->get_item(0);
    EXPECT_EQ(holder->get_id(), L"VEMI");
    auto sub = holder->get_sub_menu();
    ASSERT_TRUE(sub);
    struct entry
    {
        const wchar_t* id;
        const wchar_t* text;
        int separator;
    };
    const entry expected[] = {{L"VEMI|ABOUT", L"About VEMI", 0},
                              {L"VEMI|SEP1", L"", 1},
                              {L"VEMI|USER_PREF", L"User Preferences", 0},
                              {L"VEMI|SEP2", L"", 1},
                              {L"VEMI|QUIT", L"Quit", 0}};
    ASSERT_EQ(sub->get_item_count(), 5);
    for (int i = 0; i < 5; ++i) {
        auto item = sub->get_item(i);
        EXPECT_EQ(item->get_id(), expected[i].id);
        EXPECT_EQ(item->get_text(), expected[i].text);
        EXPECT_EQ(item->is_separator(), expected[i].separator);
        // update is called before the enabled state is read, and every entry, separators included,
        // must end up enabled.
        item->update();
        EXPECT_EQ(item->get_enabled(), 1);
    }
    int about_runs = 0;
    // Executing the ABOUT entry must run the handler set here, exactly once.
    app->set_about_handler([&] { ++about_runs; });
    sub->get_item(0)->execute();
    EXPECT_EQ(about_runs, 1);
    app->shutdown();
}

TEST(root_menu, accelerators_of_the_general_shortcuts)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    create_default_property_sets(*app);
    auto general = find_group(*app, L"PS_SHORTCUTS", L"GENERAL");
    // Positions: NAME 0, MAP 1, QUIT 2, SYSTEM_PREF 3, USER_PREF 4, INFOBOX 5,
    // TOOLBAR 6, HISTORY 7; unbound ones and the two values count too.
    auto bind_key = [&](const wchar_t* name, int key, std::uint8_t modifiers) {
        // Starts from the current shortcut, so its title and mouse buttons are kept and only the
        // key and modifiers change. The ASSERT inside the lambda leaves only the lambda when it
        // fails.
        shortcut_base<wchar_t> s = shortcut_of(*general, name);
        s.key = key;
        s.modifiers = modifiers;
        ASSERT_EQ(put_shortcut(*general, name, s), 1);
    };
    // As the flags expected below show, modifier bit 1 maps to shift, 2 to control and 4 to alt.
    bind_key(L"QUIT", 0x51, 2);           // Ctrl+Q
    bind_key(L"SYSTEM_PREF", 0x53, 1 | 4); // Shift+Alt+S
    bind_key(L"USER_PREF", 0x55, 2 | 1);   // Ctrl+Shift+U
    app->rebuild_accelerators();
    const accelerator_table* table = app->get_accelerator_table();
    ASSERT_NE(table, nullptr);
    using e = accelerator_table::entry;
    // The command ids follow the positions listed above: QUIT at position 2 gets 48502,
    // SYSTEM_PREF at 3 gets 48503 and USER_PREF at 4 gets 48504. Unbound shortcuts get no entry.
    const std::vector<e> expected = {
        {accelerator_table::virtual_key | accelerator_table::control, 0x51, 48502},
        {accelerator_table::virtual_key | accelerator_table::shift | accelerator_table::alt, 0x53, 48503},
        {accelerator_table::virtual_key | accelerator_table::shift | accelerator_table::control, 0x55, 48504},
    };
    EXPECT_EQ(table->entries(), expected);
    // The combined flags are also pinned as a raw number, so a change to the flag constants shows
    // up here.
    EXPECT_EQ(expected[1].flags, 0x15);
    EXPECT_EQ(app->translate_accelerator(0x53, 1 | 4), 48503);
    // Alt alone does not match a shortcut bound to Shift+Alt; no match gives 0.
    EXPECT_EQ(app->translate_accelerator(0x53, 4), 0);

    // The keys show on the root menu's items; SYSTEM_PREF has no item.
    auto root = app->build_root_menu();
    std::uint8_t modifiers = 0;
    EXPECT_EQ(root->find_item(L"VEMI|USER_PREF")->get_shortcut(&modifiers), 0x55);
    // USER_PREF was bound with 2 | 1, so the menu item reports 3.
    EXPECT_EQ(modifiers, 3);
    EXPECT_EQ(root->find_item(L"VEMI|QUIT")->get_shortcut(&modifiers), 0x51);
    EXPECT_EQ(modifiers, 2);
    // There is no menu item for SYSTEM_PREF, even though it has an accelerator.
    EXPECT_EQ(root->find_item(L"VEMI|SYSTEM_PREF"), nullptr);

    // A property that is no shortcut still takes its position.
    auto number = property_base<wchar_t>::create(property_type::int32);
    number->set_int(0x51);
    // An int now sits where the QUIT shortcut was. It gets no accelerator, but its position still
    // counts, so SYSTEM_PREF keeps 48503.
    general->put_property(L"QUIT", number); // an int where a shortcut was: skipped
    app->rebuild_accelerators();
    EXPECT_EQ(app->translate_accelerator(0x51, 2), 0);
    // 5 is 1 | 4, the Shift+Alt binding that is still there.
    EXPECT_EQ(app->translate_accelerator(0x53, 5), 48503);

    // Without any bound shortcut there is no table.
    bind_key(L"SYSTEM_PREF", -1, 0);
    // With QUIT no longer a shortcut and the other two unbound, no shortcut is bound, so
    // rebuilding leaves no table at all.
    bind_key(L"USER_PREF", -1, 0);
    app->rebuild_accelerators();
    EXPECT_EQ(app->get_accelerator_table(), nullptr);
    remove_shortcut_listeners(*app);
    app->shutdown();
}

} // namespace
} // namespace vemi::test
