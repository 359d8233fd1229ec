#pragma once

// An application for the viewer page tests: the real event bus and page-type
// manager behind the application interface, two monitor configurations the
// test may set, a root menu and the dark theme.

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/pages/page_type_manager.h"
#include "core/runtime/event_bus.h"
#include "core/text/localisation_table.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/wnd.h"
#include "platform/window.h"
#include "viewer/page/omonitor_config.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vemi::test {

class viewer_application : public application
{
public:
    ~viewer_application() override { delete theme; }

    int add_listener(int event_id, void* data, event_listener callback) override
    {
        return bus.add_listener(event_id, data, callback);
    }
    void remove_listener(int event_id, void* data) override { bus.remove_listener(event_id, data); }
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        return bus.broadcast(shared_from_this(), event_id, a, b);
    }
    std::shared_ptr<monitor_config> get_monitor_config() override { return config1; }
    std::shared_ptr<monitor_config> get_monitor_config2() override { return config2; }
    std::shared_ptr<simple_manager<page_type>> get_page_type_manager() const override { return page_types; }
    const localisation_table& get_localisation_table() const override { return table; }
    std::wstring get_status_text(int) const override { return {}; }
    gui_theme* get_current_theme() const override { return theme; }
    std::shared_ptr<menu> build_root_menu() override
    {
        if (!root) {
            root = vemi::create_menu(shared_from_this(), L"ROOT", L"ROOT");
            auto sub = vemi::create_menu(shared_from_this(), L"VEMI", L"VEMI");
            sub->append_item(vemi::create_menu_item(L"VEMI|ABOUT", L"About", 0, 0, nullptr));
            root->append_item(vemi::create_menu_item(L"VEMI", L"VEMI", 0, 0, sub));
        }
        return root;
    }
    std::shared_ptr<xml::pdoc> get_system_settings() const override { return settings; }
    platform::window_handle get_main_frame() override { return main_view; }
    platform::window_handle get_main_wnd() const override { return main_window; }

    // Makes the page-type manager (it needs the shared application).
    void make_page_types() { page_types = std::make_shared<opage_type_manager>(shared_from_this()); }
    // Releases what holds the application (call at the end of a test).
    void release()
    {
        config1.reset();
        config2.reset();
        page_types.reset();
        root.reset();
    }

    core::event_bus bus;
    localisation_table table;
    std::shared_ptr<monitor_config> config1;
    std::shared_ptr<monitor_config> config2;
    std::shared_ptr<opage_type_manager> page_types;
    std::shared_ptr<menu> root;
    std::shared_ptr<xml::pdoc> settings;
    gui_theme* theme = nullptr;
    platform::window_handle main_view;
    platform::window_handle main_window;
};

// Displays given by the test: (x, y, width, height) of the work areas; the
// whole display is the work area grown by 40 pixels at the bottom.
inline display_source fixed_displays(std::vector<monitor_rect> work)
{
    return [work] {
        std::vector<display_area> out;
        for (const monitor_rect& w : work)
            out.push_back({{w.x, w.y, w.width, w.height + 40}, w});
        return out;
    };
}

// A page window the test can watch: a plain logic window over an empty
// child dialog.
class watched_page_wnd : public wnd
{
public:
    using wnd::wnd;
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_show(int argument) override { shown_with.push_back(argument); }
    std::vector<int> shown_with;
};

// A page type that makes watched windows (main, and with `sides` the second
// and third windows) and offers `menus` top-level menus.
class watched_page_type : public page_type
{
public:
    watched_page_type(std::shared_ptr<application> app, const wchar_t* id, const wchar_t* name, int required,
                      int unique, int menus = 0, bool sides = true);
    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                            const std::shared_ptr<page_host>& host) override;
    void create_second_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                              const std::shared_ptr<page_window>& area) override;
    void create_third_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                             const std::shared_ptr<page_window>& area) override;
    void get_menu(std::shared_ptr<menu>& out) override { out = m_menu; }
    void set_menu_count(int menus, bool with_sub_menus = true);

private:
    std::shared_ptr<menu> m_menu;
    bool m_sides;
};

// A window's rectangle in its parent's client coordinates.
inline platform::rect in_parent(const platform::window& w)
{
    const platform::rect screen = w.window_rect();
    const platform::window* parent = platform::window_from_handle(w.parent());
    const platform::point origin = parent ? parent->client_to_screen({0, 0}) : platform::point{0, 0};
    return {screen.left - origin.x, screen.top - origin.y, screen.right - origin.x, screen.bottom - origin.y};
}

// Writes `body` (the entries under the root) as a settings file and loads it.
std::shared_ptr<xml::pdoc> settings_from_text(const std::shared_ptr<application>& app,
                                              const std::filesystem::path& file, const std::string& body);

} // namespace vemi::test
