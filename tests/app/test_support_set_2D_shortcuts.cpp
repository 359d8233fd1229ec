// The shortcut defaults over the "2D" support set: an "IMGTOOL" entry with
// the tool's default for every tool but the page slider's, titled in the
// language of the start-up.

#include "app_test_support.h"

#include "app/default_property_sets.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/graphic_manager.h"
#include "support/temp_folder.h"
#include "viewer/container/container_support_set_2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemi::test {
namespace {

// Builds an application whose start-up locale is French, registers the 2D support set, builds the
// default property sets and checks the IMGTOOL shortcut group: its entry names and their order,
// and for five tools the default title, modifiers and mouse buttons.
TEST(support_set_2D_shortcuts, every_tool_but_the_slider_has_an_entry_with_its_default)
{
    temp_folder folder;
    auto app = make_app(folder.path(), "fr_FR.UTF-8");
    ASSERT_TRUE(app->get_graphic_manager());
    // The defaults are built only after the 2D set is registered and reachable through the support
    // set source.
    viewer::register_container_support_set_2D(app);
    const auto manager = app->get_graphic_manager();
    app->set_support_set_source([manager] { return manager->get_container_support_sets(); });
    create_default_property_sets(*app);
    auto ps = app->get_default_preference_set()->find_property_set(L"PS_SHORTCUTS");
    ASSERT_TRUE(ps);
    auto tools = ps->find_group(L"IMGTOOL");
    ASSERT_TRUE(tools);
    std::vector<std::wstring> names;
    // for_each yields names in the group's own order, so the expectation below checks order as
    // well as membership, with NAME and MOUSE ahead of the tool entries.
    tools->for_each([&](const std::wstring& name, const auto&) { names.push_back(name); });
    EXPECT_EQ(names, (std::vector<std::wstring>{L"NAME", L"MOUSE", L"IMGTOOL_SELECT_ANNOTATION", L"IMGTOOL_WINDOW_LEVEL",
                                                L"IMGTOOL_PAN", L"IMGTOOL_ROTATE", L"IMGTOOL_ZOOM", L"IMGTOOL_SCOPE",
                                                L"IMGTOOL_FRAME"}));
    struct expected_entry
    {
        const wchar_t* id;
        const wchar_t* title;
        int modifiers;
        int buttons;
    };
    for (const expected_entry& e : {expected_entry{L"IMGTOOL_WINDOW_LEVEL", L"Fenêtrage", 4, 1},
                                    expected_entry{L"IMGTOOL_ZOOM", L"Zoom", 4, 2},
                                    expected_entry{L"IMGTOOL_PAN", L"Déplacement", 0, 2},
                                    expected_entry{L"IMGTOOL_SCOPE", L"Loupe", 0, 2},
                                    expected_entry{L"IMGTOOL_ROTATE", L"Rotation", 0, 0}}) {
        int error = 0;
        const auto p = tools->get_property(e.id);
        ASSERT_TRUE(p);
        const auto s = p->get_shortcut(error);
        // The shortcut's id carries the title in the start-up language, hence the French strings.
        EXPECT_EQ(s.id, e.title);
        EXPECT_EQ(s.modifiers, e.modifiers);
        EXPECT_EQ(s.mouse_buttons, e.buttons);
        // Every checked default has key -1 beside its modifiers and buttons.
        EXPECT_EQ(s.key, -1);
    }
    // Reached only when every ASSERT above passes, as a failing ASSERT returns from the test.
    viewer::unregister_container_support_set_2D(app);
}

} // namespace
} // namespace vemi::test
