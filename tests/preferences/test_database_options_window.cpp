// The database options window over plain fields: a tab for each database
// view type that offers a page, after "General"; a rebound set and notify
// flag reaching every page; a changed group of the edited set reaching the
// view types' pages (and nothing else reloaded); the set held weakly; and
// the scroll state of the area that holds the pages.

#include "core/runtime/event_bus.h"
#include "database/view/database_view_type.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/database_view_type_preference_wnd.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "platform/control_messages.h"
#include "preferences/property_sets/database_options_wnd.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace vemi::testing {
namespace {

// The editor application with a real event bus and a view type registry.
class options_application final : public editor_application
{
public:
    int add_listener(int event_id, void* data, event_listener callback) override
    {
        return bus.add_listener(event_id, data, callback);
    }
    void remove_listener(int event_id, void* data) override { bus.remove_listener(event_id, data); }
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        editor_application::broadcast(event_id, a, b);
        return bus.broadcast(shared_from_this(), event_id, a, b);
    }
    std::shared_ptr<db::preference_set_base<wchar_t>> get_preference_set(
        std::shared_ptr<db::preference_set_base<wchar_t>>*) const override
    {
        return user;
    }
    std::shared_ptr<database_view_type_manager> get_database_view_type_manager() const override { return types; }

    core::event_bus bus;
    std::shared_ptr<db::preference_set_base<wchar_t>> user;
    std::shared_ptr<database_view_type_manager> types;
};

// A view type page that records what reaches it.
class recording_page final : public database_view_type_preference_wnd
{
public:
    using database_view_type_preference_wnd::database_view_type_preference_wnd;
    void load() override { ++loads; }
    void on_group_changed(const std::shared_ptr<property_map_base<wchar_t>>& group) override
    {
        groups.push_back(group);
    }
    int loads = 0;
    std::vector<std::shared_ptr<property_map_base<wchar_t>>> groups;
};

// A view type with a page (or without one, `offers_page` false).
class page_type final : public database_view_type
{
public:
    page_type(std::shared_ptr<application> app, std::wstring id, std::wstring name, bool offers_page)
        : database_view_type(std::move(app), std::move(id), std::move(name)), m_offers(offers_page)
    {
    }
    std::shared_ptr<database_view_type_wnd> create_window(const std::shared_ptr<base_wnd>&) override { return nullptr; }
    std::shared_ptr<database_view_type_preference_wnd> create_preference_window(
        const std::shared_ptr<db::preference_set_base<wchar_t>>& set, int notify) override
    {
        if (!m_offers)
            return nullptr;
        made = std::make_shared<recording_page>(shared_from_this(), set, notify);
        return made;
    }
    std::shared_ptr<recording_page> made;

private:
    bool m_offers;
};

// The general page as plain fields.
class general_fields final : public database_options_general_wnd
{
public:
    using database_options_general_wnd::database_options_general_wnd;
    void set_control_text(int, const std::wstring&) override {}
    std::wstring get_control_text(int) override { return {}; }
    void set_control_value(int id, int value) override { values[id] = value; }
    int get_control_value(int id) override { return values.count(id) ? values[id] : -1; }
    void add_control_choice(int, const std::wstring&) override {}
    void refresh_list(int) override {}
    void get_list_selection(int, std::vector<int>&) override {}
    std::vector<std::wstring> select_modalities() override { return {}; }
    std::map<int, int> values;
};

class options_fields final : public database_options_wnd
{
public:
    using database_options_wnd::database_options_wnd;
    // As the dialog side: each page's dialog is made, which initialises it.
    void add_page(const std::wstring& title, const std::shared_ptr<wnd>& page) override
    {
        tabs.push_back(title);
        page->on_init();
    }
    std::shared_ptr<database_options_general_wnd> create_general_page() override
    {
        general = std::make_shared<general_fields>(get_application(), get_property_set(), notify);
        return general;
    }
    void load_values() override { ++full_loads; }
    std::vector<std::wstring> tabs;
    std::shared_ptr<general_fields> general;
    int full_loads = 0;
};

std::shared_ptr<db::property_set_base<wchar_t>> view_types_set(const wchar_t* modalities)
{
    auto set = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_DB_VIEWTYPES",
                                                               L"Database View types");
    auto general = property_map_base<wchar_t>::create(L"GENERAL", true, -1, 0);
    general->set_string(L"MODALITIES", modalities);
    general->set_int(L"AUTOREFRESH", 0);
    general->set_int(L"LIMIT", 500);
    set->add_group(general);
    set->add_group(property_map_base<wchar_t>::create(L"OSDBTYPE_STUDIES_SERIES_ICONS", true, -1, 0));
    return set;
}

