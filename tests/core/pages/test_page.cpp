/*
 * Tests how a page_type creates a page and its windows, how a page closes them, and how
 * find_database_page searches the monitors. The window factories in scripted_page_type and the
 * windows they return append to one log string. The expected order of factory calls,
 * create_modeless calls and destroy_window calls is therefore compared as one string.
 * event_recorder checks that page creation and closing each broadcast one event carrying the
 * page's address. The monitor fakes let the test pick which page each monitor window shows.
 */
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/pages/page_window.h"
#include "test_event_fake_application.h"

#include <gtest/gtest.h>

#include <string>

namespace vemi::test {
namespace {

// A window that logs what it is asked, under its name, into a shared text.
class logging_window : public page_window
{
public:
    // create_answer is returned from create_modeless; a page treats 0 as the window refusing to be
    // created.
    logging_window(std::string* log, std::string name, int create_answer)
        : m_log(log), m_name(std::move(name)), m_create_answer(create_answer)
    {
    }
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override
    {
        *m_log += "create:" + m_name + " ";
        return m_create_answer;
    }
    void destroy_window() override { *m_log += "destroy:" + m_name + " "; }

private:
    std::string* m_log;
    std::string m_name;
    int m_create_answer;
};

// A host whose side area is null unless the test sets it. The create_page cases use that to choose
// whether second and third windows are attempted.
class fake_host : public page_host
{
public:
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return area; }
    std::shared_ptr<page_window> area;
};

// A page type whose window factories answer as the test says and log calls.
class scripted_page_type : public page_type
{
public:
    scripted_page_type(std::shared_ptr<application> app, std::string* log)
        : page_type(std::move(app), L"VIEWER", L"Viewer", 0, 1), m_log(log)
    {
    }
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        *m_log += "main ";
        // A negative answer makes the factory return no window at all, which is different from a
        // window whose create_modeless returns 0.
        out = main_answer < 0 ? nullptr
                              : std::make_shared<logging_window>(m_log, "main", main_answer);
    }
    void create_second_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                              const std::shared_ptr<page_window>&) override
    {
        *m_log += "second ";
        out = std::make_shared<logging_window>(m_log, "second", 1);
    }
    void create_third_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                             const std::shared_ptr<page_window>&) override
    {
        *m_log += "third ";
        // The third window always refuses to be created, so only main and second can be destroyed
        // later.
        out = std::make_shared<logging_window>(m_log, "third", 0);
    }
    // Non-zero tells the page to leave its windows alone when it closes.
    int keeps_windows_on_close(const page*) override { return keep_windows; }

    int main_answer = 1; // -1: no main window; 0: it refuses to be created
    int keep_windows = 0;

private:
    std::string* m_log;
};

TEST(page_type, base_answers)
{
    std::string log;
    scripted_page_type type(nullptr, &log);
    EXPECT_EQ(type.get_id(), L"VIEWER");
    EXPECT_EQ(type.get_name(), L"Viewer");
    EXPECT_EQ(type.get_setting_1(), 0);
    EXPECT_EQ(type.get_setting_2(), 1);
    std::shared_ptr<menu> m;
    type.get_menu(m);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(type.can_close(nullptr), 1);
}

