#pragma once

#include "graphics/container_wnd.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vemi {
class base_wnd;
}

namespace vemi::graphics {
class container_toolbar;
class driver;
class driver_context;
class container_controller;
class renderer;
} // namespace vemi::graphics

namespace vemi::viewer {

class container_image_box_info;
class ocontainer_page_slider;

// The image container: shows the renderers of one controller, one renderer
// per visible image in the controller's order, in a grid of up to 10 x 10
// image boxes, one page at a time, on one drawing surface.
//
// Paging: in page mode a page is a whole grid of renderers; otherwise a page
// is the index of the first visible renderer shown, so every visible
// renderer can lead.  Boxes keep their renderers across paging, and only
// what changed is redrawn.
//
// The window it draws in is a client_window given with set_host (the
// container answers get_client_rect and get_dc through it); painting goes
// through the drawing driver into the surface's context.
//
// Threads: GUI thread, except post_controller_job, which any thread may
// call.
class ocontainer_wnd : public graphics::container_wnd
{
public:
    using renderer_ptr = std::shared_ptr<graphics::renderer>;
    // The owner's hooks: (container, box or other argument, target).
    using box_callback = std::function<int(ocontainer_wnd&, std::intptr_t, const std::shared_ptr<object>&)>;
    // A controller job: run on the GUI thread with the container.
    using controller_job = std::function<void(ocontainer_wnd&)>;

    // A container over `controller` (may be empty) belonging to `owner`.
    static std::shared_ptr<ocontainer_wnd> create(std::shared_ptr<application> app,
                                                  std::shared_ptr<graphics::container_controller> controller,
                                                  const std::weak_ptr<object>& owner);
    ocontainer_wnd(std::shared_ptr<application> app, std::shared_ptr<graphics::container_controller> controller,
                   const std::weak_ptr<object>& owner);
    ~ocontainer_wnd() override;
    // The container's own shared reference (create sets it; subclasses made
    // elsewhere set it once after construction).
    void set_self(const std::weak_ptr<ocontainer_wnd>& self) { m_self = self; }

    // ---- the window ----
    // The window drawn into (not owned; must outlive its use).
    void set_host(graphics::client_window* host) { m_host = host; }
    int get_client_rect(double& x, double& y, double& width, double& height) const override;
    std::unique_ptr<platform::dc> get_dc() override;
    // Driver and single-surface context; a 1 x 1 grid; the controller linked.
    void on_init();
    // Leaves the grid empty, drops the slider, jobs and listeners, and
    // breaks the link between controller and container.
    void on_destroy();
    void on_size();

    // ---- drawing ----
    // The driver and the context of the surface (either may be empty).
    void set_driver(const std::shared_ptr<graphics::driver>& d, const std::shared_ptr<graphics::driver_context>& c);
    std::shared_ptr<graphics::driver_context> get_context() const { return m_context; }
    // Paints every box of the current page, the margins, the page slider
    // and the progress bar, then presents the surface once.
    void paint();
    int get_paint_count() const { return m_paint_count; }

    // ---- grid and boxes ----
    void set_grid(int rows, int columns, int notify);
    void get_grid(int& rows, int& columns) const;
    int get_box_count() const { return int(m_boxes.size()); }
    void get_box_renderer(renderer_ptr& out, int box);
    void get_box_rect(int box, double& x, double& y, double& width, double& height) const;
    int find_box_of_renderer(const renderer_ptr& r) const;
    int find_box_at(double x, double y) const;
    void update_layout();

    // ---- pages ----
    int get_page_count();
    int get_current_page() const { return m_current_page; }
    // 1 when the page changed.  Out-of-range pages show page 0; a gesture in
    // progress blocks a change.
    int show_page(int page, int redraw);
    void next_page();
    void previous_page();
    int get_page_mode() const { return m_page_mode; }
    void set_page_mode(int mode);
    // 1 when done or nothing to do, 0 when refused.
    int set_maximized(int maximize, int box, int notify);
    int is_maximized() const { return m_maximized; }
    int is_maximize_enabled() const { return m_maximize_enabled; }
    void set_maximize_enabled(int enabled);
    void redraw_box(int box);
    void redraw_boxes(const std::list<int>& boxes);
    // A wheel step (wheel delta with the sign inverted; one notch is 120).
    void on_wheel(double step);

    // ---- hooks ----
    // Stores the hook for ids 10-12, 14-18 and 20; every other id is ignored.
    void set_box_callback(int id, box_callback callback, const std::weak_ptr<object>& target);

    // ---- progress, timers and jobs ----
    void set_show_progress(int show) { m_show_progress = show; }
    // One tick of the load watch (every 500 ms): preloads the next images,
    // redraws the progress, and answers 0 once the watch ends (progress
    // exactly 1.0 or -1.0 while the controller is not loading).
    int on_progress_tick();
    int is_progress_watch_on() const { return m_progress_watch_on; }
    void start_progress_watch();
    // A tick of the cine (3) or animation (4) timer: while a message waits,
    // the redraw is filed with the graphic manager instead.
    void on_redraw_timer(int timer);
    // Queues a job for the GUI thread (any thread); the job is dropped when
    // the message announcing it cannot be posted.  1 when queued.
    int post_controller_job(controller_job job);
    // Runs the oldest queued job (the handling of one posted message).
    void on_controller_job_message();
    std::size_t get_pending_job_count();