std::shared_ptr<db::preference_set_base<wchar_t>> user_set_holding(
    const std::shared_ptr<db::property_set_base<wchar_t>>& set)
{
    auto user = db::preference_set_base<wchar_t>::create();
    user->groups[L"PS"].push_back(set);
    return user;
}

struct window_fixture
{
    std::shared_ptr<options_application> app = std::make_shared<options_application>();
    std::shared_ptr<db::property_set_base<wchar_t>> set = view_types_set(L"CT|MR");
    std::shared_ptr<page_type> first;
    std::shared_ptr<page_type> without_page;
    std::shared_ptr<page_type> second;
    std::shared_ptr<options_fields> window;

    window_fixture()
    {
        app->user = user_set_holding(set);
        app->types = create_database_view_type_manager(app, L"DB view types");
        first = std::make_shared<page_type>(app, L"FIRST", L"Studies/Series/Icons", true);
        without_page = std::make_shared<page_type>(app, L"PLAIN", L"Plain", false);
        second = std::make_shared<page_type>(app, L"SECOND", L"Second View", true);
        for (const auto& t : {first, without_page, second})
            app->types->set(t, 1);
        window = std::make_shared<options_fields>(app, set, 1);
        window->on_init();
    }
    ~window_fixture() { window->on_destroy(); }
};

} // namespace

TEST(database_options_window, every_view_type_with_a_page_gets_a_tab_after_general)
{
    window_fixture f;
    EXPECT_EQ(f.window->tabs, (std::vector<std::wstring>{L"General", L"Studies/Series/Icons", L"Second View"}));
    ASSERT_EQ(f.window->pages().size(), 3u);
    EXPECT_EQ(f.window->pages()[1].window, f.first->made);
    EXPECT_EQ(f.window->pages()[2].window, f.second->made);
    // The view types' pages reach the edited set through the user's
    // preference set, with the window's notify flag.
    for (const auto& made : {f.first->made, f.second->made}) {
        ASSERT_TRUE(made);
        EXPECT_EQ(made->get_property_set(), f.app->user);
        EXPECT_EQ(made->get_notify_flag(), 1);
    }

    // A set that belongs to no preference set of the application still
    // reaches the pages, through a preference set of the window's own.
    f.app->user.reset();
    const auto own = f.window->page_preference_set(f.set);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->find_property_set(L"PS_DB_VIEWTYPES"), f.set);
}

TEST(database_options_window, a_rebound_set_and_flag_reach_every_page)
{
    window_fixture f;
    auto other = view_types_set(L"US");
    f.app->user = user_set_holding(other);
    const int loads_before = f.first->made->loads;
    f.window->set_property_set(other, 0);

    EXPECT_EQ(f.window->get_property_set(), other);
    EXPECT_EQ(f.window->notify, 0) << "the flag given with the set replaces the old one";
    EXPECT_EQ(f.window->general->notify, 0);
    EXPECT_EQ(f.window->general->get_control_value(9), 0) << "CT is no longer checked";
    EXPECT_EQ(f.window->general->get_control_value(36), 1) << "US is";
    for (const auto& made : {f.first->made, f.second->made}) {
        EXPECT_EQ(made->get_property_set(), f.app->user);
        EXPECT_EQ(made->get_notify_flag(), 0);
    }
    EXPECT_EQ(f.first->made->loads, loads_before + 1);

    // Changes made through the general page are now silent.
    f.app->events.clear();
    f.window->general->values[9] = 1;
    f.window->general->on_modality_check(9);
    EXPECT_TRUE(f.app->events.empty());
}

TEST(database_options_window, a_changed_group_reaches_the_view_pages_and_reloads_nothing_else)
{
    window_fixture f;
    const auto group = f.set->find_group(L"OSDBTYPE_STUDIES_SERIES_ICONS");
    ASSERT_TRUE(group);
    // Another editor of the same set announces a change of the group.
    f.app->broadcast(102, reinterpret_cast<std::intptr_t>(static_cast<db::item_base<wchar_t>*>(f.set.get())),
                     reinterpret_cast<std::intptr_t>(group.get()));
    for (const auto& made : {f.first->made, f.second->made}) {
        ASSERT_EQ(made->groups.size(), 1u);
        EXPECT_EQ(made->groups[0], group);
    }
    EXPECT_EQ(f.window->full_loads, 0);

    // A change of another set passes nothing on; neither does one without
    // a group, which passes an empty part.
    auto other = view_types_set(L"");
    f.app->broadcast(102, reinterpret_cast<std::intptr_t>(static_cast<db::item_base<wchar_t>*>(other.get())),
                     reinterpret_cast<std::intptr_t>(other->find_group(L"GENERAL").get()));
    EXPECT_EQ(f.first->made->groups.size(), 1u);
    f.app->broadcast(102, reinterpret_cast<std::intptr_t>(static_cast<db::item_base<wchar_t>*>(f.set.get())), 0);
    ASSERT_EQ(f.first->made->groups.size(), 2u);
    EXPECT_EQ(f.first->made->groups[1], nullptr);
}

