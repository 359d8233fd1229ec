/*
 * Builds side-by-side monitors, each showing a viewer page, on an application that counts settings
 * saves and broadcasts and records who listens to each event. The constructor fills in the
 * application, lays out the monitor areas, configures and opens each monitor's frame, and only
 * then registers the page type. The destructor starts by unregistering that type. Accessors reach
 * a monitor, its VIEWER page and that page's main window by index.
 */
#pragma once

// A viewer application with the real graphic manager, menus, info boxes and
// a settings document whose saves are counted; monitors with open frames on
// which the real viewer page type makes its pages.

#include "viewer_test_support.h"

#include "core/menu/menu.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/graphic_manager.h"
#include "graphics/ographic_manager.h"
#include "graphics/view_layout.h"
#include "viewer/page/oinfo_box_wnd.h"
#include "viewer/page/omonitor.h"
#include "viewer/page/omonitor_wnd.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/oviewer_page_wnd.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace vemi::test {

class page_application : public viewer_application
{
public:
    std::shared_ptr<wnd> create_info_box(const std::shared_ptr<object>& owner) override
    {
        return create_info_box_wnd(shared_from_this(), owner);
    }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return graphics; }
    std::shared_ptr<menu> create_menu(const std::wstring& id, const std::wstring& text) override
    {
        return vemi::create_menu(shared_from_this(), id, text);
    }
    std::shared_ptr<menu_item> create_menu_item(const std::wstring& id, const std::wstring& text, int command_id,
                                                int separator, const std::shared_ptr<menu>& sub_menu) override
    {
        return vemi::create_menu_item(id, text, command_id, separator, sub_menu);
    }
    // Counts every call, even with no settings document; returns 1 only when a document exists and
    // its save to an empty path succeeds.
    int save_system_settings() override
    {
        ++saves;
        return settings && settings->save(L"") ? 1 : 0;
    }
    int add_listener(int event_id, void* data, event_listener callback) override
    {
        // One entry per data pointer per event, so registering the same pointer twice leaves a
        // single entry; the call still reaches the real bus.
        listeners[event_id].insert(data);
        return viewer_application::add_listener(event_id, data, callback);
    }
    void remove_listener(int event_id, void* data) override
    {
        // The event's set stays in the map, possibly empty, because operator[] creates it.
        listeners[event_id].erase(data);
        viewer_application::remove_listener(event_id, data);
    }
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        ++broadcasts[event_id];
        return viewer_application::broadcast(event_id, a, b);
    }

    // Null unless the fixture is built with graphics, and get_graphic_manager then hands out null.
    std::shared_ptr<graphic_manager> graphics;
    int saves = 0;
    std::map<int, int> broadcasts;
    std::map<int, std::set<void*>> listeners;
};

// Monitors side by side (each 1000 x 700 unless given), every one with a
// viewer page, the label index of its position and `scale`; frames opened,
// then the viewer page type registered (as at start-up).
struct viewer_pages_fixture
{
    // Monitor i spans x from i * width to (i + 1) * width at height 700; two monitors of width
    // 1000 start at x 0 and x 1000.
    explicit viewer_pages_fixture(int monitors = 1, double scale = 1.0, bool with_graphics = true,
                                  double width = 1000)
    {
        // Owned by a shared pointer first, since make_page_types and the factories below call
        // shared_from_this.
        app = std::make_shared<page_application>();
        app->theme = new gui_dark_black_theme();
        app->table = localisation_table{localisation_table::map_type{
            {"DB_VIEW_PAGE_DISAPPROVAL_MSG", L"Uncertified"},
        }};
        app->make_page_types();
        if (with_graphics)
            app->graphics = create_graphic_manager(app);
        std::vector<monitor_rect> areas;
        for (int i = 0; i < monitors; ++i)
            areas.push_back({i * width, 0, width, 700});
        config = create_monitor_config(app, fixed_displays(areas));
        app->config1 = config;
        config->refresh();
        for (int i = 0; i < monitors; ++i) {
            // Unchecked index: refresh must yield at least `monitors` real monitors.
            const auto m = config->get_real_monitors()[std::size_t(i)];
            m->set_active(1);
            m->set_scale(scale);
            m->add_page(L"VIEWER");
            m->set_label_index(i);
            m->open_window(1);
        }
        type = register_viewer_page_type(app);
    }
    ~viewer_pages_fixture()
    {
        // The type goes before the frames are destroyed; config and graphics are dropped before
        // release clears the application's own holdings.
        unregister_viewer_page_type(app);
        type.reset();
        for (const auto& m : config->get_real_monitors())
            if (const auto w = m->get_window())
                w->destroy_window();
        config.reset();
        app->graphics.reset();
        app->release();
    }
    std::shared_ptr<omonitor> monitor(int i) const { return config->get_real_monitors()[std::size_t(i)]; }
    std::shared_ptr<page> viewer_page(int i) const
    {
        const auto w = monitor(i)->get_window();
        // Null when the monitor has no open window.
        return w ? w->find_page(L"VIEWER") : nullptr;
    }
    std::shared_ptr<oviewer_page_wnd> window(int i) const
    {
        const auto p = viewer_page(i);
        // Null when there is no VIEWER page or its main window is not a viewer page window.
        return p ? std::dynamic_pointer_cast<oviewer_page_wnd>(p->get_main_window()) : nullptr;
    }

    std::shared_ptr<page_application> app;
    std::shared_ptr<omonitor_config> config;
    std::shared_ptr<oviewer_page_type> type;
};

} // namespace vemi::test
