// The list pages of the user preferences window without their dialog: the
// control operations write plain fields, the item editor answers from a
// script, the source answers from a script of statuses, and the message
// boxes are recorded.

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node_base.h"
#include "core/managers/session.h"
#include "core/runtime/operation_result.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "core/values/unknown_custom_property_value.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "preferences/property_sets/property_set_wnd.h"
#include "preferences/window/ouser_preference_container_page_wnd.h"
#include "preferences/window/ouser_preference_list_page_wnd.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "preferences/window/preference_sessions.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace vemi::testing {
namespace {

using item_pointer = std::shared_ptr<db::preference_item_base<wchar_t>>;
using set_pointer = std::shared_ptr<db::preference_set_base<wchar_t>>;

// One scripted answer of the source: status and code.
struct scripted_answer
{
    // 0 is success, and is the answer given when the script is empty; any other value fails the
    // request.
    int status = 0;
    // The tests use 400 for a timeout and 502 for an expired session; the source itself only
    // passes the code on.
    int code = 0;
};

class lists_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return L"status"; }
    std::shared_ptr<preference_set> get_default_preference_set() const override { return default_set; }
    // Fills *site with site_set when asked, and returns local_set when one is set, else
    // default_set; the container fixture sets local_set so its page works on that set.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            *site = site_set;
        return local_set ? local_set : default_set;
    }
    // Makes a fresh "WL" item with the given id and name, through the same factory the tests use.
    std::shared_ptr<preference_item> create_window_level(const std::wstring& id, const std::wstring& name) override
    {
        auto item = db::create_preference_item<wchar_t>(L"WL", L"1.0.0.0");
        item->header().id = id;
        item->name = name;
        return item;
    }
    // Records the text, then answers from box_answers in order, falling back to 1 once the queue
    // is empty; confirmations and "Try Again" offers are steered through this queue.
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring&,
                         const std::wstring&, const std::wstring&, int) override
    {
        messages.push_back(text);
        const int answer = box_answers.empty() ? 1 : box_answers.front();
        if (!box_answers.empty())
            box_answers.pop_front();
        return answer;
    }
    // Keeps every listener so broadcast can call it; remove_listener erases by event id and data
    // together.
    int add_listener(int event_id, void* data, event_listener callback) override
    {
        listeners.push_back({event_id, data, callback});
        return 1;
    }
    void remove_listener(int event_id, void* data) override
    {
        std::erase_if(listeners, [&](const listener& l) { return l.id == event_id && l.data == data; });
    }
    // Records only the event id and first argument, then calls each listener for that id; the loop
    // runs over a copy so a callback that adds or removes listeners does not disturb it.
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        events.push_back({event_id, a});
        auto self = shared_from_this();
        for (const listener& l : std::vector<listener>(listeners))
            if (l.id == event_id)
                l.callback(self, event_id, l.data, a, b);
        return 0;
    }
    struct listener
    {
        int id;
        void* data;
        event_listener callback;
    };
    std::vector<listener> listeners;
    // Both run paths answer every request at once through answer and report 0, so the page sees
    // each request's status in order.
    int run_connection_task(const std::shared_ptr<connection>&, std::list<connection_request_base*>& requests,
                            const std::shared_ptr<wnd>&,
                            std::list<std::shared_ptr<connection_response_base>>& responses) override
    {
        for (connection_request_base* r : requests)
            responses.push_back(answer(*r));
        return 0;
    }
    int run_connection_task_ex(const std::shared_ptr<connection>&, connection_request_base& request,
                               const std::shared_ptr<wnd>&,
                               std::list<std::shared_ptr<connection_response_base>>& responses, int) override
    {
        responses.push_back(answer(request));
        return 0;
    }

    // The source: each request takes the next scripted answer; a success
    // gives the item back with the id "SRC<n>" when it had none.
    std::shared_ptr<connection_response_base> answer(connection_request_base& request)
    {
        sent.push_back(request.command);
        sessions.push_back(request.session_id);
        const scripted_answer a = answers.empty() ? scripted_answer{} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        // Status and code come from the script; a failed answer carries no item back.
        auto response = std::make_shared<connection_response_base>(-1);
        response->status = a.status;
        response->error_code = a.code;
        int error = 0;
        auto item = std::dynamic_pointer_cast<db::preference_item_base<wchar_t>>(
            request.parameters().get_custom_value(L"item", error));
        if (a.status == 0 && item) {
            // The reply is a clone, so the item the page sent and the one it gets back are
            // separate objects.
            auto reply = std::dynamic_pointer_cast<db::preference_item_base<wchar_t>>(item->clone());
            if (reply->id().empty())
                reply->header().id = L"SRC" + std::to_wstring(sent.size());
            response->parameters().set_custom_value(L"item", reply);
        }
        return response;
    }

    localisation_table table = core::load_builtin_localisation_table(L"EN");
    set_pointer default_set = db::preference_set_base<wchar_t>::create();
    set_pointer local_set;
    set_pointer site_set;
    std::deque<scripted_answer> answers;
    std::deque<int> box_answers;
    std::vector<std::wstring> sent;
    std::vector<std::wstring> sessions;
    std::vector<std::wstring> messages;
    std::vector<std::pair<int, std::intptr_t>> events;
};

