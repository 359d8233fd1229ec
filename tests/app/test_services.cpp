// GUI-thread services: tasks through command 1234, modal state, themes,
// named registries, item factories, fonts and unique ids.

#include "app_test_support.h"

#include "app/unique_id_counter.h"
#include "core/menu/menu.h"
#include "core/pages/monitor_config.h"
#include "db/preferences/preference_item_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_set_base.h"
#include "platform/message.h"
#include "platform/window.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

namespace vemi::test {
namespace {

// The main view: every command 1234 runs one queued task.
class main_view final : public platform::window
{
public:
    // The view keeps only a reference, so the application must outlive it.
    explicit main_view(oapplication& app) : m_app(app) {}
    platform::lresult on_message(platform::message& msg) override
    {
        // Each command 1234 runs exactly one queued task. commands counts them so a test can check
        // that one command arrived per task.
        if (msg.number == platform::wm::command && platform::command_id(msg) == 1234) {
            ++commands;
            m_app.run_queued_task();
            return 0;
        }
        return default_message(msg);
    }
    std::atomic<int> commands{0};

private:
    oapplication& m_app;
};

// Shared between the test thread and record_task, which runs on the GUI thread while a worker may
// still be posting. The mutex guards both vectors.
struct task_log
{
    std::mutex lock;
    std::vector<int> order;
    std::vector<bool> target_alive;
};

// A task callback of the shape post_task takes. user_data is the task_log and argument is the
// task's number. It also records whether the weak target still pointed at a live object when the
// task ran.
void record_task(std::shared_ptr<application>& app, std::weak_ptr<void>& target, void* user_data, int argument)
{
    auto* log = static_cast<task_log*>(user_data);
    std::lock_guard guard(log->lock);
    EXPECT_TRUE(app);
    log->order.push_back(argument);
    log->target_alive.push_back(!target.expired());
}

// Creates a real 64x64 window and installs it as the application's main view. Posted tasks are
// then delivered as commands instead of sitting in the queue, as they do in the first task test.
struct view_fixture
{
    explicit view_fixture(oapplication& app) : view(app)
    {
        platform::window_create_params params;
        params.kind = platform::window_kind::overlapped;
        params.position = {0, 0, 64, 64};
        params.text = L"main view";
        EXPECT_TRUE(view.create(params));
        // The lambda captures this, so the fixture must stay alive for as long as the application
        // may call the source.
        app.set_main_view_source([this] { return view.handle(); });
    }
    main_view view;
};

// Without a main view, posted tasks only queue up. Each run_queued_task runs the oldest one, and a
// call on an empty queue does nothing.
TEST(application_tasks, tasks_queued_before_the_view_run_in_order_one_per_command)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    task_log log;
    for (int i = 1; i <= 3; ++i)
        app->post_task(&record_task, nullptr, &log, i, 0);
    EXPECT_EQ(app->queued_task_count(), 3u);
    for (int i = 0; i < 4; ++i)
        app->run_queued_task(); // the fourth finds nothing
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
    app->shutdown();
}

// Fifty tasks posted from a worker thread run in posting order, each through its own command. No
// task's target is still alive when it runs.
TEST(application_tasks, worker_tasks_keep_their_order_and_a_dead_target_still_runs)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    view_fixture fixture(*app);
    task_log log;
    constexpr int count = 50;
    std::thread worker([&] {
        for (int i = 0; i < count; ++i) {
            // Even tasks pass this target, which dies at the end of the iteration. Odd tasks pass
            // a fresh shared_ptr that dies right after the call. In both cases nothing but the
            // queue could still refer to the target when the task runs.
            auto target = std::make_shared<int>(i);
            // Odd tasks lose their target before they run.
            app->post_task(&record_task, (i % 2) ? std::shared_ptr<void>(std::make_shared<int>(i)) : target, &log,
                           i, 0);
        }
    });
    worker.join();
    // Tasks run only as the window receives commands, so this thread has to pump messages.
    ASSERT_TRUE(pump_until([&] {
        std::lock_guard guard(log.lock);
        return log.order.size() == count;
    }));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(log.order[i], i);
        EXPECT_FALSE(log.target_alive[i]); // the queue never keeps a target alive
    }
    EXPECT_EQ(fixture.view.commands.load(), count);
    app->shutdown();
}

