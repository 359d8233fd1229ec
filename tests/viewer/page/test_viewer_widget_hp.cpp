// The viewer toolbar's hanging-protocol widget: the protocol menu of the
// current patient under its headings, the applied protocol's layouts, and
// the choice handed to the viewer page type.

#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "entities/opened_image.h"
#include "entities/opened_study.h"
#include "viewer/page/oviewer_widget_hp.h"
#include "viewer/view2d/view_menu_test_support.h"
#include "viewer_widget_test_support.h"

namespace {

using namespace vemi;
using namespace vemi::widget_testing;
using hp_t = db::ohanging_protocol_base_1_0_0_0<wchar_t>;

// Returns whatever session and node manager a test assigns; both stay null until a test fills
// them.
class hp_app : public menu_app
{
public:
    std::shared_ptr<session> get_current_session() const override { return current_session; }
    std::shared_ptr<node_manager> get_node_manager() const override { return nodes; }
    std::shared_ptr<session> current_session;
    std::shared_ptr<node_manager> nodes;
};

using view_menu_testing::session_node;
using view_menu_testing::test_session;

// Records only enable_group calls; -9 marks a group never touched, and group 1 is the protocol
// button.
class recording_hp : public oviewer_page_type_toolbar_widget_protocols_wnd
{
public:
    using oviewer_page_type_toolbar_widget_protocols_wnd::oviewer_page_type_toolbar_widget_protocols_wnd;
    void enable_group(int group, std::int32_t enabled) override { enabled_groups[group] = enabled; }
    int enabled_groups[2] = {-9, -9};
};

using hp_window = with_container<recording_hp>;

// Registers one fake page type under 1, makes the container current, and gives Chest three layouts
// and a shortcut. Off is inactive. The user set's HP group holds Chest and Off.
struct hp_world
{
    std::shared_ptr<hp_app> app = std::make_shared<hp_app>();
    std::shared_ptr<fake_page_type> type;
    std::shared_ptr<fake_container> container;
    std::shared_ptr<oviewer_page_type_toolbar_widget_protocols> factory;
    std::shared_ptr<hp_window> window;
    std::shared_ptr<opened_patient> patient = opened_patient::create();
    std::shared_ptr<opened_study> study = opened_study::create();
    std::shared_ptr<graphics::image> shown = graphics::image::create(L"image");
    std::shared_ptr<hp_t> chest = hp_t::create(L"HP", L"1.0.0.0", L"H1", L"Chest");
    std::shared_ptr<hp_t> off = hp_t::create(L"HP", L"1.0.0.0", L"H2", L"Off");
    std::shared_ptr<hp_t> site_hp = hp_t::create(L"HP", L"1.0.0.0", L"S1", L"Site HP");

    hp_world()
    {
        // The page type manager must exist before the fake type is registered in it; the
        // destructor resets it.
        app->page_types = std::make_shared<page_type_manager>(app, L"PAGE TYPES", 0, 0);
        app->table = localisation_table{localisation_table::map_type{
            {"PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_USER", L"Protocols - Personal"},
            {"PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_SITE", L"Protocols - "},
            {"PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_LOCAL", L"Local"},
            {"PG_VIEWER_TOOLBAR_WIDGET_HP_MENU_LAYOUT", L"Layouts"},
        }};
        type = std::make_shared<fake_page_type>(app);
        app->page_types->set(type, 1);
        container = std::make_shared<fake_container>(app);
        factory = std::make_shared<oviewer_page_type_toolbar_widget_protocols>(app, L"Hanging Protocols");
        window = std::make_shared<hp_window>(factory);
        window->set_host_callback(&count_host_call);
        window->current = container;
        for (const wchar_t* name : {L"One", L"Two", L"Three"})
            chest->add_layout(chest->create_layout(name));
        // 'C' with modifiers 4 appears in the menu as "key 67+4", 67 being the character code of
        // 'C'.
        chest->shortcut_key = 'C';
        chest->shortcut_modifiers = 4;
        // Inactive, so Off is left out of every menu and is never applied when chosen.
        off->active = 0;
        app->user_set = db::preference_set_base<wchar_t>::create();
        app->user_set->groups[L"HP"] = {chest, off};
        // The container's current image leads to its study and patient.
        patient->add_study(study);
        auto series = opened_series::create();
        study->add_series(series);
        auto image = opened_image::create();
        series->set_image(image, 0, 1);
        shown->set_opened_image(image);
        container->current_image = shown;
        host_calls = 0;
    }
    ~hp_world() { app->page_types.reset(); }

