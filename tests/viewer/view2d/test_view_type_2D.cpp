// The 2D view type: identity, menus per owner and the export switches.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "graphics/ographic_manager.h"
#include "graphics/view_wnd.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace vemi;

// Test application whose answers come from public fields: the user preference set, the system
// settings tree, a save counter and the graphic manager. Each test sets only the state it needs.
class switch_application : public application
{
public:
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        // When a site pointer is passed it is cleared, so callers get no site set and only
        // `user_set` comes back.
        if (site)
            *site = nullptr;
        return user_set;
    }
    std::shared_ptr<xml::pdoc> get_system_settings() const override { return settings; }
    // Like the application without a settings file: a writer gets a new
    // tree when `make_tree_for_writers` is set.
    std::shared_ptr<xml::pdoc> get_system_settings_for_writing() override
    {
        // The tree is made only once. A later call finds `settings` set and returns the same tree,
        // so a folder stored by one call is still there for the next.
        if (!settings && make_tree_for_writers) {
            settings = xml::create_pdoc(nullptr);
            settings->create_default();
        }
        return settings;
    }
    int save_system_settings() override
    {
        // Counted whether or not there is a tree, so the export-folder test can tell whether a
        // folder change was written. It returns 1 only when a tree exists.
        ++saves;
        return settings ? 1 : 0;
    }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<preference_set> user_set;
    std::shared_ptr<xml::pdoc> settings;
    bool make_tree_for_writers = false;
    int saves = 0;
    std::shared_ptr<graphic_manager> manager;

private:
    localisation_table m_table{localisation_table::map_type{}};
};

// An owner with no members of its own. The menu test uses instances of it only as distinct
// identities to key the per-owner menu clones.
class owner_object : public object
{
};

TEST(view_type_2D, identity)
{
    auto type = std::make_shared<view_type_2D>(nullptr, L"2D", L"VIEWTYPE_2D");
    std::wstring text;
    type->get_id(text);
    EXPECT_EQ(text, L"VIEWTYPE_2D");
    type->get_name(text, 5);
    EXPECT_EQ(text, L"2D");
    type->get_display_name(text);
    EXPECT_EQ(text, L"2D");
    // A 2D view type is expected to report 1 both as its flag and as its option.
    EXPECT_EQ(type->get_flag(), 1);
    EXPECT_EQ(type->get_option(), 1);
    // A window even without a cell to hold it; its view type is this one.
    std::shared_ptr<graphics::view_wnd> view;
    // The cell is null, yet a window is expected, and its view type must be this very instance. It
    // is destroyed explicitly at the end.
    type->create_view(view, nullptr, 0);
    ASSERT_TRUE(view);
    std::shared_ptr<graphics::view_type> made_by;
    view->get_view_type(made_by, 0);
    EXPECT_EQ(made_by, type);
    view->destroy_window();
}

TEST(view_type_2D, item_factories_name_their_items_after_the_type)
{
    auto type = std::make_shared<view_type_2D>(nullptr, L"2D", L"VIEWTYPE_2D");
    const auto propagate = type->create_propagate_item();
    const auto synchro = type->create_synchro_item();
    const auto scout = type->create_scout_item();
    ASSERT_TRUE(propagate && synchro && scout);
    EXPECT_EQ(propagate->get_name(), L"VIEWTYPE_2D");
    EXPECT_EQ(synchro->get_name(), L"VIEWTYPE_2D");
    EXPECT_EQ(scout->get_name(), L"VIEWTYPE_2D");
    // The propagate item is expected to carry a "WL" property besides the type's id as its name.
    EXPECT_TRUE(propagate->find_property(L"WL"));
    // Comparing two calls' pointers shows the factory makes no cached item. The viewports below
    // are checked the same way.
    EXPECT_NE(type->create_synchro_item(), synchro) << "a new item each time";
    // The viewport factory makes a 2D viewport of the type's id each time.
    std::shared_ptr<db::hp_viewport_base<wchar_t>> viewport, other;
    type->create_hp_viewport(viewport);
    type->create_hp_viewport(other);
    ASSERT_TRUE(std::dynamic_pointer_cast<view_type_2D_hp_viewport>(viewport));
    EXPECT_EQ(viewport->type_name, L"VIEWTYPE_2D");
    EXPECT_NE(viewport, other);
}