// With a last argument of 1, the worker's post_task returns only after the task has run on the GUI
// thread. The target is alive at that point because the worker still holds it.
TEST(application_tasks, a_synchronous_post_from_a_worker_blocks_until_run)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    view_fixture fixture(*app);
    task_log log;
    auto target = std::make_shared<int>(7);
    std::atomic<bool> returned{false};
    std::atomic<bool> ran_before_return{false};
    std::thread worker([&] {
        app->post_task(&record_task, target, &log, 42, 1);
        std::lock_guard guard(log.lock);
        ran_before_return = log.order == std::vector<int>{42};
        returned = true;
    });
    // The worker stays blocked until this thread pumps the task through. Joining before pumping
    // would wait forever.
    ASSERT_TRUE(pump_until([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ran_before_return.load());
    EXPECT_EQ(log.target_alive, std::vector<bool>{true});
    app->shutdown();
}

TEST(application_tasks, shutdown_drops_tasks_unrun)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    task_log log;
    app->post_task(&record_task, nullptr, &log, 1, 0);
    app->shutdown();
    EXPECT_EQ(app->queued_task_count(), 0u);
    // After shutdown the queue is empty, so this call finds nothing and the task never runs.
    app->run_queued_task();
    EXPECT_TRUE(log.order.empty());
}

// Monitors whose windows the modal state disables.
struct fake_window final : monitor_wnd
{
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    std::shared_ptr<page> find_page(const std::wstring&) override { return nullptr; }
    // Only the enabler installed by the modal test changes this flag.
    bool enabled = true;
};
struct fake_monitor final : monitor
{
    // window may be null, as it is for the windowless monitor.
    std::shared_ptr<monitor_wnd> get_window() override { return window; }
    std::shared_ptr<fake_window> window;
};

struct fake_config final : monitor_config
{
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return monitors; }
    void assign_page_types() override {}
    std::vector<std::shared_ptr<monitor>> monitors;
};

// The modal state nests. Only the first begin disables the windows of the first configuration, and
// only the matching last end enables them again. A monitor without a window is skipped, and an end
// at depth zero does nothing.
TEST(application_services, modal_state_disables_the_monitor_windows)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    int switches = 0;
    // The enabler receives each monitor window and the new state, so the test can observe every
    // switch.
    app->set_window_enabler([&](const std::shared_ptr<monitor_wnd>& w, bool enabled) {
        static_cast<fake_window*>(w.get())->enabled = enabled;
        ++switches;
    });
    auto config = std::make_shared<fake_config>();
    auto first = std::make_shared<fake_monitor>();
    first->window = std::make_shared<fake_window>();
    auto windowless = std::make_shared<fake_monitor>();
    auto second = std::make_shared<fake_monitor>();
    second->window = std::make_shared<fake_window>();
    config->monitors = {first, windowless, second};
    auto other = std::make_shared<fake_config>(); // the second configuration is not touched
    auto other_monitor = std::make_shared<fake_monitor>();
    other_monitor->window = std::make_shared<fake_window>();
    other->monitors = {other_monitor};
    app->set_monitor_configs(config, other);
    auto all_enabled = [&](bool expected) {
        return first->window->enabled == expected && second->window->enabled == expected;
    };

    EXPECT_EQ(app->is_modal_state_off(), 1);
    app->end_modal_state(); // at 0: nothing
    EXPECT_EQ(app->is_modal_state_off(), 1);
    EXPECT_EQ(switches, 0);
    app->begin_modal_state();
    app->begin_modal_state();
    EXPECT_EQ(app->is_modal_state_off(), 0);
    EXPECT_TRUE(all_enabled(false));
    app->end_modal_state();
    EXPECT_EQ(app->is_modal_state_off(), 0);
    EXPECT_TRUE(all_enabled(false)); // nested: still disabled
    app->end_modal_state();
    EXPECT_EQ(app->is_modal_state_off(), 1);
    EXPECT_TRUE(all_enabled(true));
    // Two windows, each switched off once and on once, make 4 switches.
    EXPECT_EQ(switches, 4);
    EXPECT_TRUE(other_monitor->window->enabled);
    app->shutdown();
}

struct fake_theme
{
    std::wstring name;
    int* deleted;
};