class list_session final : public session
{
public:
    // Only the identifier is shown; requests carry it as their session id.
    explicit list_session(std::wstring id) : m_id(std::move(id)) {}
    std::wstring get_identifier() const override { return m_id; }

private:
    std::wstring m_id;
};

// A connection with a fixed name and no type, enough for node_base and for the target the page
// builds.
class list_connection final : public connection
{
public:
    using connection::connection;
    std::wstring get_name() const override { return L"list"; }
    std::shared_ptr<connection_type> get_type() const override { return nullptr; }
    void set_in_tree(int) override {}
};

// A source node whose sign-ins answer scripted states (state 0 opens the
// session "S2").
class list_node final : public node_base
{
public:
    list_node(std::shared_ptr<application> app, std::shared_ptr<connection> conn)
        : node_base(app, {}, L"NODE", L"Archive", L"SRC-1", conn), link(std::move(conn))
    {
    }
    std::shared_ptr<connection> get_connection() override { return link; }
    std::shared_ptr<session> get_session() override { return current; }
    // Counts each sign-in and takes the next scripted state, 4 when none is left; state 0 replaces
    // the session with "S2", so a resent request carries "S2" instead of "S1".
    operation_result get_result_a(std::intptr_t, std::intptr_t) override
    {
        ++sign_in_count;
        operation_result r{4, 0, {}};
        if (!sign_ins.empty()) {
            r.state = sign_ins.front();
            sign_ins.pop_front();
        }
        if (r.state == 0)
            current = std::make_shared<list_session>(L"S2");
        return r;
    }
    std::shared_ptr<connection> link;
    // Every node starts signed in with "S1".
    std::shared_ptr<session> current = std::make_shared<list_session>(L"S1");
    std::deque<int> sign_ins;
    int sign_in_count = 0;
};

// The page with its controls as fields.
class list_host final : public ouser_preference_list_page_wnd
{
public:
    using ouser_preference_list_page_wnd::ouser_preference_list_page_wnd;

    // Each hook writes a field, so a test reads which group shows, which buttons are enabled and
    // which columns were added.
    void set_single_group(int single) override { single_group = single; }
    void set_control_text(int code, const std::wstring& value) override { texts[code] = value; }
    void enable_control(int code, int enable) override { enabled[code] = enable; }
    void add_column(const std::wstring& title, int width) override { columns.push_back({title, width}); }
    void remove_columns() override { columns.clear(); }
    void refresh_lists(int) override { ++refreshes; }
    // Selection per group number; the tests use 11 for the application's default set and 4 for the
    // source's set.
    void get_selected_items(int group, item_list& out) override { out = selection[group]; }
    void select_items(int group, const item_list& items) override { selection[group] = items; }
    void select_item(int group, const item_pointer& item, int clear) override
    {
        if (clear)
            selection[group].clear();
        selection[group].push_back(item);
    }

    // The editor: each run takes the next result and may change the item.
    int run_item_editor(const item_pointer& item, int, int in_place) override
    {
        editor_runs.push_back(in_place);
        if (edit)
            edit(*item);
        const int r = editor_results.empty() ? 0 : editor_results.front();
        if (!editor_results.empty())
            editor_results.pop_front();
        return r;
    }
    // Without a node the target stays empty, which the pages treat as having no session.
    session_target request_target() override
    {
        session_target t;
        if (node) {
            t.source = node;
            t.info = node->get_session();
            t.link = node->get_connection();
        }
        return t;
    }

