/*
 * Tests three registries that are keyed by id: the page type manager, the cursor manager and the
 * plugin manager. The page type tests share a fixture in which two monitor configurations and two
 * event listeners all append to one string. That single log shows both the configuration
 * re-assignments and the events around each registration, in the order they happen. The cursor
 * tests check that ids are case-sensitive, that registering raises no event, and that a cursor
 * releases only the handle it owns, through a platform hook the test can swap. The plugin tests
 * check that loading any path fails with a localised message and that a removal is announced.
 */
#include "core/managers/cursor_manager.h"
#include "core/pages/page_type_manager.h"
#include "core/managers/plugin_manager.h"
#include "test_event_fake_application.h"

#include <gtest/gtest.h>

#include <string>

namespace vemi::test {
namespace {

// A page type that makes no windows.
class bare_page_type : public page_type
{
public:
    // The name and the two numbers are fixed, so only the id varies between instances. The id is
    // the key that registration and find_by_name use below.
    bare_page_type(std::shared_ptr<application> app, const wchar_t* id)
        : page_type(std::move(app), id, L"name", 0, 1)
    {
    }
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        // Hands back no window, so the type can be registered without any windowing work.
        out.reset();
    }
};

// A monitor configuration that logs its re-assignments into a shared text,
// where the page-type events are logged too.
class logging_config : public monitor_config
{
public:
    // The log pointer is not owned and points at the fixture's shared string.
    logging_config(std::string* log, char name) : m_log(log), m_name(name) {}
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return {}; }
    // Appends the configuration's one-character name on each call. So "12" in a log means
    // configuration 1 and then configuration 2 were re-assigned.
    void assign_page_types() override { *m_log += m_name; }

private:
    std::string* m_log;
    char m_name;
};

// Listener for both page-type events. It appends the event id in angle brackets to the string
// passed as listener data and returns 0.
int log_event(std::shared_ptr<application>&, int id, void* data, std::intptr_t, std::intptr_t)
{
    *static_cast<std::string*>(data) += "<" + std::to_string(id) + ">";
    return 0;
}

struct page_type_fixture
{
    std::shared_ptr<fake_application> app = std::make_shared<fake_application>();
    std::string log;
    page_type_fixture()
    {
        app->config1 = std::make_shared<logging_config>(&log, '1');
        app->config2 = std::make_shared<logging_config>(&log, '2');
        // Both listeners are keyed by &log, so the destructor can remove them by that same key.
        app->add_listener(event_page_type_added, &log, &log_event);
        app->add_listener(event_page_type_removed, &log, &log_event);
    }
    ~page_type_fixture()
    {
        app->remove_listener(event_page_type_added, &log);
        app->remove_listener(event_page_type_removed, &log);
    }
};

TEST(page_type_manager, registration_steps)
{
    // Each step: add or remove a type (by its id in this fixture), the
    // expected answer and what the step logs (configurations, then events).
    struct step
    {
        const wchar_t* type;
        int add;
        int expected;
        const char* expected_log;
    };
    // Each accepted step logs "12" and then one event id. A refused step logs nothing. The second
    // object has the id VIEWER too, so adding it returns 0. The last step removes VIEWER a second
    // time, so it also returns 0.
    constexpr step steps[] = {
        {L"VIEWER", 1, 1, "12<402>"},
        {L"VIEWER#2", 1, 0, ""}, // a second object with the key VIEWER
        {L"DATABASE", 1, 1, "12<402>"},
        {L"VIEWER", 0, 1, "12<403>"},
        {L"VIEWER", 0, 0, ""},
    };
    page_type_fixture f;
    opage_type_manager manager(f.app);
    auto viewer = std::make_shared<bare_page_type>(f.app, L"VIEWER");
    auto viewer2 = std::make_shared<bare_page_type>(f.app, L"VIEWER");
    auto database = std::make_shared<bare_page_type>(f.app, L"DATABASE");
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.type << (s.add ? " add" : " remove"));
        const std::wstring which = s.type;
        // Any label other than VIEWER and DATABASE selects viewer2, whose id is also VIEWER.
        auto object = which == L"VIEWER" ? viewer : which == L"DATABASE" ? database : viewer2;
        // Cleared for each step, so each expected log covers that one call alone.
        f.log.clear();
        EXPECT_EQ(manager.set(object, s.add), s.expected);
        EXPECT_EQ(f.log, s.expected_log);
    }
    EXPECT_EQ(manager.find_by_name(L"DATABASE"), database);
    EXPECT_EQ(manager.find_by_name(L"viewer"), nullptr) << "keys are case-sensitive";
    EXPECT_EQ(manager.find_by_name(L"VIEWER"), nullptr) << "removed";
}

// Destroying the manager removes the types still registered in the order they were added. It
// raises the removal event for each one but re-assigns no configuration.
TEST(page_type_manager, going_away_removes_in_registration_order)
{
    page_type_fixture f;
    std::vector<std::intptr_t> removed;
    auto record = [](std::shared_ptr<application>&, int, void* data, std::intptr_t a,
                     std::intptr_t) {
        static_cast<std::vector<std::intptr_t>*>(data)->push_back(a);
        return 0;
    };
    f.app->add_listener(event_page_type_removed, &removed, record);
    auto a = std::make_shared<bare_page_type>(f.app, L"A");
    auto b = std::make_shared<bare_page_type>(f.app, L"B");
    {
        opage_type_manager manager(f.app);
        manager.set(a, 1);
        manager.set(b, 1);
        // Drops the registration output, so only what the manager's destruction logs is compared.
        f.log.clear();
    }
    // The removal listener receives the type's address as its first argument, in order a then b.
    EXPECT_EQ(removed, (std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(a.get()),
                                                    reinterpret_cast<std::intptr_t>(b.get())}));
    EXPECT_EQ(f.log, "<403><403>") << "no re-assignment on destruction";
    f.app->remove_listener(event_page_type_removed, &removed);
}