// The registry uses the name returned by the traits' getter as the key. The first theme registered
// becomes current, and removing the current theme moves current to the first one remaining.
TEST(application_services, theme_registry)
{
    theme_registry<fake_theme> themes;
    int deleted = 0;
    // The traits pair a name getter with a deleter. The deleter counts deletions so the effect of
    // delete_all can be checked.
    themes.set_traits({[](const fake_theme& t) { return t.name; }, [](fake_theme* t) {
                           ++*t->deleted;
                           delete t;
                       }});
    auto* black = new fake_theme{L"BLACK", &deleted};
    auto* grey = new fake_theme{L"GREY", &deleted};
    fake_theme unnamed{L"", &deleted};
    fake_theme black_copy{L"BLACK", &deleted};
    EXPECT_EQ(themes.current(), nullptr);
    EXPECT_EQ(themes.register_theme(black, 1), 1);
    EXPECT_EQ(themes.current(), black);
    EXPECT_EQ(themes.register_theme(grey, 1), 1);
    EXPECT_EQ(themes.current(), black); // a second theme does not change it
    // A theme with an empty name, or a name that is already registered, is refused with 0. Lookups
    // compare names case-sensitively.
    EXPECT_EQ(themes.register_theme(&unnamed, 1), 0);
    EXPECT_EQ(themes.register_theme(&black_copy, 1), 0);
    EXPECT_EQ(themes.find(L"GREY"), grey);
    EXPECT_EQ(themes.find(L"grey"), nullptr);
    EXPECT_EQ(themes.set_current(black), 0); // already current
    EXPECT_EQ(themes.set_current(&black_copy), 1); // only the name is compared
    // A theme without a name cannot become current.
    EXPECT_EQ(themes.set_current(&unnamed), 0);
    EXPECT_EQ(themes.set_current(black), 1);
    // Removing the current theme returns 1. Removing it again returns 0.
    EXPECT_EQ(themes.register_theme(black, 0), 1);
    EXPECT_EQ(themes.current(), grey); // the first remaining one
    EXPECT_EQ(themes.register_theme(black, 0), 0);
    EXPECT_EQ(themes.set_current(nullptr), 1);
    EXPECT_EQ(themes.current(), nullptr);
    // black has already been unregistered, so the test deletes it itself. delete_all then deletes
    // only grey, which leaves deleted at 1.
    delete black;
    themes.delete_all();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(themes.themes().empty());

    // The application refuses themes until the theme classes tell it names.
    temp_folder folder;
    auto app = make_app(folder.path());
    EXPECT_EQ(app->register_theme(nullptr, 1), 0);
    EXPECT_EQ(app->get_current_theme(), nullptr);
    app->shutdown();
}

// Serves both as a named window and as a named object. open records its argument and returns a
// fixed object, so the result of find_window can be compared.
struct named_entry final : named_window, named_object
{
    explicit named_entry(std::wstring n) : name(std::move(n)) {}
    std::shared_ptr<object> open(std::intptr_t argument) override
    {
        last_argument = argument;
        return made;
    }
    std::wstring get_name() const override { return name; }
    std::wstring name;
    std::intptr_t last_argument = 0;
    std::shared_ptr<object> made = std::make_shared<object>();
};

// Windows and objects are registered by name. Duplicates are refused and lookups are
// case-sensitive. find_window opens the entry with the argument it is given. Removing a name that
// was never registered returns 1 for windows but 0 for objects.
TEST(application_services, named_registries)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    auto a = std::make_shared<named_entry>(L"A");
    auto a2 = std::make_shared<named_entry>(L"A");
    auto never = std::make_shared<named_entry>(L"B");
    EXPECT_EQ(app->register_window(a, 1), 1);
    EXPECT_EQ(app->register_window(a2, 1), 0);
    EXPECT_EQ(app->find_window(L"A", 9), a->made);
    EXPECT_EQ(a->last_argument, 9);
    EXPECT_EQ(app->find_window(L"a", 9), nullptr);
    EXPECT_EQ(app->register_window(never, 0), 1); // never registered: still 1
    EXPECT_EQ(app->register_window(a, 0), 1);
    EXPECT_EQ(app->find_window(L"A", 0), nullptr);

    EXPECT_EQ(app->register_object(a, 1), 1);
    EXPECT_EQ(app->register_object(a2, 1), 0);
    EXPECT_EQ(app->find_object(L"A"), a);
    EXPECT_EQ(app->register_object(never, 0), 0); // never registered: 0
    EXPECT_EQ(app->register_object(a, 0), 1);
    EXPECT_EQ(app->find_object(L"A"), nullptr);
    app->shutdown();
}