    // -1 until on_init sets it.
    int single_group = -1;
    std::map<int, std::wstring> texts;
    std::map<int, int> enabled;
    std::vector<std::pair<std::wstring, int>> columns;
    std::map<int, item_list> selection;
    int refreshes = 0;
    std::deque<int> editor_results;
    std::vector<int> editor_runs;
    std::function<void(db::preference_item_base<wchar_t>&)> edit;
    std::shared_ptr<list_node> node;
};

// Builds a "WL" item with id, name, width and centre; the cast relies on the factory making a
// window_level_base for "WL".
item_pointer window_level(const std::wstring& id, const std::wstring& name, double width = 400, double centre = 40)
{
    auto item = db::create_preference_item<wchar_t>(L"WL", L"1.0.0.0");
    item->header().id = id;
    item->name = name;
    auto wl = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(item);
    wl->set_width(width);
    wl->set_center(centre);
    return item;
}

// Ids in list order, to compare lists after moves and deletes.
std::vector<std::wstring> ids(const std::vector<item_pointer>& items)
{
    std::vector<std::wstring> out;
    for (const auto& i : items)
        out.push_back(i->id());
    return out;
}

struct list_fixture
{
    // The page's second argument picks the list kind; 1 shows window levels, and a later test uses
    // 0 for annotation sets.
    std::shared_ptr<lists_application> app = std::make_shared<lists_application>();
    std::shared_ptr<list_host> page = std::make_shared<list_host>(app, 1);

    // on_init in the constructor and on_destroy in the destructor bracket every test's use of the
    // page.
    list_fixture() { page->on_init(); }
    ~list_fixture() { page->on_destroy(); }

    // A site set kept by a source with a signed-in session.
    set_pointer source_set()
    {
        app->site_set = db::preference_set_base<wchar_t>::create();
        page->node = std::make_shared<list_node>(app, std::make_shared<list_connection>(app));
        return app->site_set;
    }
};

} // namespace

TEST(user_preference_list_page, a_new_item_of_the_default_set_takes_the_smallest_free_id)
{
    list_fixture f;
    // Group 11 shows this list; it is changed in place with no request to a source.
    auto& list = f.app->default_set->groups[L"WL"];
    list = {window_level(L"PREF1", L"Soft"), window_level(L"PREF3", L"Bone")};
    f.page->editor_results = {1};
    // Editor result 1 accepts the new item.
    f.page->create_item(11, nullptr);
    ASSERT_EQ(list.size(), 3u);
    // PREF1 and PREF3 are taken, so the smallest free number, 2, is used.
    EXPECT_EQ(list.back()->id(), L"PREF2");
    // Two items were listed and "Window Level 3" was free.
    EXPECT_EQ(list.back()->name, L"Window Level 3");
    // The new item becomes the only selected row, and Modify is enabled for it.
    EXPECT_EQ(f.page->selection[11], (std::vector<item_pointer>{list.back()}));
    EXPECT_EQ(f.page->enabled[ouser_preference_list_page_wnd::user_modify], 1);
    EXPECT_TRUE(f.app->sent.empty()) << "the default set is changed in place";
}

TEST(user_preference_list_page, the_default_name_skips_the_names_taken)
{
    list_fixture f;
    f.app->default_set->groups[L"WL"] = {window_level(L"A", L"Soft"), window_level(L"B", L"Window Level 4"),
                                         window_level(L"C", L"Bone")};
    // Three items, one of them already named "Window Level 4", give "Window Level 5"; an empty
    // list gives "Window Level 1".
    EXPECT_EQ(f.page->make_default_name(f.app->default_set), L"Window Level 5");
    f.app->default_set->groups[L"WL"].clear();
    EXPECT_EQ(f.page->make_default_name(f.app->default_set), L"Window Level 1");
}