TEST(view_type_2D, one_menu_clone_per_live_owner)
{
    auto type = std::make_shared<view_type_2D>(nullptr, L"2D", L"VIEWTYPE_2D");
    std::shared_ptr<menu> root;
    // With a null owner the type hands back its root menu. The test then adds "EDIT" to it, and
    // the later clones are expected to contain that sub-menu, so the clones are taken from the
    // root as it stands when they are asked for.
    type->get_menu(root, nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get_id(), L"ROOT");
    EXPECT_EQ(root->get_text(), L"root");
    // A sub-menu so that the context reaches every level.
    auto sub = create_menu(nullptr, L"EDIT", L"Edit");
    sub->add_item(L"UNDO", L"Undo", 0, 0, nullptr);
    root->add_item(L"EDIT", L"Edit", 0, 0, sub);

    auto first = std::make_shared<owner_object>();
    auto second = std::make_shared<owner_object>();
    std::shared_ptr<menu> a, again, b;
    type->get_menu(a, first);
    type->get_menu(again, first);
    type->get_menu(b, second);
    ASSERT_TRUE(a && b);
    // The same live owner gets the same clone back. A different owner gets a different clone, and
    // no clone is the root itself.
    EXPECT_EQ(a, again);
    EXPECT_NE(a, b);
    EXPECT_NE(a, root);
    EXPECT_EQ(a->get_user_object(), first);
    const auto holder = a->get_item(0);
    ASSERT_TRUE(holder && holder->has_sub_menu());
    EXPECT_EQ(holder->get_user_object(), first);
    EXPECT_EQ(holder->get_sub_menu()->get_user_object(), first);
    // The owner is expected on every level: the clone, the item holding the sub-menu, the sub-menu
    // and the sub-menu's own item, for each owner separately.
    EXPECT_EQ(holder->get_sub_menu()->get_item(0)->get_user_object(), first);
    EXPECT_EQ(b->get_item(0)->get_sub_menu()->get_item(0)->get_user_object(), second);
    // Cloning leaves the root without a user object.
    EXPECT_EQ(root->get_user_object(), nullptr);

    // An owner that has gone is never matched again; a new owner gets a new clone.
    first.reset();
    auto third = std::make_shared<owner_object>();
    std::shared_ptr<menu> c;
    type->get_menu(c, third);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->get_user_object(), third);
}

TEST(view_type_2D, export_switches)
{
    struct switch_case
    {
        const char* what;
        std::optional<int> temp;
        std::optional<int> custom;
        int template_on;
        int custom_on;
    };
    // Each row sets the "EXPTEMP" and "EXPCUSTOM" bytes in the "VIEWER" group, or leaves them out,
    // and gives the expected switches. Absent keys give template 0 but custom 1. A value of 0
    // turns both off. Any nonzero value, 1 or 2 here, turns both on.
    const switch_case cases[] = {
        {"absent", std::nullopt, std::nullopt, 0, 1},
        {"zero", 0, 0, 0, 0},
        {"one", 1, 1, 1, 1},
        {"two", 2, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = std::make_shared<switch_application>();
        // The "PS_GENERAL" set is filed under "PS" in a fresh user preference set, which
        // get_preference_set hands back.
        app->user_set = db::preference_set_base<wchar_t>::create();
        auto general = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"");
        auto viewer = property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
        if (c.temp)
            viewer->set_uchar(L"EXPTEMP", static_cast<unsigned char>(*c.temp));
        if (c.custom)
            viewer->set_uchar(L"EXPCUSTOM", static_cast<unsigned char>(*c.custom));
        general->add_group(viewer);
        app->user_set->groups[L"PS"].push_back(general);
        // The type is built only after the preferences exist. The switches are then expected to
        // follow them through the application.
        auto type = std::make_shared<view_type_2D>(app, L"2D", L"VIEWTYPE_2D");
        EXPECT_EQ(type->can_export_template(), c.template_on);
        EXPECT_EQ(type->can_export_custom(), c.custom_on);
    }
    // No preference set at all.
    auto type = std::make_shared<view_type_2D>(std::make_shared<switch_application>(), L"2D", L"VIEWTYPE_2D");
    // With no preference set the results match the "absent" row: template 0 and custom 1.
    EXPECT_EQ(type->can_export_template(), 0);
    EXPECT_EQ(type->can_export_custom(), 1);
}