TEST(cursor_manager, ids_are_case_sensitive_and_silent)
{
    auto app = std::make_shared<fake_application>();
    // The recorder listens for event 0, the value of both the add and the remove code, so an empty
    // list means neither code was raised.
    event_recorder events(app, {0});
    ocursor_manager manager(app);
    EXPECT_EQ(manager.get_add_code(), 0);
    EXPECT_EQ(manager.get_remove_code(), 0);
    // create_cursor only builds the object; registration happens through set.
    auto arrow = manager.create_cursor(L"ARROW", nullptr, 0);
    auto lower = manager.create_cursor(L"arrow", nullptr, 0);
    EXPECT_EQ(manager.find_by_id(L"ARROW"), nullptr) << "create does not register";
    EXPECT_EQ(manager.set(arrow, 1), 1);
    EXPECT_EQ(manager.set(lower, 1), 1);
    EXPECT_EQ(manager.find_by_id(L"arrow"), lower);
    EXPECT_EQ(manager.find_by_id(L"ARROW"), arrow);
    // A new cursor whose exact id is already registered is refused with 0.
    EXPECT_EQ(manager.set(manager.create_cursor(L"ARROW", nullptr, 0), 1), 0);
    EXPECT_EQ(manager.set(arrow, 0), 1);
    EXPECT_TRUE(events.events.empty()) << "no event for cursors";
}

// Records what the platform was asked to do with cursor handles.
class fake_cursor_platform : public cursor_platform
{
public:
    void set_current(cursor_handle h) override { log += "set:" + std::to_string(id_of(h)) + " "; }
    void release(cursor_handle h) override { log += "release:" + std::to_string(id_of(h)) + " "; }
    // The handles are small integers cast to pointers; this casts them back for the log.
    static int id_of(cursor_handle h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }
    std::string log;
};

TEST(cursor_manager, owned_handles_are_released)
{
    auto platform = std::make_shared<fake_cursor_platform>();
    set_cursor_platform(platform);
    {
        // The third argument decides release: only handle 1, created with 1, is released. Handle
        // 2, created with 0, is left alone.
        ocursor owned(L"A", reinterpret_cast<cursor_handle>(1), 1);
        ocursor borrowed(L"B", reinterpret_cast<cursor_handle>(2), 0);
        // A null handle is neither made current nor released, even with the flag set to 1.
        ocursor empty(L"C", nullptr, 1);
        owned.set_current();
        empty.set_current();
    }
    // Clears the hook before the checks, so later tests do not log into this platform object.
    set_cursor_platform(nullptr);
    EXPECT_EQ(platform->log, "set:1 release:1 ");
}

class fake_plugin : public plugin
{
public:
    fake_plugin(std::wstring first, std::wstring second) : first(first), second(second) {}
    std::wstring get_first_key() const override { return first; }
    std::wstring get_second_key() const override { return second; }
    void* get_module() const override { return nullptr; }
    std::wstring first, second;
};

TEST(plugin_manager, loading_always_fails)
{
    auto app = std::make_shared<fake_application>();
    // The manager looks up its error text in this table under this key, and the test expects it
    // back word for word.
    app->table = localisation_table(
        {{"PLUGIN_MANAGER_ERR_FORMAT", L"This file is not a plugin for VEMI."}});
    oplugin_manager manager(app);
    // An existing shared library, an empty path and a missing file all get the same failure.
    for (const wchar_t* path : {L"/usr/lib/x86_64-linux-gnu/libc.so.6", L"", L"/missing.so"}) {
        SCOPED_TRACE(testing::Message() << path);
        // Made non-null first, so the check shows that load_plugin clears it.
        std::shared_ptr<plugin> out = std::make_shared<fake_plugin>(L"x", L"y");
        operation_result result;
        manager.load_plugin(out, path, result);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(result.state, 1);
        EXPECT_EQ(result.status, 303);
        EXPECT_EQ(result.message, L"This file is not a plugin for VEMI.");
        EXPECT_TRUE(manager.get_plugins().empty());
    }
}

TEST(plugin_manager, removal_is_announced)
{
    auto app = std::make_shared<fake_application>();
    event_recorder events(app, {event_plugin_removed});
    oplugin_manager manager(app);
    auto p = std::make_shared<fake_plugin>(L"first", L"second");
    EXPECT_EQ(manager.find_plugin(L"first"), nullptr);
    // A plugin that was never loaded is still removed with 1, and the event carries its address.
    EXPECT_EQ(manager.remove_plugin(p), 1);
    EXPECT_EQ(events.events,
              (std::vector<event_recorder::entry>{
                  {event_plugin_removed, reinterpret_cast<std::intptr_t>(p.get()), 0}}));
}

} // namespace
} // namespace vemi::test