// The logs show the steps run in order: main first, then second and third only if the host has a
// side area and the main window was created. When the main window is missing or refuses,
// create_page stops but still makes the page.
TEST(page_type, create_page)
{
    struct create_case
    {
        const char* what;
        bool host;
        bool side_area;
        int main_answer;
        const char* expected_log;
        bool page_made;
        bool has_main, has_second, has_third;
    };
    // In the "no host" case the factory is never called and create_page clears p, so no page is
    // left and no event is sent.
    constexpr create_case cases[] = {
        {"no host", false, true, 1, "", false, false, false, false},
        {"all windows; the third refuses", true, true, 1,
         "main create:main second create:second third create:third ", true, true, true, false},
        {"no side area", true, false, 1, "main create:main ", true, true, false, false},
        {"main window refuses", true, true, 0, "main create:main ", true, false, false, false},
        {"no main window", true, true, -1, "main ", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = std::make_shared<fake_application>();
        event_recorder events(app, {event_page_created});
        std::string log;
        auto type = std::make_shared<scripted_page_type>(app, &log);
        type->main_answer = c.main_answer;
        std::shared_ptr<fake_host> host;
        if (c.host) {
            host = std::make_shared<fake_host>();
            if (c.side_area)
                host->area = std::make_shared<fake_host>();
        }
        // create_page is expected to replace this page with its own result or with null; checks
        // below only look at what it leaves in p.
        std::shared_ptr<page> p = std::make_shared<page>(app, type, host);
        type->create_page(p, host);
        EXPECT_EQ(log, c.expected_log);
        ASSERT_EQ(p != nullptr, c.page_made);
        if (!p) {
            EXPECT_TRUE(events.events.empty());
            continue;
        }
        EXPECT_EQ(p->get_main_window() != nullptr, c.has_main);
        EXPECT_EQ(p->get_second_window() != nullptr, c.has_second);
        EXPECT_EQ(p->get_third_window() != nullptr, c.has_third);
        EXPECT_EQ(p->get_type(), type);
        EXPECT_EQ(p->get_host(), host);
        // The created page's address is sent as the event's first argument and the second is 0.
        EXPECT_EQ(events.events,
                  (std::vector<event_recorder::entry>{
                      {event_page_created, reinterpret_cast<std::intptr_t>(p.get()), 0}}));
    }
}

TEST(page, close)
{
    struct close_case
    {
        const char* what;
        bool type_alive;
        int keep_windows;
        const char* expected_log;
        bool windows_left;
    };
    // The page destroys the main window before the second one. If the type is gone, its wish to
    // keep the windows is not asked, and the windows are destroyed anyway.
    constexpr close_case cases[] = {
        {"windows destroyed in order", true, 0, "destroy:main destroy:second ", false},
        {"the type keeps them", true, 1, "", true},
        {"the type is gone", false, 1, "destroy:main destroy:second ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = std::make_shared<fake_application>();
        event_recorder events(app, {event_page_closed});
        std::string log;
        auto type = std::make_shared<scripted_page_type>(app, &log);
        type->keep_windows = c.keep_windows;
        auto host = std::make_shared<fake_host>();
        host->area = std::make_shared<fake_host>();
        std::shared_ptr<page> p;
        type->create_page(p, host);
        ASSERT_TRUE(p);
        // Drops the test's only strong pointer to the type, so when the page closes it finds no
        // live type.
        if (!c.type_alive)
            type.reset();
        log.clear();
        p->close();
        EXPECT_EQ(log, c.expected_log);
        EXPECT_EQ(p->get_main_window() != nullptr, c.windows_left);
        EXPECT_EQ(events.events,
                  (std::vector<event_recorder::entry>{
                      {event_page_closed, reinterpret_cast<std::intptr_t>(p.get()), 0}}));
    }
}

} // namespace
} // namespace vemi::test

namespace vemi::test {
namespace {

// Monitors whose windows show the pages the test gives them.
class fake_monitor_wnd : public monitor_wnd
{
public:
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    std::shared_ptr<page> find_page(const std::wstring& type_id) override
    {
        // Matches the shown page's type id exactly and returns null when there is no page or no
        // type.
        return shown && shown->get_type() && shown->get_type()->get_id() == type_id ? shown
                                                                                    : nullptr;
    }
    std::shared_ptr<page> shown;
};

class fake_monitor : public monitor
{
public:
    std::shared_ptr<monitor_wnd> get_window() override { return window; }
    std::shared_ptr<fake_monitor_wnd> window;
};

class fake_config : public monitor_config
{
public:
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return monitors; }
    void assign_page_types() override {}
    std::vector<std::shared_ptr<monitor>> monitors;
};

class named_page_type : public page_type
{
public:
    named_page_type(std::shared_ptr<application> app, const wchar_t* id)
        : page_type(std::move(app), id, id, 0, 0)
    {
    }
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        // Its main window is a monitor window, so a page made by this type can be shown on a
        // monitor and searched by type id.
        out = std::make_shared<fake_monitor_wnd>();
    }
};

// Adds monitors one at a time: monitor 1 has no window, monitor 2 shows a VIEWER page, and
// monitors 3 and 4 show DATABASE pages. The search returns the main window of the first DATABASE
// page it meets, the one on monitor 3.
TEST(page, find_database_page)
{
    auto app = std::make_shared<fake_application>();
    EXPECT_EQ(find_database_page(app), nullptr) << "no monitor configuration";
    auto config = std::make_shared<fake_config>();
    // Until this point the fake application has no monitor configuration, so the search must
    // return null.
    app->config1 = config;
    EXPECT_EQ(find_database_page(app), nullptr) << "no monitors";

    auto viewer = std::make_shared<named_page_type>(app, L"VIEWER");
    auto database = std::make_shared<named_page_type>(app, L"DATABASE");
    // Monitor 1 has no window, monitor 2 shows the viewer, monitors 3 and 4
    // show database pages: the one of monitor 3 is found.
    std::vector<std::shared_ptr<page>> pages;
    for (int i = 0; i < 4; ++i) {
        auto m = std::make_shared<fake_monitor>();
        if (i > 0) {
            m->window = std::make_shared<fake_monitor_wnd>();
            std::shared_ptr<page> p;
            (i == 1 ? std::static_pointer_cast<page_type>(viewer) : database)
                ->create_page(p, m->window);
            m->window->shown = p;
            // pages only gets entries for monitors that have a window, so pages[1] is monitor 3's
            // page.
            pages.push_back(p);
        }
        config->monitors.push_back(m);
    }
    const auto found = find_database_page(app);
    ASSERT_TRUE(found);
    // The result is compared with the page's main window, not with the page itself.
    EXPECT_EQ(found, pages[1]->get_main_window());
}

} // namespace
} // namespace vemi::test