TEST(user_preference_list_page, cells_and_columns_of_window_levels)
{
    list_fixture f;
    // Five columns: name, width, centre, active and shortcut, with width 75 wide.
    ASSERT_EQ(f.page->columns.size(), 5u);
    EXPECT_EQ(f.page->columns[1], (std::pair<std::wstring, int>{L"Width", 75}));
    // With no site set only the user group is shown.
    EXPECT_EQ(f.page->single_group, 1) << "without a site set only the user group shows";
    auto item = window_level(L"PREF1", L"Lung", 1500, -600);
    item->active = 0;
    f.app->default_set->groups[L"WL"] = {item};
    // Width and centre are shown with three decimals, and active 0 reads "No".
    const std::vector<std::wstring> expected = {L"Lung", L"1500.000", L"-600.000", L"No", L""};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(f.page->get_cell_text(11, 0, c), expected[std::size_t(c)]) << c;
    struct shortcut_case
    {
        int key, modifiers;
        const wchar_t* text;
    };
    // F2 without modifiers is shown with a leading space; modifiers 3 give "Ctrl+Shift+F2"; key -1
    // gives empty text.
    for (const shortcut_case& c : {shortcut_case{0x71, 0, L" F2"}, shortcut_case{0x71, 3, L"Ctrl+Shift+F2"},
                                   shortcut_case{-1, 0, L""}}) {
        item->shortcut_key = c.key;
        item->shortcut_modifiers = std::uint8_t(c.modifiers);
        EXPECT_EQ(f.page->get_cell_text(11, 0, 4), c.text) << c.key << " " << c.modifiers;
    }
}

TEST(user_preference_list_page, modify_needs_exactly_one_selected_row)
{
    list_fixture f;
    auto& list = f.app->default_set->groups[L"WL"];
    list = {window_level(L"PREF1", L"Soft"), window_level(L"PREF2", L"Bone")};
    // Two rows selected: Modify is disabled and modify_selected_item runs no editor.
    f.page->selection[11] = list;
    f.page->update_modify_button(11);
    EXPECT_EQ(f.page->enabled[ouser_preference_list_page_wnd::user_modify], 0);
    f.page->modify_selected_item(11);
    EXPECT_TRUE(f.page->editor_runs.empty());
}

TEST(user_preference_list_page, cancelling_an_edit_in_place_restores_the_item_and_announces_it_once)
{
    list_fixture f;
    auto item = window_level(L"PREF1", L"Soft", 400, 40);
    f.app->default_set->groups[L"WL"] = {item};
    f.page->selection[11] = {item};
    // A window level is edited in place, so the editor gets the listed item itself while editing()
    // points at it.
    f.page->edit = [&](db::preference_item_base<wchar_t>& edited) {
        EXPECT_EQ(f.page->editing(), item) << "the item is edited in place";
        dynamic_cast<db::window_level_base<wchar_t>&>(edited).set_width(999);
    };
    // Result 0 cancels, so the page must restore width 400 from its saved values.
    f.page->editor_results = {0};
    f.page->modify_selected_item(11);
    EXPECT_EQ(f.page->editor_runs, std::vector<int>{1});
    EXPECT_EQ(std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(item)->get_width(), 400);
    // One announcement, with the item's item_base address as the first argument, even though
    // nothing stays changed.
    ASSERT_EQ(f.app->events.size(), 1u);
    EXPECT_EQ(f.app->events[0].first, 102);
    EXPECT_EQ(f.app->events[0].second, std::intptr_t(static_cast<db::item_base<wchar_t>*>(item.get())));
    // editing() is cleared once the edit ends.
    EXPECT_FALSE(f.page->editing());
}

TEST(user_preference_list_page, ok_of_an_edit_in_place_keeps_the_values_and_announces_them)
{
    list_fixture f;
    auto item = window_level(L"PREF1", L"Soft", 400, 40);
    f.app->default_set->groups[L"WL"] = {item};
    f.page->selection[11] = {item};
    f.page->edit = [](db::preference_item_base<wchar_t>& edited) {
        dynamic_cast<db::window_level_base<wchar_t>&>(edited).set_width(999);
    };
    // Result 1 keeps width 999; the list still holds the same object, and one announcement
    // follows.
    f.page->editor_results = {1};
    f.page->modify_selected_item(11);
    EXPECT_EQ(std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(item)->get_width(), 999);
    EXPECT_EQ(f.app->default_set->groups[L"WL"].front(), item);
    ASSERT_EQ(f.app->events.size(), 1u);
    EXPECT_EQ(f.app->events[0].first, 102);
}