TEST(database_options_window, the_edited_set_is_held_weakly)
{
    auto app = std::make_shared<options_application>();
    auto set = view_types_set(L"CT");
    const std::weak_ptr<db::property_set_base<wchar_t>> watch = set;
    app->user = user_set_holding(set);
    auto window = std::make_shared<options_fields>(app, set, 1);
    window->on_init();
    set.reset();
    EXPECT_FALSE(watch.expired()) << "the user's preference set keeps it";
    app->user.reset();
    EXPECT_TRUE(watch.expired()) << "the editor does not";
    EXPECT_EQ(window->get_property_set(), nullptr);
    // A change announced for no set now finds the editor's (gone) set.
    window->general->values[9] = 0;
    window->general->on_modality_check(9);
    window->on_destroy();
}

TEST(database_options_window, the_page_area_scrolls_within_the_shown_page)
{
    namespace sb = platform::sb;
    database_option_scroll_state s;
    EXPECT_EQ(s.content_width, 1500);
    EXPECT_EQ(s.content_height, 1500);
    // A page 500 x 420 in an area 400 x 300 with bars 16 thick: both bars.
    s.set_content(500, 420);
    s.set_client(400, 300, 16);
    EXPECT_EQ(s.visible_width, 384);
    EXPECT_EQ(s.visible_height, 284);
    EXPECT_EQ(s.largest(true), 136);
    EXPECT_EQ(s.largest(false), 116);

    struct step
    {
        bool vertical;
        int code;
        int value;
        int expected;
        bool moved;
    };
    constexpr step steps[] = {
        {true, sb::line_down, 0, 8, true},   {true, sb::line_up, 0, 0, true},
        {true, sb::line_up, 0, 0, false},    {true, sb::page_down, 0, 136, true},
        {true, sb::top, 0, 0, true},         {true, sb::thumb_track, 50, 50, true},
        {true, 999, 3, 74, true},            {true, 998, 20, 0, true},
        {true, sb::bottom, 0, 136, true},    {true, sb::end_scroll, 0, 136, false},
        {false, sb::thumb_position, 500, 116, true}, {false, sb::page_up, 0, 0, true},
    };
    for (const step& st : steps) {
        EXPECT_EQ(s.scroll(st.vertical, st.code, st.value), st.moved) << st.code << " " << st.value;
        EXPECT_EQ(st.vertical ? s.vertical_position : s.horizontal_position, st.expected)
            << st.code << " " << st.value;
    }

    // The wheel: 8 pixels a whole notch, forward towards the top.
    s.set_content(500, 420);
    EXPECT_EQ(s.vertical_position, 0);
    EXPECT_FALSE(s.wheel(60)) << "part of a notch";
    EXPECT_TRUE(s.wheel(-240));
    EXPECT_EQ(s.vertical_position, 16);
    EXPECT_TRUE(s.wheel(120));
    EXPECT_EQ(s.vertical_position, 8);

    // A page that fits: no bars, nothing scrolls.
    s.set_content(300, 200);
    s.set_client(400, 300, 16);
    EXPECT_EQ(s.visible_width, 400);
    EXPECT_EQ(s.visible_height, 300);
    EXPECT_FALSE(s.scroll(true, sb::line_down, 0));
    EXPECT_FALSE(s.wheel(-120));
    // Only taller than the area: the vertical bar narrows the view, which
    // then needs no horizontal bar when the page is narrow enough.
    s.set_content(390, 420);
    s.set_client(400, 300, 16);
    EXPECT_EQ(s.visible_width, 384);
    EXPECT_EQ(s.visible_height, 284) << "390 no longer fits in 384";
    s.set_content(380, 420);
    s.set_client(400, 300, 16);
    EXPECT_EQ(s.visible_height, 300);
}

} // namespace vemi::testing