TEST(application_services, item_factories)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    struct factory_case
    {
        const wchar_t* type;
        const wchar_t* version;
        bool made;
    };
    const factory_case cases[] = {
        {L"WL", L"1.0.0.0", true},  {L"CL", L"1.0.0.0", true},  {L"OT", L"1.0.0.0", true},
        {L"CF", L"1.0.0.0", true},  {L"HP", L"1.0.0.0", true},  {L"AS", L"1.0.0.0", true},
        {L"PS", L"1.0.0.0", true},  {L"PS", L"1.0.0.1", false}, {L"XX", L"1.0.0.0", false},
        {L"ps", L"1.0.0.0", false}, {L"DP", L"1.0.0.0", false},
    };
    for (const auto& c : cases) {
        auto item = app->create_preference_item(c.type, c.version);
        EXPECT_EQ(item != nullptr, c.made) << std::wstring(c.type).size() << ' ' << c.made;
        if (item) {
            EXPECT_EQ(item->header().type, c.type);
            EXPECT_EQ(item->header().version, L"1.0.0.0");
            EXPECT_EQ(item->header().id, L"");
            EXPECT_EQ(item->name, L"");
        }
        std::string narrow_type(c.type, c.type + std::wcslen(c.type));
        std::string narrow_version(c.version, c.version + std::wcslen(c.version));
        EXPECT_EQ(app->create_preference_item_narrow(narrow_type, narrow_version) != nullptr, c.made);
    }
    using maker = std::shared_ptr<db::preference_item_base<wchar_t>> (oapplication::*)(const std::wstring&,
                                                                                       const std::wstring&);
    const std::pair<maker, const wchar_t*> makers[] = {
        {&oapplication::create_window_level, L"WL"},     {&oapplication::create_color_lut, L"CL"},
        {&oapplication::create_opacity_table, L"OT"},    {&oapplication::create_convolution_filter, L"CF"},
        {&oapplication::create_hanging_protocol, L"HP"}, {&oapplication::create_annotation_set, L"AS"},
    };
    // Each typed creator stamps its own type code and uses the id and name it is given.
    for (const auto& [make, type] : makers) {
        auto item = ((*app).*make)(L"ID", L"Name");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->header().type, type);
        EXPECT_EQ(item->header().id, L"ID");
        EXPECT_EQ(item->name, L"Name");
    }
    // The item's type is PS even though the id passed is PS_X.
    auto ps = app->create_property_set(L"PS_X", L"X");
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->header().type, L"PS");
    app->shutdown();
}

TEST(application_services, fonts_fall_back_and_write_back)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    struct listener
    {
        int calls = 0;
    } changes;
    // Counts broadcasts on listener id 102, which the database font setter raises once it has
    // changed stored properties.
    app->add_listener(102, &changes, [](std::shared_ptr<application>&, int, void* d, std::intptr_t, std::intptr_t) {
        ++static_cast<listener*>(d)->calls;
        return 0;
    });
    // No property set yet: the built-in fallbacks.
    int size = 0;
    std::uint32_t colour = 0;
    EXPECT_EQ(app->get_default_font(&size, &colour), L"Tahoma");
    EXPECT_EQ(size, 16);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(app->get_annotation_font(&size), L"Tahoma");
    EXPECT_EQ(size, 16);
    EXPECT_EQ(app->get_database_font(&size), L"Tahoma");
    EXPECT_EQ(size, 8);
    // Unchanged values: 1 and no broadcast; changes without the group: 0.
    EXPECT_EQ(app->set_database_font(L"Tahoma", 8), 1);
    EXPECT_EQ(app->set_database_font(L"Sans", 9), 0);
    EXPECT_EQ(changes.calls, 0);

    // With the fonts set, the setters write the properties and broadcast.
    auto set = app->create_property_set(L"PS_FONTS_COLORS", L"Fonts and Colors");
    // The group VIEWER_FONTS_COLORS holds the database font's name under DBFNW and its size under
    // DBFSW, and set_database_font writes these keys.
    auto group = property_map_base<wchar_t>::create(L"VIEWER_FONTS_COLORS", true, -1, 0);
    group->set_string(L"DBFNW", L"Tahoma");
    group->set_int(L"DBFSW", 8);
    set->add_group(group);
    // Putting the set under PS in the default preference set is what lets the setter find the
    // group.
    app->get_default_preference_set()->groups[L"PS"].push_back(set);
    EXPECT_EQ(app->set_database_font(L"Sans", 9), 1);
    EXPECT_EQ(changes.calls, 1);
    int error = 0;
    EXPECT_EQ(group->get_string(L"DBFNW", error), L"Sans");
    EXPECT_EQ(group->get_int(L"DBFSW", error, nullptr), 9);
    // The broadcast forgot the cache; the getter reads the properties back.
    EXPECT_EQ(app->get_database_font(&size), L"Sans");
    EXPECT_EQ(size, 9);
    app->remove_listener(102, &changes);
    app->shutdown();
}