// An annotation set is edited as a copy; OK writes the copy back into the
// listed item and announces that item, so the views that draw the set take
// the new texts up.
TEST(user_preference_list_page, ok_of_an_edited_copy_writes_it_back_and_announces_the_item)
{
    const auto app = std::make_shared<lists_application>();
    // List kind 0: annotation sets, edited as a copy rather than in place.
    const auto page = std::make_shared<list_host>(app, 0); // annotation sets
    page->on_init();
    const item_pointer item = db::create_preference_item<wchar_t>(L"AS", L"1.0.0.0");
    ASSERT_TRUE(item);
    item->header().id = L"PREF1";
    item->name = L"Texts";
    app->default_set->groups[L"AS"] = {item};
    page->selection[11] = {item};
    page->edit = [&](db::preference_item_base<wchar_t>& edited) {
        EXPECT_NE(&edited, item.get()) << "a copy is edited";
        edited.description = L"changed";
    };
    page->editor_results = {1};
    page->modify_selected_item(11);
    // The editor ran with in_place 0.
    EXPECT_EQ(page->editor_runs, std::vector<int>{0});
    EXPECT_EQ(item->description, L"changed");
    ASSERT_EQ(app->events.size(), 1u);
    EXPECT_EQ(app->events[0].first, 102);
    EXPECT_EQ(app->events[0].second, std::intptr_t(static_cast<db::item_base<wchar_t>*>(item.get())));
    page->on_destroy();
}

TEST(user_preference_list_page, reordering_the_default_set_keeps_ids_and_a_drop_in_place_changes_nothing)
{
    list_fixture f;
    auto& list = f.app->default_set->groups[L"WL"];
    list = {window_level(L"PREF1", L"A"), window_level(L"PREF2", L"B"), window_level(L"PREF3", L"C")};
    const auto before = list;
    f.page->selection[11] = {list[1]};
    // With B (index 1) selected, dropping at 1 (before itself) or 2 (right after itself) leaves
    // the order and the objects as they were.
    for (int drop : {1, 2}) {
        f.page->move_selected_items(11, drop);
        EXPECT_EQ(list, before) << drop;
    }
    // Dropping at 0 moves B to the front; ids stay with their items and B stays selected.
    f.page->move_selected_items(11, 0);
    EXPECT_EQ(ids(list), (std::vector<std::wstring>{L"PREF2", L"PREF1", L"PREF3"}));
    EXPECT_EQ(f.page->selection[11], (std::vector<item_pointer>{before[1]}));
    // B and A selected, dropped at 3 (the end): C stays first and the moved items follow in
    // selection order, giving C, B, A.
    f.page->selection[11] = {before[1], before[0]};
    f.page->move_selected_items(11, 3);
    EXPECT_EQ(ids(list), (std::vector<std::wstring>{L"PREF3", L"PREF2", L"PREF1"}));
    // The default set is reordered locally, so no request is sent.
    EXPECT_TRUE(f.app->sent.empty());
}

TEST(user_preference_list_page, a_drop_in_place_in_a_source_set_sends_nothing)
{
    list_fixture f;
    auto site = f.source_set();
    site->groups[L"WL"] = {window_level(L"S1", L"A"), window_level(L"S2", L"B")};
    // Dropping S1 at 0 or 1 leaves it where it is, so neither move sends a request.
    f.page->selection[4] = {site->groups[L"WL"][0]};
    f.page->move_selected_items(4, 0);
    f.page->move_selected_items(4, 1);
    EXPECT_TRUE(f.app->sent.empty());
}

TEST(user_preference_list_page, deleting_three_items_of_which_two_time_out)
{
    list_fixture f;
    auto site = f.source_set();
    auto& list = site->groups[L"WL"];
    list = {window_level(L"S1", L"A"), window_level(L"S2", L"B"), window_level(L"S3", L"C")};
    // The first and third deletes time out and the second succeeds.
    f.app->answers = {{1, 400}, {0, 0}, {1, 400}};
    // A delete request goes out for each item even after a timeout.
    f.page->delete_items(4, list, 1);
    EXPECT_EQ(f.app->sent, (std::vector<std::wstring>(3, L"delete")));
    // Only S2, whose request succeeded, leaves the list.
    EXPECT_EQ(ids(list), (std::vector<std::wstring>{L"S1", L"S3"}));
    // With the last argument 1 a confirmation comes first, answered 1 by the default; the second
    // message reports the mixed result.
    ASSERT_EQ(f.app->messages.size(), 2u); // the confirmation, then the result
    // The result message begins with the mixed-timeout text and may go on after it.
    EXPECT_EQ(f.app->messages[1].substr(0, f.app->table["PREF_USER_MAIN_LIST_ERR_DEL_MIX_TIMEOUT"].size()),
              f.app->table["PREF_USER_MAIN_LIST_ERR_DEL_MIX_TIMEOUT"]);
}