TEST(view_type_2D, registers_once)
{
    auto app = std::make_shared<switch_application>();
    app->manager = create_graphic_manager(app);
    ASSERT_TRUE(app->manager);
    register_view_type_2D(app);
    const auto first = app->manager->find_view_type(L"VIEWTYPE_2D");
    ASSERT_TRUE(std::dynamic_pointer_cast<view_type_2D>(first));
    // The second registration is expected to keep the first instance and leave exactly one view
    // type registered.
    register_view_type_2D(app);
    EXPECT_EQ(app->manager->find_view_type(L"VIEWTYPE_2D"), first);
    EXPECT_EQ(app->manager->get_view_types().size(), 1u);
    // The type holds the application: unregister to let both go.
    app->manager->register_view_type(first, 0);
    // Dropping the manager only after the unregistration lets the manager, the type and the
    // application all be released.
    app->manager.reset();
}

TEST(view_type_2D, export_folders_live_in_the_system_settings)
{
    auto app = std::make_shared<switch_application>();
    auto type = std::make_shared<view_type_2D>(app, L"2D", L"VIEWTYPE_2D");
    // No tree, and none for writers (a settings file that did not read):
    // empty, and setting does nothing.
    type->set_custom_export_folder(L"/tmp/a");
    // There is no tree and no writer tree, so the folder is not kept, it reads back empty, and
    // nothing is saved.
    EXPECT_EQ(type->get_custom_export_folder(), L"");
    EXPECT_EQ(app->saves, 0);

    // No settings file: the first folder set makes the tree, with "System"
    // and "Folders", and writes it.
    app->make_tree_for_writers = true;
    // With `make_tree_for_writers` set, the setter gets a fresh default tree, stores the folder
    // and saves once, so the count goes from 0 to 1.
    type->set_templated_export_folder(L"/tmp/first");
    EXPECT_EQ(type->get_templated_export_folder(), L"/tmp/first");
    EXPECT_EQ(app->saves, 1);

    // The tree is replaced by one that has "System" but no "Folders", to show the setter adds the
    // missing level itself.
    app->settings = xml::create_pdoc(nullptr);
    ASSERT_TRUE(app->settings && app->settings->create_default());
    ASSERT_TRUE(app->settings->set_dictionary(L"System", app->settings->new_dictionary()));
    // No "Folders" node yet: it is made.
    type->set_templated_export_folder(L"/tmp/t");
    EXPECT_EQ(type->get_templated_export_folder(), L"/tmp/t");
    // Each successful set saves once, so the count is now 2.
    EXPECT_EQ(app->saves, 2);

    {
        auto system = app->settings->get_dictionary(L"System");
        ASSERT_TRUE(system && system->set_dictionary(L"Folders", app->settings->new_dictionary()));
        // The changed "System" dictionary is written back into the tree, so the tree now holds
        // both levels before the setters run.
        ASSERT_TRUE(app->settings->set_dictionary(L"System", system));
        ASSERT_TRUE(app->settings->get_dictionary(L"System")->get_dictionary(L"Folders"));
    }
    type->set_templated_export_folder(L"/tmp/t");
    type->set_custom_export_folder(L"/tmp/c");
    EXPECT_EQ(type->get_templated_export_folder(), L"/tmp/t");
    EXPECT_EQ(type->get_custom_export_folder(), L"/tmp/c");
    // Each folder is read straight from the tree under its own key in "Folders", showing where the
    // setters put them.
    const auto folders = app->settings->get_dictionary(L"System")->get_dictionary(L"Folders");
    EXPECT_EQ(folders->get_string(L"2D View templated export folder"), L"/tmp/t");
    EXPECT_EQ(folders->get_string(L"2D View custom export folder"), L"/tmp/c");
}

} // namespace