// next returns the current value and then advances. It wraps from INT_MAX to INT_MIN and skips 0,
// e.g. -2, then -1, then 1. The application's counter starts at 1.
TEST(application_services, unique_ids_wrap_without_zero)
{
    unique_id_counter ids(INT_MAX - 1);
    EXPECT_EQ(ids.next(), INT_MAX - 1);
    EXPECT_EQ(ids.next(), INT_MAX);
    EXPECT_EQ(ids.next(), INT_MIN);
    EXPECT_EQ(ids.next(), INT_MIN + 1);
    unique_id_counter near_zero(-2);
    EXPECT_EQ(near_zero.next(), -2);
    EXPECT_EQ(near_zero.next(), -1);
    EXPECT_EQ(near_zero.next(), 1);

    temp_folder folder;
    auto app = make_app(folder.path());
    EXPECT_EQ(app->next_unique_id(), 1);
    EXPECT_EQ(app->next_unique_id(), 2);
    app->shutdown();
}

} // namespace
} // namespace vemi::test

namespace vemi::test {
namespace {

// The main window: it notes the close request the Quit item posts.
class closing_window final : public platform::window
{
public:
    platform::lresult on_message(platform::message& msg) override
    {
        // The close message is counted and swallowed, so the test window stays open.
        if (msg.number == platform::wm::close) {
            close_requests++;
            return 0;
        }
        return default_message(msg);
    }
    int close_requests = 0;
};

// get_main_frame calls the source until it returns a non-empty handle and then caches that handle.
// The first call finds nothing, the second finds 77 and the third reuses it, so there are only two
// lookups.
TEST(application_services, main_view_is_looked_up_until_found_and_quit_posts_close)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    int lookups = 0;
    platform::window_handle found;
    app->set_main_view_source([&] {
        ++lookups;
        return found;
    });
    EXPECT_FALSE(app->get_main_frame());
    found = platform::window_handle{77};
    EXPECT_EQ(app->get_main_frame(), found);
    EXPECT_EQ(app->get_main_frame(), found); // cached now
    EXPECT_EQ(lookups, 2);

    closing_window main;
    platform::window_create_params params;
    params.kind = platform::window_kind::overlapped;
    params.position = {0, 0, 64, 64};
    params.text = L"VEMI";
    ASSERT_TRUE(main.create(params));
    app->set_main_wnd(main.handle());
    // The Quit item posts a close message to the main window, so the test pumps messages until it
    // arrives.
    app->build_root_menu()->find_item(L"VEMI|QUIT")->execute();
    EXPECT_TRUE(pump_until([&] { return main.close_requests == 1; }));
    app->shutdown();
}

} // namespace
} // namespace vemi::test

namespace vemi::test {
namespace {

// The defaults are merged into the target set. Keys the target already has keep its values, while
// missing keys and missing property sets are copied from the defaults. A null target changes
// nothing.
TEST(application_services, find_preference_item_completes_a_set_from_the_defaults)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    auto defaults = app->get_default_preference_set();
    auto add_set = [&](application::preference_set& target, const wchar_t* id, const wchar_t* group,
                       std::vector<std::pair<const wchar_t*, int>> values) {
        auto ps = app->create_property_set(id, id);
        auto g = property_map_base<wchar_t>::create(group, true, -1, 0);
        for (const auto& [key, value] : values)
            g->set_int(key, value);
        ps->add_group(g);
        target.groups[L"PS"].push_back(ps);
        return ps;
    };
    add_set(*defaults, L"PS_A", L"G", {{L"X", 1}, {L"Y", 2}});
    auto default_b = add_set(*defaults, L"PS_B", L"H", {{L"Z", 3}});
    auto target = application::preference_set::create();
    auto own_a = add_set(*target, L"PS_A", L"G", {{L"X", 10}});
    app->find_preference_item(target);
    app->find_preference_item(nullptr); // nothing to complete

    int error = 0;
    auto g = own_a->find_group(L"G");
    EXPECT_EQ(g->get_int(L"X", error, nullptr), 10); // the target's value stays
    EXPECT_EQ(g->get_int(L"Y", error, nullptr), 2);  // the missing one is added
    auto b = target->find_property_set(L"PS_B");
    ASSERT_TRUE(b);
    // The completed set holds its own copy of PS_B, not the default item itself.
    EXPECT_NE(b, default_b); // a copy, not the default item itself
    EXPECT_EQ(b->find_group(L"H")->get_int(L"Z", error, nullptr), 3);
    EXPECT_EQ(error, 0);
    // Completing preferences leaves the download limit at its default of 4.
    EXPECT_EQ(app->get_concurrent_series_downloads(), 4);
    app->shutdown();
}

} // namespace
} // namespace vemi::test