// Deleting and creating are announced like a change (event 102 with the
// item), so that the views drop a deleted preset at once; in the
// application's own set and in a source's.
TEST(user_preference_list_page, deleting_and_creating_an_item_announce_it)
{
    list_fixture f;
    auto& list = f.app->default_set->groups[L"WL"];
    const auto soft = window_level(L"PREF1", L"Soft"), bone = window_level(L"PREF2", L"Bone");
    list = {soft, bone};
    // Returns the events recorded so far and clears them, so each step is checked alone.
    const auto announced = [&] {
        std::vector<std::pair<int, std::intptr_t>> out = f.app->events;
        f.app->events.clear();
        return out;
    };
    // The announcement each deleted or created item must produce: 102 with the item's item_base
    // address.
    const auto event_of = [](const item_pointer& item) {
        return std::pair<int, std::intptr_t>{102, std::intptr_t(static_cast<db::item_base<wchar_t>*>(item.get()))};
    };
    f.page->delete_items(11, {soft}, 0);
    EXPECT_EQ(ids(list), std::vector<std::wstring>{L"PREF2"});
    EXPECT_EQ(announced(), (std::vector<std::pair<int, std::intptr_t>>{event_of(soft)}));

    f.page->editor_results = {1};
    f.page->create_item(11, nullptr);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(announced(), (std::vector<std::pair<int, std::intptr_t>>{event_of(list.back())}));

    auto site = f.source_set();
    site->groups[L"WL"] = {window_level(L"S1", L"A"), window_level(L"S2", L"B")};
    // A copy of the pointers, kept because the next delete empties the list passed to it.
    const auto gone = site->groups[L"WL"];
    f.app->answers = {{0, 0}, {0, 0}};
    // The list passed is the one the deletes shrink; both items still go and each is announced
    // once, in list order.
    f.page->delete_items(4, site->groups[L"WL"], 0); // the set's own list
    EXPECT_TRUE(site->groups[L"WL"].empty());
    EXPECT_EQ(announced(), (std::vector<std::pair<int, std::intptr_t>>{event_of(gone[0]), event_of(gone[1])}));
}

TEST(user_preference_list_page, creating_in_a_source_set_signs_in_again_after_an_expired_session)
{
    list_fixture f;
    auto site = f.source_set();
    f.page->node->sign_ins = {0};
    // The first create fails with 502; the sign-in state 0 opens "S2", and the resent create
    // succeeds.
    f.app->answers = {{1, 502}, {0, 0}};
    f.page->editor_results = {1};
    f.page->create_item(4, nullptr);
    EXPECT_EQ(f.app->sent, (std::vector<std::wstring>{L"create", L"create"}));
    // The resent request carries the new session.
    EXPECT_EQ(f.app->sessions, (std::vector<std::wstring>{L"S1", L"S2"}));
    ASSERT_EQ(site->groups[L"WL"].size(), 1u);
    // The item gets the source's id "SRC2", since it came from the second request.
    EXPECT_EQ(site->groups[L"WL"].front()->id(), L"SRC2") << "the source gives the id";
    // The set's field mask is all_fields again after the request.
    EXPECT_EQ(site->field_mask(), db::all_fields) << "the mask comes back after the request";
}

TEST(user_preference_list_page, sign_in_answers_decide_whether_to_send_again)
{
    struct sign_in_case
    {
        std::deque<int> states;
        std::deque<int> boxes;
        std::size_t sent;
    };
    // 0 signs in; 4 gives up; another state offers Try Again (then 0).
    for (const sign_in_case& c : {sign_in_case{{0}, {1}, 2}, sign_in_case{{4}, {1}, 1},
                                  sign_in_case{{7, 0}, {1, 1}, 2}, sign_in_case{{7}, {1, 2}, 1},
                                  sign_in_case{{}, {2}, 1}}) {
        list_fixture f;
        auto site = f.source_set();
        f.page->node->sign_ins = c.states;
        f.app->box_answers = c.boxes;
        f.app->answers = {{1, 502}, {0, 0}};
        // An item with an empty id; the result is the added item, or null when the create was not
        // sent again and did not succeed.
        const auto added = f.page->send_create_request(4, window_level(L"", L"N"), true);
        EXPECT_EQ(f.app->sent.size(), c.sent);
        // Only the cases that sent twice return an item.
        EXPECT_EQ(added != nullptr, c.sent == 2);
    }
}