    // ---- what the container_wnd interface asks ----
    void on_tool_press(int view_index, double x, double y, int shift, int ctrl, int click) override;
    int release_tool(int view_index) override;
    void get_controller(std::shared_ptr<graphics::container_controller>& out) override { out = m_controller; }
    void get_view_viewport(int view_index, double& x, double& y, double& width, double& height) override;
    int get_position() override { return m_current_page; }
    void set_position(int position) override { show_page(position, 1); }
    void set_position(int position, int redraw) override { show_page(position, redraw); }
    int get_position_count() override { return get_page_count(); }
    void get_view_renderer(renderer_ptr& out, int view_index) override { get_box_renderer(out, view_index); }
    void get_view_driver(std::shared_ptr<graphics::driver>& out, int /*view_index*/) override { out = m_driver; }
    void redraw_cell(int view_index) override { redraw_box(view_index); }
    void set_current_tool(const std::shared_ptr<graphics::container_tool>& tool, int notify) override;
    void get_current_tool(std::shared_ptr<graphics::container_tool>& out) override { out = m_current_tool.lock(); }
    void set_current_annotation_action(const std::shared_ptr<graphics::annotation_action>& action) override
    {
        m_annotation_action = action;
    }
    void get_current_annotation_action(std::shared_ptr<graphics::annotation_action>& out) override
    {
        out = m_annotation_action.lock();
    }

    // The synchronization group (kept weakly; on_destroy leaves it).
    void set_synchro_item(const std::shared_ptr<graphics::container_synchro_item>& item) { m_synchro_item = item; }
    void get_synchro_item(std::shared_ptr<graphics::container_synchro_item>& out) override
    {
        out = m_synchro_item.lock();
    }
    // The container's own toolbar (made by on_init, hidden; the sync item
    // on it).
    std::shared_ptr<graphics::container_toolbar> get_toolbar() const { return m_toolbar; }

    // The tool of the gesture in progress (empty: none).
    void set_active_tool(const std::shared_ptr<graphics::container_tool>& tool) { m_active_tool = tool; }
    // 1 while this container plays its cine (none here yet).
    int is_playing() const { return 0; }

    // The page slider (made on first use; empty when the slider is disabled
    // or the container renders for output).
    std::shared_ptr<ocontainer_page_slider> get_page_slider();
    // Places the slider in `box` with its range, value, length and centre.
    void place_page_slider(int box);
    // Places the slider in `box` and tests (x, y), in box pixels with y
    // down, against its whole track; false with a single page.
    bool hit_page_slider(int box, double x, double y);
    // The marks: the visible renderers holding annotations, by index, or in
    // page mode by page (each page once).
    void update_page_slider_marks();

    // Members the owner and the drawing set directly.
    double margin = 1.0;
    double spacing = 1.0;
    int resume_playback = 1;
    int keep_resources = 0;
    int render_mode = 0;
    int page_slider_enabled = 1;
    std::uint32_t empty_box_colour = 0xFF000000;
    std::uint32_t background_colour = 0xFF404040;
    std::uint32_t progress_colour = 0xFF0EC9FF;

protected:
    // Whether a message waits for the GUI thread; the window layer answers.
    virtual int is_message_waiting();
    // Posts the job message to the window; 1 when posted.
    virtual int post_job_message();
    // 1 when the user turned the wheel direction round ("WHEEL" of "VIEWER").
    virtual int is_wheel_reversed();
    // 1 when `r` is hidden from paging.
    virtual int is_renderer_hidden(const renderer_ptr& r);

private:
    struct hook
    {
        box_callback function;
        std::weak_ptr<object> target;
    };

    void set_box_count(int count);
    void visible_renderers(std::vector<renderer_ptr>& out);
    int call_hook(int id, std::intptr_t argument, int* called);
    void paint_box(int box);

    std::weak_ptr<ocontainer_wnd> m_self;
    graphics::client_window* m_host = nullptr;
    std::shared_ptr<graphics::container_controller> m_controller;
    std::weak_ptr<object> m_owner;
    std::shared_ptr<graphics::driver> m_driver;
    std::shared_ptr<graphics::driver_context> m_context;

    int m_rows = 0;
    int m_columns = 0;
    std::vector<std::shared_ptr<container_image_box_info>> m_boxes;
    int m_shown_rows = -1;
    int m_shown_columns = -1;
    int m_maximized = 0;
    int m_maximize_enabled = 1;
    int m_saved_rows = -1;
    int m_saved_columns = -1;
    int m_current_page = 0;
    int m_page_before_maximize = -1;
    int m_page_mode = 0;
    int m_painting_suspended = 0;
    int m_animation_timer_on = 0;
    int m_show_progress = 0;
    int m_progress_watch_on = 0;
    int m_paint_count = 0;
    std::set<graphics::renderer*> m_resume;

    std::weak_ptr<graphics::container_tool> m_current_tool;
    std::weak_ptr<graphics::container_tool> m_active_tool;
    std::weak_ptr<graphics::annotation_action> m_annotation_action;

    hook m_hooks[21];

    std::recursive_mutex m_jobs_lock;
    std::list<controller_job> m_jobs;

    std::shared_ptr<ocontainer_page_slider> m_page_slider;
    std::weak_ptr<graphics::container_synchro_item> m_synchro_item;
    std::shared_ptr<graphics::container_toolbar> m_toolbar;
};

// The graphic manager's container factory: a container inside `parent`
// (without controller until one is given), initialised.
std::shared_ptr<graphics::container_wnd> create_ocontainer_wnd_mfc(const std::shared_ptr<application>& app,
                                                                  const std::shared_ptr<base_wnd>& parent,
                                                                  int options);
// Makes create_ocontainer_wnd_mfc the graphic manager's container factory
// (before the application makes its graphic manager).
void install_container_window_factory();

} // namespace vemi::viewer
