/*
 * The page window doubles as its own database page host, and the page type hands out that one
 * window each time a main window is created, so a test holds a single object that is both the
 * shown page and the host the sources talk to. The monitor's window finds a page only when it is
 * the one set in `shown` and its type id matches. Tests set `shown`, then read `selected`, `items`
 * and `refreshes` to see what the code under test asked for.
 */
#pragma once

// A database page behind its host interface, shown alone on one monitor, for
// the sources' tests: it records the nodes it is asked to select and the menu
// items added to it.

#include "core/application.h"
#include "core/pages/database_page_host.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/pages/page_window.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemi::test {

class fake_database_page : public page_window, public database_page_host
{
public:
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    // Each selection is appended, never replaced; get_selected_node returns the latest one, and
    // null before any.
    void select_node(const std::shared_ptr<node>& n) override { selected.push_back(n); }
    std::shared_ptr<node> get_selected_node() override { return selected.empty() ? nullptr : selected.back(); }
    void refresh_source_tree() override { ++refreshes; }
    int add_menu_item(const std::wstring& text, menu_callback callback) override
    {
        // Ids are pre-incremented from 40, so the first item gets 41 and the next 42; removal
        // leaves a gap and ids are not reused.
        items[++last_item] = {text, std::move(callback)};
        return last_item;
    }
    void remove_menu_item(int id) override { items.erase(id); }
    std::shared_ptr<wnd> get_page_wnd() override { return nullptr; }
    double get_page_scale() override { return scale; }

    std::vector<std::shared_ptr<node>> selected;
    std::map<int, std::pair<std::wstring, menu_callback>> items;
    int last_item = 40;
    int refreshes = 0;
    double scale = 1.5;
};

class database_page_type : public page_type
{
public:
    database_page_type(std::shared_ptr<application> app, std::shared_ptr<fake_database_page> w)
        : page_type(std::move(app), L"DATABASE", L"DATABASE", 0, 0), window(std::move(w))
    {
    }
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>&,
                            const std::shared_ptr<page_host>&) override
    {
        out = window;
    }
    std::shared_ptr<fake_database_page> window;
};

class one_page_monitor_wnd : public monitor_wnd
{
public:
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    std::shared_ptr<page> find_page(const std::wstring& type_id) override
    {
        // Null when no page is shown, when the shown page has no type, or when the type id
        // differs.
        return shown && shown->get_type() && shown->get_type()->get_id() == type_id ? shown : nullptr;
    }
    std::shared_ptr<page> shown;
};

class one_monitor : public monitor
{
public:
    std::shared_ptr<monitor_wnd> get_window() override { return window; }
    std::shared_ptr<one_page_monitor_wnd> window = std::make_shared<one_page_monitor_wnd>();
};

class one_monitor_config : public monitor_config
{
public:
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return {screen}; }
    void assign_page_types() override {}
    std::shared_ptr<one_monitor> screen = std::make_shared<one_monitor>();
};

} // namespace vemi::test
