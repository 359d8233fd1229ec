/*
 * Hosts containers in real, offscreen top-level windows, so tests see what window messages turn
 * into. host_application keeps a listener table keyed by (id, data), a broadcast log, a record of
 * message boxes, and a task queue that runs only when the test calls run_tasks. basic_host_setup
 * registers the GDI driver with a graphic manager, fills the controller, makes the parent window,
 * creates the container's window inside it, and sizes the container dialog to the parent. Teardown
 * destroys the container window before the parent. recording_host turns its mouse, key and
 * enter/leave dispatch entries into comparable call records.
 */
#pragma once

#include "container_fixture.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/container_toolbar_item.h"
#include "core/pages/monitor_config.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/ographic_manager.h"
#include "gui/gui_dialog.h"
#include "gui/wnd.h"
#include "platform/window.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/ocontainer_wnd_mfc.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Containers in real windows, offscreen: an application with a listener
// table, a graphic manager with the GDI+ driver, and a visible top-level
// parent window.
namespace vemi::viewer::testing {

class host_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    // Stores one callback per (id, data) pair. Registering the same pair again replaces the
    // callback. Always returns 1.
    int add_listener(int id, void* data, event_listener callback) override
    {
        listeners[{id, data}] = callback;
        return 1;
    }
    void remove_listener(int id, void* data) override { listeners.erase({id, data}); }
    // Iterates over a copy, so callbacks may add or remove listeners safely. A listener removed by
    // an earlier callback is skipped by the check on the live map, while one added during the loop
    // waits for the next broadcast. Calls run in key order (id, then data pointer), not in
    // registration order.
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        broadcasts.push_back(id);
        // shared_from_this needs the application to be owned by a shared_ptr, as
        // basic_host_setup's make_shared ensures.
        std::shared_ptr<application> self = shared_from_this();
        const auto copy = listeners;
        for (const auto& [key, callback] : copy)
            if (key.first == id && listeners.count(key))
                callback(self, id, key.second, a, b);
        return 0;
    }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    // Always clears site, so callers see no site set. Only the user set is returned.
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            site->reset();
        return user_set;
    }
    // Records the text and the first button label, runs on_message when one is set, and always
    // answers 1.
    int show_message_box(const std::shared_ptr<wnd>&, const std::wstring& text, const std::wstring& button1,
                         const std::wstring&, const std::wstring&, int) override
    {
        messages.push_back(text);
        message_buttons.push_back(button1);
        if (on_message)
            on_message();
        return 1;
    }
    // The target is held as a shared_ptr until the task runs. The last argument is dropped.
    void post_task(application_task_function function, const std::shared_ptr<void>& target, void* data,
                   int argument, int) override
    {
        tasks.push_back({function, target, data, argument});
    }
    // Runs the queued tasks in order.
    void run_tasks()
    {
        // The queue is moved out first, so tasks posted while these run wait for the next
        // run_tasks call. clear() leaves the moved-from vector empty.
        auto queued = std::move(tasks);
        tasks.clear();
        std::shared_ptr<application> self = shared_from_this();
        for (auto& t : queued) {
            // The weak_ptr is made from the still-held shared_ptr, so the target stays alive for
            // the whole call.
            std::weak_ptr<void> target = t.target;
            t.function(self, target, t.data, t.argument);
        }
    }
    int count(int id) const
    {
        int n = 0;
        for (const int b : broadcasts)
            n += b == id ? 1 : 0;
        return n;
    }
    // Counts registrations for this data pointer across all ids. Zero means every listener for
    // that object was removed.
    int listener_count(void* data) const
    {
        int n = 0;
        for (const auto& [key, callback] : listeners)
            n += key.second == data ? 1 : 0;
        return n;
    }

    struct task
    {
        application_task_function function;
        std::shared_ptr<void> target;
        void* data;
        int argument;
    };
    std::map<std::pair<int, void*>, event_listener> listeners;
    std::vector<int> broadcasts;
    std::vector<task> tasks;
    std::shared_ptr<graphic_manager> manager;
    std::shared_ptr<preference_set> user_set;
    std::vector<std::wstring> messages;
    std::vector<std::wstring> message_buttons;
    std::function<void()> on_message;

private:
    localisation_table m_table{localisation_table::map_type{}};
};

// A visible top-level window (template 1256) of a fixed client size.
class top_wnd : public wnd
{
public:
    using wnd::wnd;
    // Returns 0 when creation fails, leaving nothing placed or shown. Otherwise the window is
    // moved to the origin with the given client size and shown.
    int make(int width, int height)
    {
        if (!create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256))
            return 0;
        get_dialog()->set_position(0, 0, width, height, platform::swp_no_zorder);
        get_dialog()->show(platform::sw_show);
        return 1;
    }
};