TEST(user_preference_list_page, without_a_session_create_and_modify_say_so_once_and_stop)
{
    list_fixture f;
    f.source_set();
    // The site set stays but the node is gone, so the target is empty.
    f.page->node.reset();
    // Three results are queued but the create's editor runs only once; the error ends it.
    f.page->editor_results = {1, 1, 1};
    f.page->create_item(4, nullptr);
    EXPECT_EQ(f.page->editor_runs.size(), 1u) << "the editor does not open again";
    ASSERT_EQ(f.app->messages.size(), 1u);
    EXPECT_EQ(f.app->messages[0], f.app->table["PREF_USER_MAIN_LIST_ERR_CREATE"]);

    // Modify without a session: the editor runs, the change is undone, one announcement goes out
    // and the modify error is shown, with no request sent.
    auto item = window_level(L"S1", L"A", 400, 40);
    f.app->site_set->groups[L"WL"] = {item};
    f.page->selection[4] = {item};
    f.page->edit = [](db::preference_item_base<wchar_t>& edited) {
        dynamic_cast<db::window_level_base<wchar_t>&>(edited).set_width(999);
    };
    f.app->events.clear();
    f.page->modify_selected_item(4);
    EXPECT_EQ(f.page->editor_runs.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(item)->get_width(), 400) << "restored";
    EXPECT_EQ(f.app->events.size(), 1u);
    EXPECT_EQ(f.app->messages.back(), f.app->table["PREF_USER_MAIN_LIST_ERR_MODIF"]);
    EXPECT_TRUE(f.app->sent.empty());
}

TEST(user_preference_window_toolbar, buttons_wrap_into_rows_by_the_width)
{
    // Ten buttons, each 60 wide and 14 high.
    const std::vector<toolbar_button_size> buttons(10, {60, 14});
    struct wrap_case
    {
        int width;
        int rows;
    };
    // Ten buttons of 60 take 10 + 10 * 70 - 10 = 700 pixels in one row.
    for (const wrap_case& c : {wrap_case{705, 1}, wrap_case{704, 2}, wrap_case{300, 3}}) {
        const toolbar_placement p = place_toolbar_buttons(buttons, c.width, 1.0);
        EXPECT_EQ(p.rows, c.rows) << c.width;
        // Height is one row of 14 per row plus two more; three rows give 70.
        EXPECT_EQ(p.height, 14 * (c.rows + 2)) << c.width;
        EXPECT_EQ(p.x.front(), 10);
        // The first row's top is 2 * 14 - 5 = 23, and each further row is 14 lower.
        EXPECT_EQ(p.y.front(), 2 * 14 - 5);
        EXPECT_EQ(p.y.back(), 2 * 14 - 5 + (c.rows - 1) * 14) << c.width;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_LE(p.x[i] + 60, c.width - 5) << c.width << " " << i;
    }
}

namespace {

// A property-set editor without a dialog: its page form "exists" at once.
class fake_set_editor final : public property_set_wnd
{
public:
    using property_set_wnd::property_set_wnd;
    // Reports the modeless page as made without opening a dialog.
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    // As every editor: a new set is shown at once.
    void set_property_set(set_pointer set, int notify_flag) override
    {
        // Takes the set through the base and then reloads, as the real editors do; reloads counts
        // each reload.
        property_set_wnd::set_property_set(std::move(set), notify_flag);
        load_values();
    }
    void load_values() override { ++reloads; }
    int reloads = 0;
};

class container_host final : public ouser_preference_container_page_wnd
{
public:
    using ouser_preference_container_page_wnd::ouser_preference_container_page_wnd;
    // Keeps the editor it makes so the tests can reach its set.
    std::shared_ptr<wnd> create_editor(const set_pointer& set) override
    {
        made = std::make_shared<fake_set_editor>(get_application(), set, 1);
        return made;
    }
    // Empty target without a node, which stands for a page without a session.
    session_target request_target() override
    {
        session_target t;
        if (node) {
            t.source = node;
            t.info = node->get_session();
            t.link = node->get_connection();
        }
        return t;
    }
    std::shared_ptr<fake_set_editor> made;
    std::shared_ptr<list_node> node;
};

// A set holding one "PS_GENERAL" property set whose VIEWER group has a FILTER byte.
set_pointer set_with_general(int filter)
{
    auto set = db::preference_set_base<wchar_t>::create();
    auto general = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"General");
    auto viewer = property_map_base<wchar_t>::create(L"VIEWER", false, -1, 0);
    viewer->set_uchar(L"FILTER", std::uint8_t(filter));
    general->add_group(viewer);
    set->groups[L"PS"].push_back(general);
    return set;
}