    // Each dumped line is the id, the quoted text, the enabled and checked digits, and an optional
    // shortcut key.
    std::wstring menu() { return dump(window->build_protocol_menu()); }
    void choose(const std::wstring& id)
    {
        // A bare item carrying only the id is enough for apply_protocol_item, which decides by the
        // id alone.
        auto item = vemi::create_menu_item(id, L"", 0, 0, nullptr);
        oviewer_page_type_toolbar_widget_protocols_wnd::apply_protocol_item(
            item, std::static_pointer_cast<oviewer_page_type_toolbar_widget_protocols_wnd>(window));
    }
};

TEST(viewer_widget_hp, the_button_needs_a_patient)
{
    hp_world w;
    // With an image leading to a patient the button is enabled. Without the image it is disabled
    // and the menu is empty. With no container it stays disabled.
    w.window->update_state();
    EXPECT_EQ(w.window->enabled_groups[1], 1);
    w.container->current_image.reset();
    w.window->update_state();
    EXPECT_EQ(w.window->enabled_groups[1], 0);
    EXPECT_EQ(w.menu(), L"");
    w.window->current.reset();
    w.window->update_state();
    EXPECT_EQ(w.window->enabled_groups[1], 0);
}

TEST(viewer_widget_hp, headings_and_owner_titles)
{
    struct row
    {
        bool user_is_default;
        bool site;
        bool session; // a session node "Room" under "Hospital"
        const wchar_t* expected;
    };
    // With only the default set there are no headings. Once a site set exists, each group gets a
    // "00" heading and its items are indented four spaces. The site owner is "Local" when the user
    // set is the default or there is no session. Otherwise it is the session node's name with its
    // parent in parentheses, "Room (Hospital)".
    const row rows[] = {
        // The default set and no site set: no heading, no indent.
        {true, false, false, L"VIEW|HANGING_PROTOCOL|USER|H1 'Chest' 10 key 67+4\n"},
        // The default set with a site set (a first run): each heading names
        // its own group, the site's as this workstation's.
        {true, true, true,
         L"VIEW|HANGING_PROTOCOL|USER 'Protocols - Personal' 00\n"
         L"VIEW|HANGING_PROTOCOL|USER|H1 '    Chest' 10 key 67+4\n"
         L"VIEW|HANGING_PROTOCOL|SITE 'Protocols - Local' 00\n"
         L"VIEW|HANGING_PROTOCOL|SITE|S1 '    Site HP' 10\n"},
        {false, true, true,
         L"VIEW|HANGING_PROTOCOL|USER 'Protocols - Personal' 00\n"
         L"VIEW|HANGING_PROTOCOL|USER|H1 '    Chest' 10 key 67+4\n"
         L"VIEW|HANGING_PROTOCOL|SITE 'Protocols - Room (Hospital)' 00\n"
         L"VIEW|HANGING_PROTOCOL|SITE|S1 '    Site HP' 10\n"},
        // No session: the site's protocols are this workstation's.
        {false, true, false,
         L"VIEW|HANGING_PROTOCOL|USER 'Protocols - Personal' 00\n"
         L"VIEW|HANGING_PROTOCOL|USER|H1 '    Chest' 10 key 67+4\n"
         L"VIEW|HANGING_PROTOCOL|SITE 'Protocols - Local' 00\n"
         L"VIEW|HANGING_PROTOCOL|SITE|S1 '    Site HP' 10\n"},
    };
    for (const auto& r : rows) {
        hp_world w;
        if (r.user_is_default)
            w.app->default_set = w.app->user_set;
        if (r.site) {
            w.app->site_set = db::preference_set_base<wchar_t>::create();
            w.app->site_set->groups[L"HP"] = {w.site_hp};
        }
        std::shared_ptr<session_node> room;
        if (r.session) {
            // Builds the node tree root → Hospital → Room; Room owns the test session, which
            // becomes the current session.
            w.app->nodes = std::make_shared<onode_manager>(w.app);
            auto hospital = std::make_shared<session_node>(w.app, L"Hospital");
            room = std::make_shared<session_node>(w.app, L"Room", std::make_shared<test_session>());
            ASSERT_TRUE(hospital->set_parent(w.app->nodes->get_root(), 0));
            ASSERT_TRUE(room->set_parent(hospital, 0));
            w.app->current_session = room->own_session;
        }
        EXPECT_EQ(w.menu(), r.expected);
        // Detaches Room from the tree at the end of each row that built it.
        if (room)
            room->set_parent(nullptr, 0);
    }
}

TEST(viewer_widget_hp, the_applied_protocol_and_its_layouts)
{
    hp_world w;
    w.app->default_set = w.app->user_set;
    w.type->protocol = w.chest;
    w.type->layout = w.chest->get_layouts()[1];
    // The applied protocol is checked ("11") and followed by a Layouts heading. Its layouts are
    // indented under that heading, and the current one, index 1 "Two", is checked.
    EXPECT_EQ(w.menu(), L"VIEW|HANGING_PROTOCOL|USER|H1 'Chest' 11 key 67+4\n"
                        L"VIEW|HANGING_PROTOCOL|LAYOUTS 'Layouts' 00\n"
                        L"VIEW|HANGING_PROTOCOL|LAYOUTS|0 '    One' 10\n"
                        L"VIEW|HANGING_PROTOCOL|LAYOUTS|1 '    Two' 11\n"
                        L"VIEW|HANGING_PROTOCOL|LAYOUTS|2 '    Three' 10\n");
    // A current protocol that does not match (inactive here) is not marked.
    w.type->protocol = w.off;
    // With Off current, Chest is unchecked and the layout section is gone, since layouts appear
    // only for the marked protocol.
    EXPECT_EQ(w.menu(), L"VIEW|HANGING_PROTOCOL|USER|H1 'Chest' 10 key 67+4\n");
}

TEST(viewer_widget_hp, choices_go_to_the_page_type)
{
    hp_world w;
    // The LAYOUTS rows resolve against the page type's current protocol, Chest.
    w.type->protocol = w.chest;
    struct row
    {
        const wchar_t* id;
        bool applied;
        int layout; // -1: none
    };
    const row rows[] = {
        {L"VIEW|HANGING_PROTOCOL|LAYOUTS|2", true, 2},   // the third layout
        {L"VIEW|HANGING_PROTOCOL|LAYOUTS|7", true, -1},  // out of range: none
        {L"VIEW|HANGING_PROTOCOL|LAYOUTS|x", true, 0},   // no number reads as 0
        {L"VIEW|HANGING_PROTOCOL|USER|H1", true, -1},
        {L"VIEW|HANGING_PROTOCOL|USER|H2", false, -1},   // inactive: never chosen
        {L"VIEW|HANGING_PROTOCOL|USER", false, -1},      // a heading
        {L"VIEW|HANGING_PROTOCOL|SITE|H1", false, -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        w.type->opened.clear();
        w.choose(r.id);
        // ASSERT so that opened[0] below is never read from an empty list.
        ASSERT_EQ(w.type->opened.size(), r.applied ? 1u : 0u);
        if (!r.applied)
            continue;
        EXPECT_EQ(w.type->opened[0].protocol, w.chest);
        EXPECT_EQ(w.type->opened[0].layout, r.layout < 0 ? nullptr : w.chest->get_layouts()[r.layout]);
        // The study handed over is the one reached from the container's current image.
        EXPECT_EQ(w.type->opened[0].study, w.study);
        EXPECT_EQ(w.type->opened[0].apply, 1);
    }
    // Without a patient nothing is applied.
    w.type->opened.clear();
    // Dropping the image drops the patient, so even an active protocol is not applied.
    w.container->current_image.reset();
    w.choose(L"VIEW|HANGING_PROTOCOL|USER|H1");
    EXPECT_TRUE(w.type->opened.empty());
}

} // namespace