// A top-level monitor window whose monitor asks for OpenGL.
class opengl_monitor_wnd final : public top_wnd, public monitor_wnd
{
public:
    using top_wnd::top_wnd;
    // Every member except get_opengl_support is an inert stub. That one answers 1.
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 0; }
    // Routed to wnd's teardown so one destroy_window serves both bases.
    void destroy_window() override { wnd::destroy_window(); }
    std::shared_ptr<page> find_page(const std::wstring&) override { return nullptr; }
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    int get_opengl_support() override { return 1; }
};

// A container that records what its host window hands it.
class recording_host final : public ocontainer_wnd_mfc
{
public:
    using ocontainer_wnd_mfc::ocontainer_wnd_mfc;

    // Equality is defaulted so tests can compare whole vectors of calls. Key calls store the key
    // in x and 0 in y. Enter and leave store zeros.
    struct call
    {
        std::string what;
        int box;
        double x, y;
        friend bool operator==(const call&, const call&) = default;
    };

    // Each override returns note's 0 and never calls the base, so no dispatch reaches tools or
    // renderers.
    int dispatch_left_down(int box, int, int, double x, double y) override { return note("left_down", box, x, y); }
    int dispatch_left_up(int box, int, int, double x, double y) override { return note("left_up", box, x, y); }
    int dispatch_right_down(int box, int, int, double x, double y) override { return note("right_down", box, x, y); }
    int dispatch_right_up(int box, int, int, double x, double y) override { return note("right_up", box, x, y); }
    int dispatch_middle_down(int box, int, int, double x, double y) override
    {
        return note("middle_down", box, x, y);
    }
    int dispatch_middle_up(int box, int, int, double x, double y) override { return note("middle_up", box, x, y); }
    int dispatch_double_click(int box, int, int, double x, double y) override { return note("double", box, x, y); }
    int dispatch_mouse_move(int box, int, int, double x, double y) override { return note("move", box, x, y); }
    void notify_mouse_enter() override { note("enter", 0, 0, 0); }
    void notify_mouse_leave() override { note("leave", 0, 0, 0); }
    int dispatch_key_down(int box, int key, int, int) override { return note("key_down", box, key, 0); }
    int dispatch_key_up(int box, int key, int, int) override { return note("key_up", box, key, 0); }

    // The test holds the left button (simulated input leaves the system's
    // button state alone).
    int is_left_button_down() const override { return left_button_down; }
    int left_button_down = 0;

    // Shared by every override. It appends the call and answers 0.
    int note(const char* what, int box, double x, double y)
    {
        calls.push_back({what, box, x, y});
        return 0;
    }
    std::vector<call> calls;
};

// Lets gtest print a call in failure messages, for example "left_down(0, 5, 7)".
inline std::ostream& operator<<(std::ostream& out, const recording_host::call& c)
{
    return out << c.what << "(" << c.box << ", " << c.x << ", " << c.y << ")";
}

// A container of class C (the recording one by default) of `renderers`
// recording renderers in a window of w x h.
template <class C>
struct basic_host_setup
{
    // made records whether the parent window was created. The container is built either way, so
    // tests should check made before relying on real windows.
    basic_host_setup(int w, int h, int renderers, bool opengl_monitor = false)
        : app(std::make_shared<host_application>()), controller(std::make_shared<fake_controller>())
    {
        app->manager = std::make_shared<ographic_manager>(nullptr, graphic_manager_factories{});
        app->manager->register_driver(graphics::create_gdi_driver(app), 1);
        items = controller->fill(renderers);
        if (opengl_monitor)
            parent = std::make_shared<opengl_monitor_wnd>(app);
        else
            parent = std::make_shared<top_wnd>(app);
        made = parent->make(w, h);
        container = std::make_shared<C>(app, controller, parent);
        container->set_self(container);
        container->create_window(parent, true);
        // The container dialog may be missing, so it is positioned only when present.
        if (auto* d = dialog())
            d->set_position(0, 0, w, h, platform::swp_no_zorder);
    }
    ~basic_host_setup()
    {
        container->destroy_window();
        if (parent)
            parent->destroy_window();
    }
    dial_container* dialog() const { return container->get_container_dialog(); }
    // Returns a default handle when there is no container dialog.
    platform::window_handle handle() const { return dialog() ? dialog()->handle() : platform::window_handle{}; }

    std::shared_ptr<host_application> app;
    std::shared_ptr<fake_controller> controller;
    std::vector<std::shared_ptr<recording_renderer>> items;
    std::shared_ptr<top_wnd> parent;
    int made = 0;
    std::shared_ptr<C> container;
};

using host_setup = basic_host_setup<recording_host>;

} // namespace vemi::viewer::testing