// Changing FILTER is the edit that makes the page count as changed.
void change_filter(const std::shared_ptr<db::property_set_base<wchar_t>>& set, int value)
{
    set->get_property(L"VIEWER", L"FILTER")->set_uchar(std::uint8_t(value));
}

struct container_fixture
{
    std::shared_ptr<lists_application> app = std::make_shared<lists_application>();
    std::shared_ptr<container_host> page;

    // local_set is what get_preference_set returns, so the page edits it; with with_session false
    // no node is made and no request can be sent.
    explicit container_fixture(bool with_session = true)
    {
        app->local_set = set_with_general(1);
        page = std::make_shared<container_host>(app, 9);
        if (with_session)
            page->node = std::make_shared<list_node>(app, std::make_shared<list_connection>(app));
        page->on_init();
    }
    ~container_fixture() { page->on_destroy(); }
};

} // namespace

TEST(user_preference_container_page, a_page_is_saved_when_left_only_after_a_change)
{
    container_fixture f;
    ASSERT_TRUE(f.page->made);
    ASSERT_TRUE(f.page->made->get_property_set());
    // Leaving an unchanged page returns 1 and sends nothing.
    EXPECT_EQ(f.page->leave_page(), 1);
    EXPECT_TRUE(f.app->sent.empty()) << "leaving an unchanged page sends nothing";
    change_filter(f.page->made->get_property_set(), 0);
    EXPECT_EQ(f.page->leave_page(), 1);
    EXPECT_EQ(f.app->sent, std::vector<std::wstring>{L"modify"});
    // After a successful save the saved state matches, so leaving again sends nothing.
    EXPECT_EQ(f.page->leave_page(), 1);
    EXPECT_EQ(f.app->sent.size(), 1u) << "the saved state follows a successful save";
}

TEST(user_preference_container_page, a_timed_out_save_is_tried_again_on_request)
{
    container_fixture f;
    change_filter(f.page->made->get_property_set(), 0);
    // The first modify times out; the box's answer 1 sends it again, and that succeeds.
    f.app->answers = {{1, 400}, {0, 0}};
    f.app->box_answers = {1};
    f.page->leave_page();
    EXPECT_EQ(f.app->sent, (std::vector<std::wstring>{L"modify", L"modify"}));
    ASSERT_EQ(f.app->messages.size(), 1u);
    // The one message begins with the container timeout text.
    EXPECT_EQ(f.app->messages[0].find(f.app->table["PREF_USER_MAIN_CONTAINER_ERR_TIMEOUT"]), 0u);
}

TEST(user_preference_container_page, the_session_change_saves_first_then_shows_the_new_set)
{
    container_fixture f;
    const auto before = f.page->made->get_property_set();
    change_filter(before, 0);
    // Event 100 saves the changed set before the session changes.
    f.app->broadcast(100, 0, 0);
    EXPECT_EQ(f.app->sent, std::vector<std::wstring>{L"modify"});
    // A new local set stands for the next session's preferences.
    f.app->local_set = set_with_general(1);
    // Event 101 gives the editor the new set, which it reloads; leaving afterwards sends nothing
    // more.
    f.app->broadcast(101, 0, 0);
    EXPECT_NE(f.page->made->get_property_set(), before);
    EXPECT_GE(f.page->made->reloads, 1);
    EXPECT_EQ(f.page->leave_page(), 1);
    EXPECT_EQ(f.app->sent.size(), 1u);
}

TEST(user_preference_container_page, the_default_set_and_a_missing_session_never_send)
{
    {
        // Without a session a changed page sends nothing on leaving.
        container_fixture f(false);
        change_filter(f.page->made->get_property_set(), 0);
        f.page->leave_page();
        EXPECT_TRUE(f.app->sent.empty());
    }
    {
        container_fixture f;
        // When the edited set is the default set, nothing is sent and no message is shown.
        f.app->default_set = f.app->local_set;
        change_filter(f.page->made->get_property_set(), 0);
        f.page->leave_page();
        EXPECT_TRUE(f.app->sent.empty());
        EXPECT_TRUE(f.app->messages.empty());
    }
}

} // namespace vemi::testing
