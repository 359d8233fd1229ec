#pragma once

#include "graphics/container_wnd.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {
class base_wnd;
class monitor_wnd;
class series_loading_priority;
namespace db {
template <typename Char>
class annotation_set_base;
template <typename Char>
class preference_item_base;
}
} // namespace vemi

namespace vemi::graphics {
class annotation_action;
class container_action;
class container_support_set;
class container_tool;
class container_toolbar;
class driver;
class driver_context;
class container_controller;
class renderer;
class responder;
struct render_request;
} // namespace vemi::graphics

namespace vemi::viewer {

class container_image_box_info;
class ocontainer_page_slider;
struct container_key_hook_event;
struct container_selection_change;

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
    std::shared_ptr<ocontainer_wnd> get_self() const { return m_self.lock(); }

    // ---- the window ----
    // The window drawn into (not owned; must outlive its use).
    void set_host(graphics::client_window* host) { m_host = host; }
    int get_client_rect(double& x, double& y, double& width, double& height) const override;
    std::unique_ptr<platform::dc> get_dc() override;
    // The driver (OpenGL when the enclosing monitor asks for it, falling
    // back to the GDI+ driver, the only one this system has), the
    // single-surface context, a 1 x 1 grid, the controller linked, the
    // application listeners, and the hidden toolbar with the sync and close
    // items.
    void on_init();
    // Unsubscribes, leaves the sync group, empties the grid, drops the
    // slider and jobs, and breaks the link between controller and container.
    void on_destroy();
    void on_size();
    // The window the container's window lies in (empty: none); the monitor
    // window above it decides the driver.
    virtual std::shared_ptr<base_wnd> get_parent_window() const { return nullptr; }
    // `window` as a monitor window, or empty when it is another kind.
    static std::shared_ptr<monitor_wnd> as_monitor_wnd(const std::shared_ptr<base_wnd>& window);
    // 1 when the first monitor window above the container asks for OpenGL.
    int find_monitor_opengl_flag() const;
    // Looks up "OPENGL1" (opengl set) or "GDIPLUS".  No "OPENGL1" driver
    // exists here: asking for it falls back to "GDIPLUS" rather than leaving
    // the container blank.  1 when a driver was found; a single-surface
    // context is then made again.
    int choose_driver(int opengl);
    // 2 with an OpenGL driver (never here), 1 with GDI+, -1 without driver.
    int get_driver_kind() const { return m_driver_kind; }
    int is_opengl() const { return m_driver_kind == 2 ? 1 : 0; }
    // The application events the container listens to, in subscription
    // order.
    static const int listened_events[6];
    int is_listening() const { return m_listening; }
    // What the container does with one of the listened events.
    virtual int on_application_event(int event_id, std::intptr_t a, std::intptr_t b);

    // ---- drawing ----
    // The driver and the context of the surface (either may be empty).
    void set_driver(const std::shared_ptr<graphics::driver>& d, const std::shared_ptr<graphics::driver_context>& c);
    std::shared_ptr<graphics::driver_context> get_context() const { return m_context; }
    // Paints every box of the current page, the margins, the page slider
    // and the progress bar, then presents the surface once.  Off the single
    // surface every box paints into its own window instead.
    void paint();
    // 1: all boxes on the container's own surface; 0: every box in a window
    // with a context of its own (the boxes are rebuilt as needed; the
    // surface's context goes).
    void set_single_surface(int on);
    int is_single_surface() const { return m_single_surface; }
    // Every box window (box -1: all) gets the container's driver.
    void apply_driver(int box);
    // Draws one box (hooks 14 and 15 around it); off the single surface
    // into the box's own context, presented at once.
    void draw_box(int box);
    // Draws one box without hooks.
    void draw_box_content(int box);
    int get_paint_count() const { return m_paint_count; }

    // ---- grid and boxes ----
    void set_grid(int rows, int columns, int notify);
    void get_grid(int& rows, int& columns) const;
    int get_box_count() const { return int(m_boxes.size()); }
    // Box `box`, or empty outside the grid.
    std::shared_ptr<container_image_box_info> box_entry(int box) const
    {
        return box >= 0 && box < int(m_boxes.size()) ? m_boxes[std::size_t(box)] : nullptr;
    }
    void get_box_renderer(renderer_ptr& out, int box);
    void get_box_rect(int box, double& x, double& y, double& width, double& height) const;
    int find_box_of_renderer(const renderer_ptr& r) const;
    int find_box_at(double x, double y) const;
    // The box under the pointer, -1 for none (or without a window).
    int get_box_at_cursor() const;
    // The box whose window is `window`; -1 for none.
    virtual int find_box_of_window(const void* window) const;
    // The box's driver: the container's on the single surface, else the
    // box window's.
    std::shared_ptr<graphics::driver> get_box_driver(int box) const;
    void update_layout();

    // ---- pages ----
    int get_page_count();
    int get_current_page() const { return m_current_page; }
    // 1 when the page changed.  Out-of-range pages show page 0; a gesture in
    // progress blocks a change.
    int show_page(int page, int redraw);
    // One page on or back (stopping at both ends), then the sync group
    // follows this container.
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

    // ---- display options, colours and the drop highlight ----
    // Stores the filter flag; redraw shows the page again; a change
    // broadcasts 2768, notify 2822.
    void set_filter_enabled(int enabled, int redraw, int notify);
    int is_filter_enabled() const { return m_filter_enabled; }
    // marker non-null: the boxes are covered in `colour` (0xAABBGGRR, copied
    // when given).  No redraw.
    void set_drop_highlight(const void* marker, const std::uint32_t* colour, int notify);
    const void* get_drop_highlight(std::uint32_t* colour) const;
    // The annotation set in use (cached weakly; else the first "AS" item of
    // the user's preference set, then of the site's); answers
    // show_image_info.
    int get_annotation_set(std::shared_ptr<db::annotation_set_base<wchar_t>>* out);
    void set_show_image_info(int show, const std::shared_ptr<db::annotation_set_base<wchar_t>>& set, int redraw,
                             int notify);
    void set_show_annotations(int show, int redraw, int notify);
    void set_show_rulers(int show, int redraw, int notify);
    void set_show_overlays(int show, int redraw, int notify);
    void set_show_dicom_info(int show, int redraw) override { set_show_image_info(show, nullptr, redraw, 0); }
    void set_show_annotations(int show, int redraw) override { set_show_annotations(show, redraw, 0); }
    void set_show_rulers(int show, int redraw) override { set_show_rulers(show, redraw, 0); }
    void set_show_overlays(int show, int redraw) override { set_show_overlays(show, redraw, 0); }
    int get_auto_hide() const { return m_auto_hide; }
    void set_auto_hide(int value) { m_auto_hide = value; }
    int get_show_annotations() const { return m_show_annotations; }
    int get_show_rulers() const { return m_show_rulers; }
    int get_show_overlays() const { return m_show_overlays; }
    // The menus' names for the grid and the overlay display.
    void get_matrix(int& rows, int& columns) override { get_grid(rows, columns); }
    void set_matrix(int rows, int columns, int notify) override { set_grid(rows, columns, notify); }
    int get_overlays_shown() override { return m_show_overlays; }
    void set_overlays_shown(int shown, int redraw, int notify) override { set_show_overlays(shown, redraw, notify); }
    // Index 0 empty boxes, 1 the surface background, 2 the renderers'
    // background; other indexes change nothing (and leave `out` alone).
    void set_colour(int index, const std::uint32_t* colour);
    void get_colour(int index, std::uint32_t& out) const;
    // The renderer font (0 image texts, 1 annotations); an empty name uses
    // the application's.
    void set_font(int which, const std::wstring& name, int size);
    // Gives a context the container made or received its text settings: it
    // is bound to its own driver (the GDI+ context keeps no named text
    // settings, so nothing more applies).  Nothing for an empty context.
    static void apply_text_settings(const std::shared_ptr<graphics::driver_context>& context);
    // The print controller of the view the container belongs to (kept).
    void set_print_controller(const std::shared_ptr<object>& controller) { m_print_controller = controller; }
    std::shared_ptr<object> get_print_controller() const { return m_print_controller; }
    std::wstring get_font(int which, int* size) const;

    // ---- input (the host window calls these; ocontainer_wnd_dispatch.cpp) ----
    // Box -1 with x, y in client pixels; otherwise pixels from the box's
    // top-left corner.  Who receives a press, release, move or double click,
    // in order: the captured item, the active tool, the active annotation
    // action, then a tool the press starts (the first "IMGTOOL" shortcut
    // held, the page-slider tool, the current tool) and the container's own
    // click selection and maximizing.  Nothing while cine plays.  Tools and
    // items may re-enter the press through begin_capture.  Every repaint
    // asked while a dispatch runs is made once, at its end.  The answers
    // are not used.
    virtual int dispatch_left_down(int box, int shift, int ctrl, double x, double y);
    virtual int dispatch_left_up(int box, int shift, int ctrl, double x, double y);
    virtual int dispatch_right_down(int box, int shift, int ctrl, double x, double y);
    virtual int dispatch_right_up(int box, int shift, int ctrl, double x, double y);
    virtual int dispatch_middle_down(int box, int shift, int ctrl, double x, double y);
    virtual int dispatch_middle_up(int box, int shift, int ctrl, double x, double y);
    virtual int dispatch_double_click(int box, int shift, int ctrl, double x, double y);
    virtual int dispatch_mouse_move(int box, int shift, int ctrl, double x, double y);
    // Non-zero when a cursor was set: the item under the pointer, "VSLIDER"
    // over the page slider, the current tool, the annotation action.
    virtual int dispatch_set_cursor(int box, int shift, int ctrl, double x, double y);
    // The pointer came into or left the container: the history bar of the
    // first viewer page window above it that has one hears of it (nothing
    // without one).
    virtual void notify_mouse_enter();
    virtual void notify_mouse_leave();
    // The sound of videos follows `box` (ocontainer_wnd_audio.cpp): when it
    // shows a video whose decoder's sound is off, every video of the viewer
    // pages on the active monitors falls silent and this one is heard.
    // Nothing for a box without a video or one already heard.
    void give_sound_to_box(int box);
    // Keys for `box` (ocontainer_wnd_keys.cpp): the keyboard hook (10), the
    // active tool, an active annotation action; a press without active tool
    // then runs the first container action, annotation action or preset
    // whose shortcut is held.  No shortcut fires on a release.
    virtual int dispatch_key_down(int box, int key, int shift, int ctrl);
    virtual int dispatch_key_up(int box, int key, int shift, int ctrl);
    // What the keyboard hook (10) receives, as its argument's address
    // (container_key_hook_event.h).
    using key_hook_event = container_key_hook_event;
    // The responder under the point: the container's toolbar when shown
    // and hit, else the last hit item of the box renderer's responders.
    std::shared_ptr<graphics::responder> find_responder_at(int box, double x, double y);
    // The first tool of the support set, in registration order, whose
    // "IMGTOOL" shortcut is held with its mouse buttons; empty for none.
    std::shared_ptr<graphics::container_tool> find_shortcut_tool();
    // The first container action ("IMGACTION") or annotation action
    // ("ANNOTACTION") whose key shortcut is held; empty for none or while
    // cine plays.
    std::shared_ptr<graphics::container_action> find_shortcut_action();
    std::shared_ptr<graphics::annotation_action> find_shortcut_annotation_action();
    // The first active preset whose key is held: the user's set before the
    // site's, "WL", "CL", "OT", "CF" in that order, each kind in list order.
    std::shared_ptr<db::preference_item_base<wchar_t>> find_shortcut_preset();
    // Pages for a navigation key that no shortcut took (Page Down, Down and
    // Right on; Page Up, Up and Left back; Home, End), without modifiers;
    // false for any other key.
    bool page_by_key(int key, int shift, int ctrl);
    // 1 once a tool, the slider, an item or an annotation action used the
    // click in progress: its release then leaves the selection alone.
    int get_click_handled() const { return m_click_handled; }

    // ---- capture ----
    // The host captures the mouse for `box` and runs the press (kind 0) or
    // double click (3); answers the kind.  Nothing here.
    virtual int begin_capture(int /*box*/, double /*x*/, double /*y*/, int /*shift*/, int /*ctrl*/, int kind)
    {
        return kind;
    }
    // No active tool, no captured item (the host releases the mouse first).
    virtual void end_capture(int box);
    virtual int is_box_captured(int /*box*/) { return 0; }
    void set_captured_item(const std::shared_ptr<graphics::responder>& item) { m_captured_item = item; }
    std::shared_ptr<graphics::responder> get_captured_item() const { return m_captured_item.lock(); }
    // Modal rubber band from (anchor_x, anchor_y) in box pixels (client
    // pixels for box -1); the rectangle as centre and size, all 0 when
    // there is nothing to track.  Nothing here.
    virtual void track_rectangle(int box, double anchor_x, double anchor_y, double& centre_x, double& centre_y,
                                 double& width, double& height);
    // The rectangle drawn over `box` while it is tracked (box -1: none).
    void set_rubber_band(int box, double centre_x, double centre_y, double width, double height);
    int get_rubber_band_box() const { return m_rubber_band_box; }

    // ---- progress, timers and jobs ----
    // One tick of the load watch (every 500 ms): preloads the next images,
    // redraws the progress, and answers 0 once the watch ends (progress
    // exactly 1.0 or -1.0 while the controller is not loading).
    int on_progress_tick();
    int is_progress_watch_on() const { return m_show_progress; }
    void start_progress_watch();
    // A tick of the cine (3) or animation (4) timer: while a message waits,
    // the redraw is filed with the graphic manager instead.
    void on_redraw_timer(int timer);
    // Queues a job for the GUI thread (any thread); the job is dropped when
    // the message announcing it cannot be posted.  1 when queued.
    int post_controller_job(controller_job job);
    // Runs the oldest queued job (the handling of one posted message).
    void on_controller_job_message();
    // The window's timers: 2 the load watch, 3 cine, 4 the animation
    // refresh.
    void on_timer(std::uint32_t timer_id);
    // Messages posted to the window: 1234 after a drop (resynchronize,
    // 2822), 1235 one controller job.
    void on_post(std::uintptr_t code);
    // Becomes the current container of its propagation, sync and scout
    // groups (each when present), then broadcasts 2821.
    virtual void make_current();
    // Takes the keyboard focus (the host window does), then clears the drop
    // highlight and resynchronizes the sync group from this container.
    virtual void activate()
    {
        set_drop_highlight(nullptr, nullptr, 0);
        resynchronize();
    }
    // A hidden container keeps its pages and boxes up to date but paints
    // nothing; shown again it paints at once.
    void set_window_hidden(int hidden) override;
    int is_window_hidden() override { return m_window_hidden; }
    // make_current, activate, then the current page drawn again.
    void refresh() override
    {
        make_current();
        activate();
        show_page(m_current_page, 1);
    }
    // 1 when `r` is selected.
    virtual int is_renderer_selected(const renderer_ptr& r);
    std::size_t get_pending_job_count();

    // ---- dropped opened entities (ocontainer_wnd_drop.cpp) ----
    static constexpr int drop_kind_study = 1;
    static constexpr int drop_kind_series = 2;
    // 1 when the controller handles the study's series (kind 1) or the one
    // series (kind 2); 0 for an empty entity or another kind.
    int can_drop_opened_entity(const std::shared_ptr<object>& entity, int kind);
    // Replaces the controller's series: a study's series ordered by the
    // user's "SORTSR" preference (1 series number, else newest first), the
    // transfers then asked for; or the one series, announced (2822).  Then
    // the current page is shown again, every box redrawn, and 1234 is posted
    // to the window.  1 when dropped.
    int drop_opened_entity(const std::shared_ptr<object>& entity, int kind);

    // ---- what the container_wnd interface asks ----
    // A responder took a press: the capture begins.
    void on_tool_press(int view_index, double x, double y, int shift, int ctrl, int click) override;
    int release_tool(int view_index) override;
    void get_controller(std::shared_ptr<graphics::container_controller>& out) override { out = m_controller; }
    // Another controller: the old one first lets go of all its series.  The
    // container is not attached to the new one.
    void set_controller(const std::shared_ptr<graphics::container_controller>& controller);
    void get_view_viewport(int view_index, double& x, double& y, double& width, double& height) override;
    int get_position() override { return m_current_page; }
    void set_position(int position) override { show_page(position, 1); }
    void set_position(int position, int redraw) override { show_page(position, redraw); }
    int get_position_count() override { return get_page_count(); }
    void get_view_renderer(renderer_ptr& out, int view_index) override { get_box_renderer(out, view_index); }
    void get_view_driver(std::shared_ptr<graphics::driver>& out, int view_index) override
    {
        out = get_box_driver(view_index);
    }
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
    // The container's owner (empty once it has gone).
    std::shared_ptr<object> get_owner() const override { return m_owner.lock(); }
    // The filter and display switches of the widgets and printing, over the
    // filter flag and the show settings above.
    int get_filter_mode() override { return m_filter_enabled; }
    void set_filter_mode(int mode, int redraw, int notify) override { set_filter_enabled(mode, redraw, notify); }
    int get_dicom_annotations_shown(std::shared_ptr<db::annotation_set_base<wchar_t>>* set) override
    {
        return get_annotation_set(set);
    }
    void set_dicom_annotations_shown(int shown, const std::shared_ptr<db::annotation_set_base<wchar_t>>& set,
                                     int redraw, int notify) override
    {
        set_show_image_info(shown, set, redraw, notify);
    }
    int get_graphics_shown() override { return m_show_annotations; }
    void set_graphics_shown(int shown, int redraw, int notify) override { set_show_annotations(shown, redraw, notify); }
    int get_rulers_shown() override { return m_show_rulers; }
    void set_rulers_shown(int shown, int redraw, int notify) override { set_show_rulers(shown, redraw, notify); }

    // The tool of the gesture in progress (empty: none).
    void set_active_tool(const std::shared_ptr<graphics::container_tool>& tool) { m_active_tool = tool; }
    std::shared_ptr<graphics::container_tool> get_active_tool() const { return m_active_tool.lock(); }
    std::shared_ptr<graphics::annotation_action> get_annotation_action() const { return m_annotation_action.lock(); }
    // 1 while this container or a member of its sync group plays.
    int is_playing() const override { return is_playing(nullptr); }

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

    // ---- selection (ocontainer_wnd_selection.cpp) ----
    // Selection results: 0 nothing changed, 1 the selection changed, 2 it
    // changed and annotations lost their selection (2810 then 2820 are
    // broadcast with notify).  Hidden renderers are not selected.
    using renderer_list = std::list<renderer_ptr>;
    using container_list = std::list<std::shared_ptr<graphics::container_wnd>>;
    int set_renderers_selected(const renderer_list& renderers, int select, int notify, int redraw,
                               std::list<int>* boxes);
    // `box` (may be null) receives the renderer's box, -1 for none.
    int select_renderer(const renderer_ptr& r, int select, int set_anchor, int notify, int redraw, int* box);
    int select_all(int notify, int redraw, renderer_list* renderers, std::list<int>* boxes);
    int deselect_all_but(int notify, int redraw, const renderer_ptr& kept, renderer_list* renderers,
                         std::list<int>* boxes);
    int invert_selection(int notify, int redraw, renderer_list* renderers, std::list<int>* boxes);
    // One bulk change over the visible renderers (container_selection_change.h).
    using selection_change = container_selection_change;
    int change_selection(const selection_change& change);
    void set_anchor(const std::weak_ptr<graphics::renderer>& r) { m_anchor = r; }
    void get_anchor(renderer_ptr& out) const { out = m_anchor.lock(); }
    // 1 when a visible renderer is selected.
    int has_selection();
    // Appends the visible selected renderers in controller order.
    void get_selected_renderers(renderer_list& out);
    // A click on `r`: Ctrl toggles, Shift selects the range from the anchor,
    // else `r` alone is selected.  0 without a renderer.
    int click_select(const renderer_ptr& r, int shift, int ctrl);
    // Hiding deselects first (the answer is that deselection's result) and
    // clears an anchor that is hidden or in the list.
    int set_renderers_hidden(const renderer_list& renderers, int hide, int notify, int redraw);
    int hide_selected(int notify, int redraw);
    void show_hidden(int notify, int redraw);
    int hide_unselected(int notify, int redraw);
    int show_key_images_only(int notify, int redraw);
    int has_hidden();
    void get_hidden_renderers(renderer_list& out);
    int has_visible();
    void get_visible_renderers(renderer_list& out);
    int has_key_images() override;
    void get_key_image_renderers(renderer_list& out);
    // The renderer single-image commands act on: the first holding a
    // selected annotation, the selected visible anchor, the first selected
    // box of the page, box 0's renderer; empty otherwise.
    void get_active_renderer(renderer_ptr& out);
    int has_active_renderer();

    // The scout and propagation groups (kept weakly; the container registers
    // with them).
    void set_scout_item(const std::shared_ptr<graphics::container_scout_item>& item);
    void get_scout_item(std::shared_ptr<graphics::container_scout_item>& out) override { out = m_scout_item.lock(); }
    void set_propagate_item(const std::shared_ptr<graphics::container_propagate_item>& item);
    void get_propagate_item(std::shared_ptr<graphics::container_propagate_item>& out) override
    {
        out = m_propagate_item.lock();
    }
    // Stores the reference-line data; 1 when anything changed (a missing
    // offset counts as a change while shown).
    int set_reference_lines(int shown, const std::shared_ptr<object>& first, const std::shared_ptr<object>& second,
                            const double matrix[16], const double* offset);
    int get_reference_lines(std::shared_ptr<object>* first, std::shared_ptr<object>* second, double* matrix,
                            double* offset) const;
    // What the scout group hands over: the reference image's study and
    // series, its plane and its size in millimetres, kept as the reference
    // lines the renderers receive at every preparation.
    int set_scout_line(int enabled, const std::weak_ptr<opened_study>& study,
                       const std::weak_ptr<opened_series>& series, const double* matrix,
                       const double* size) override;
    // 1 when the controller has a renderer shown as an image of its own (no
    // host), that is when the container has anything a preset can act on.
    int has_visible_renderer() override;

    // The display mode handed to every renderer with its factor: 0 on
    // screen, other values when rendering for output.
    void set_render_mode(int mode, double factor);
    int get_render_mode() const { return m_render_mode; }
    double get_render_factor() const { return m_render_factor; }

    // The interface's names for the selection operations.
    int has_selected_renderer() override { return has_selection(); }
    void collect_selected_renderers(renderer_list& out) override { get_selected_renderers(out); }
    void collect_key_image_renderers(renderer_list& out) override { get_key_image_renderers(out); }
    int has_visible_selected_images() override { return has_selection(); }
    int has_hidden_images() override { return has_hidden(); }
    int has_visible_images() override { return has_visible(); }
    void unselect_images(const renderer_ptr& keep) override { deselect_all_but(1, 1, keep, nullptr, nullptr); }
    void invert_selection() override { invert_selection(1, 1, nullptr, nullptr); }
    void hide_selected_images() override { hide_selected(1, 1); }
    void show_only_selected_images() override { hide_unselected(1, 1); }
    void show_hidden_images() override { show_hidden(1, 1); }
    void show_only_key_images() override { show_key_images_only(1, 1); }
    std::shared_ptr<graphics::renderer> get_current_image_box() override;
    void get_action_target(renderer_ptr& out) override { get_active_renderer(out); }
    void get_current_image(std::shared_ptr<graphics::image>& out) override;
    void get_selected_images(std::list<std::shared_ptr<graphics::image>>& out) override;
    int get_image_box_index(const std::shared_ptr<graphics::image>& img) override;

    // ---- presets (ocontainer_wnd_presets.cpp) ----
    // Query targets: the propagation item's for `key` when use_propagation
    // is set and there is one, else the selected renderers.
    void get_property_targets(renderer_list& out, int use_propagation, const std::wstring& key);
    int has_property_targets(int use_propagation, const std::wstring& key);
    // Setters: the selected renderers' current images (else the active
    // renderer's when the propagation property of the key has flag 1, 2 or
    // 4) take the value; then the propagation item carries it on.  The
    // containers touched are appended to `touched`; redraw shows each again;
    // notify broadcasts 2822.  `ignored` is not read.
    void set_window_level_preset(const window_level_ptr& item, int reset, int ignored, int redraw,
                                 container_list* touched, int notify);
    void set_window_level(double centre, double width, int ignored, int redraw, container_list* touched, int notify);
    void set_color_lut(const color_lut_ptr& item, int ignored, int redraw, container_list* touched, int notify);
    void set_opacity_table(const opacity_table_ptr& item, int ignored, int redraw, container_list* touched,
                           int notify);
    void set_convolution_filter(const convolution_filter_ptr& item, int ignored, int redraw, container_list* touched,
                                int notify);
    // The item every target shares (compared by identity), else empty;
    // `mixed` (may be null) 1 when some target has one and the answer is
    // empty.
    void get_window_level_preset(window_level_ptr& out, int* mixed);
    void get_color_lut(color_lut_ptr& out, int* mixed);
    void get_opacity_table(opacity_table_ptr& out, int* mixed);
    void get_convolution_filter(convolution_filter_ptr& out, int* mixed);
    // The window every target shows (exact comparison); false, both values
    // the largest double, when they differ or there is none.
    bool get_window_level(double& centre, double& width);
    // Opens the manual window level dialog over the container; true when a
    // window was applied.
    bool edit_window_level();
    // Images using `item` (a "WL", "CL", "OT" or "CF" preset) take it again,
    // or drop a "CL", "OT" or "CF" that the preference sets no longer list
    // (it was deleted); the page is redrawn when one did.
    void refresh_preset(const db::preference_item_base<wchar_t>* item);
    // Whether the user's or the site's preference set holds `item` itself
    // (true when the application has neither).
    bool listed_in_preference_sets(const db::preference_item_base<wchar_t>& item) const;
    // Makes the manual window level window (tests put theirs in).
    virtual std::shared_ptr<wnd> create_window_level_window(double centre, double width);
    // The interface's names for the presets.
    int supports_property(int scope, const std::wstring& kind) override { return has_property_targets(scope, kind); }
    void get_common_window_level(window_level_ptr& out, int& mixed) override { get_window_level_preset(out, &mixed); }
    void get_common_color_lut(color_lut_ptr& out, int& mixed) override { get_color_lut(out, &mixed); }
    void get_common_opacity_table(opacity_table_ptr& out, int& mixed) override { get_opacity_table(out, &mixed); }
    void get_common_convolution_filter(convolution_filter_ptr& out, int& mixed) override
    {
        get_convolution_filter(out, &mixed);
    }
    void apply_window_level(const window_level_ptr& preset, int notify, int redraw, int) override
    {
        set_window_level_preset(preset, 1, 0, redraw, nullptr, notify);
    }
    void apply_color_lut(const color_lut_ptr& preset, int notify, int redraw, int) override
    {
        set_color_lut(preset, 0, redraw, nullptr, notify);
    }
    void apply_opacity_table(const opacity_table_ptr& preset, int notify, int redraw, int) override
    {
        set_opacity_table(preset, 0, redraw, nullptr, notify);
    }
    void apply_convolution_filter(const convolution_filter_ptr& preset, int notify, int redraw, int) override
    {
        set_convolution_filter(preset, 0, redraw, nullptr, notify);
    }
    int get_window_values(double& centre, double& width) override { return get_window_level(centre, width) ? 1 : 0; }
    void open_manual_window_level() override { edit_window_level(); }

    // ---- cine (ocontainer_wnd_cine.cpp) ----
    // Every call goes to the playing member: this container when it plays,
    // else the first playing member of its sync group.
    ocontainer_wnd* find_playing_container() const;
    int is_cine_enabled() const { return m_cine_enabled; }
    int get_resume_playback() const { return resume_playback; }
    // Clearing it stops this container's playback (notified).
    void set_cine_enabled(int enabled);
    void set_resume_playback(int value) { resume_playback = value; }
    // Cine allowed and more than one page.
    int can_play() override;
    // `other` (may be null) receives 1 when another member plays.
    int is_playing(int* other) const;
    // 1 when playback is allowed (also when another member plays already).
    int start_playback(int notify);
    void play(int notify) override { start_playback(notify); }
    void stop(int notify) override;
    // Speed 1 to 60 frames a second, mode 0 forward, 1 backward, 2 back and
    // forth; 0 refuses the value.  Bound settings live in "CINESPEED" and
    // "CINEMODE" of the user's preferences; values there outside those
    // ranges read as the container's own.
    int set_cine_speed(int speed, int notify);
    int get_cine_speed() const;
    int set_cine_mode(int mode, int notify);
    int get_cine_mode() const;
    void bind_cine_preferences(int bound, const std::wstring& set_id, const std::wstring& group);
    int get_cine_preferences(std::wstring* set_id, std::wstring* group) const;
    // One tick of the cine timer: the next page now, or filed with the
    // graphic manager while a message waits.
    void cine_step();
    int has_cine() override { return m_cine_enabled; }
    int get_play_mode() override { return get_cine_mode(); }
    void set_play_mode(int mode, int notify) override { set_cine_mode(mode, notify); }
    int get_play_speed() override { return get_cine_speed(); }
    void set_play_speed(int speed, int notify) override { set_cine_speed(speed, notify); }

    // ---- application events and calibration (ocontainer_wnd_events.cpp) ----
    // The default and annotation fonts go to the contexts' "DICOM" and
    // "ANNOT" settings (unless the container has both of its own), then the
    // page is drawn again.
    void refresh_fonts();
    // A changed annotation set ("AS" item): when it is the set this
    // container draws (the same item or the same id), the cached texts are
    // dropped and the page is drawn again.
    void refresh_annotation_set(const db::preference_item_base<wchar_t>& item);
    // The images of the current page still loading, one record per series
    // in first-seen order (only while the controller loads).
    void collect_loading_priorities(std::list<std::shared_ptr<series_loading_priority>>& out);
    // A calibration of one of the controller's series: fit the renderers
    // again, once.
    void on_calibration_changed(const std::list<std::shared_ptr<opened_series>>& series);
    int can_calibrate() override;
    // Asks the controller, else runs the calibration window; true also after
    // Cancel.
    bool run_calibration();
    void calibrate() override { run_calibration(); }
    // Makes the calibration window (tests put theirs in).
    virtual std::shared_ptr<wnd> create_calibration_window();
    // The logic window the container's dialogs are run over (empty: none).
    virtual std::shared_ptr<wnd> get_dialog_parent() { return nullptr; }

    // ---- support set and the current tool's annotation type ----
    // The support set the container's tools and annotation kinds come from
    // (kept weakly; empty: none).
    void set_support_set(const std::shared_ptr<graphics::container_support_set>& set) { m_support_set = set; }
    void get_support_set(std::shared_ptr<graphics::container_support_set>& out) override
    {
        out = m_support_set.lock();
    }
    // The annotation type chosen with the current tool (kept weakly; empty:
    // none): the annotation tool creates annotations of that type.
    void set_current_annotation_type(const std::shared_ptr<graphics::annotation_type>& type) override
    {
        m_current_annotation_type = type;
    }
    void get_current_annotation_type(std::shared_ptr<graphics::annotation_type>& out) override
    {
        out = m_current_annotation_type.lock();
    }

    // Members the owner and the drawing set directly.
    double margin = 1.0;
    double spacing = 1.0;
    int resume_playback = 1;
    int keep_resources = 0;
    int page_slider_enabled = 1;
    std::uint32_t empty_box_colour = 0xFF000000;
    std::uint32_t background_colour = 0xFF404040;
    // Opaque black, the renderers' own background: opaque white here would
    // paint every box white around its picture.
    std::uint32_t renderer_background_colour = 0xFF000000;
    std::uint32_t progress_colour = 0xFF0EC9FF;

protected:
    // The sync group follows this container.
    void resynchronize();
    // Whether a message waits for the GUI thread; the window layer answers.
    virtual int is_message_waiting();
    // Posts the job message to the window; 1 when posted.
    virtual int post_job_message();
    // Starts or stops a window timer (nothing without a window).
    virtual void start_window_timer(std::uint32_t /*id*/, std::uint32_t /*milliseconds*/) {}
    virtual void stop_window_timer(std::uint32_t /*id*/) {}
    // 1 when the user turned the wheel direction round ("WHEEL" of "VIEWER").
    virtual int is_wheel_reversed();
    // 1 when `r` is hidden from paging.
    virtual int is_renderer_hidden(const renderer_ptr& r);
    // A new box of the kind the surface mode asks for.
    virtual std::shared_ptr<container_image_box_info> create_box();
    // 1 when `box` is of the kind the surface mode asks for.
    virtual int box_suits(const container_image_box_info& /*box*/) const { return 1; }
    // The pointer in client pixels; 0 when it cannot be read.
    virtual int get_cursor_in_client(double& /*x*/, double& /*y*/) const { return 0; }
    // Posts `code` to the window (on_post handles it); 1 when posted.
    virtual int post_to_window(std::uintptr_t /*code*/) { return 0; }

private:
    struct hook
    {
        box_callback function;
        std::weak_ptr<object> target;
    };

    void set_box_count(int count);
    // After a display switch: shows the page again and tells the
    // container's listeners, each on request.
    void after_display_change(int redraw, int notify);
    void visible_renderers(std::vector<renderer_ptr>& out);
    int call_hook(int id, std::intptr_t argument, int* called);
    void paint_box(int box);
    void prepare_box_content(int box, graphics::render_request& request);
    // Broadcasts a selection result: 2810 for 2, then 2820 for 1 or 2; the
    // scout lines then follow the new selection.
    void announce_selection(int result);
    // A 1 x 1 grid in the active view selects the image it shows (unless
    // playing) and only that one.
    void follow_shown_image();
    // A renderer coming onto the page plays again when it was paused on
    // leaving it, or shows its video decoder's current picture.
    void resume_or_show_video(const renderer_ptr& r);
    // Hands the stored reference lines to `r` (none when not shown).
    void pass_reference_lines(graphics::renderer& r) const;
    // A selection made here makes this container the scout group's
    // reference; the group then draws the lines of its selected image.
    void update_scout_lines();
    // After the boxes took other renderers: when this container is its scout
    // group's reference, the group updates (the lines follow paging by any
    // means, cine and synchronization included).
    void update_scout_lines_after_paging();
    void make_surface_context();
    void clear_context_items();
    void unsubscribe();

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
    int m_window_hidden = 0;
    int m_animation_timer_on = 0;
    int m_show_progress = 0;
    int m_render_mode = 0;
    double m_render_factor = 1.0;
    int m_paint_count = 0;
    // Renderers paused when they left the page, to play again when they come
    // back; kept weakly so that a new renderer can never inherit the mark.
    std::vector<std::weak_ptr<graphics::renderer>> m_resume;

    std::weak_ptr<graphics::container_tool> m_current_tool;
    std::weak_ptr<graphics::container_tool> m_active_tool;
    std::weak_ptr<graphics::annotation_action> m_annotation_action;
    std::weak_ptr<graphics::responder> m_captured_item;

    int m_driver_kind = -1;
    int m_single_surface = 0;
    int m_listening = 0;
    int m_filter_enabled = 0;
    int m_auto_hide = 0;
    int m_show_rulers = 1;
    int m_show_annotations = 1;
    int m_show_overlays = 1;
    int m_show_image_info = 1;
    std::weak_ptr<db::annotation_set_base<wchar_t>> m_annotation_set;
    int m_annotation_set_loaded = 0;
    const void* m_drop_highlight = nullptr;
    std::uint32_t m_drop_highlight_colour = 0x800000FF;
    int m_rubber_band_box = -1;
    double m_rubber_band[4] = {0, 0, 0, 0};
    std::shared_ptr<object> m_print_controller;
    std::wstring m_dicom_font_name;
    int m_dicom_font_size = 0;
    std::wstring m_annotation_font_name;
    int m_annotation_font_size = 0;

    hook m_hooks[21];

    std::recursive_mutex m_jobs_lock;
    std::list<controller_job> m_jobs;

    std::shared_ptr<ocontainer_page_slider> m_page_slider;
    std::weak_ptr<graphics::container_synchro_item> m_synchro_item;
    std::shared_ptr<graphics::container_toolbar> m_toolbar;
    std::weak_ptr<graphics::renderer> m_anchor;
    std::weak_ptr<graphics::container_scout_item> m_scout_item;
    std::weak_ptr<graphics::container_propagate_item> m_propagate_item;
    int m_reference_shown = 0;
    std::weak_ptr<object> m_reference_first;
    std::weak_ptr<object> m_reference_second;
    double m_reference_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_reference_offset[2] = {0, 0};
    int m_cine_speed = 60;
    int m_cine_mode = 0;
    int m_playing = 0;
    int m_cine_enabled = 1;
    int m_bounce_backward = 0;
    int m_cine_bound = 0;
    std::wstring m_cine_preference_set;
    std::wstring m_cine_preference_group;
    std::weak_ptr<graphics::container_support_set> m_support_set;
    std::weak_ptr<graphics::annotation_type> m_current_annotation_type;

    // The mouse dispatch (ocontainer_wnd_dispatch.cpp).
    class dispatch_scope;
    int common_steps(int box);
    void select_at_press(int box, int shift, int ctrl, double x, double y, bool left);
    int dispatch_other_down(int box, int shift, int ctrl, double x, double y, int kind);
    int dispatch_up(int box, int shift, int ctrl, double x, double y, int kind);
    int start_tool(const std::shared_ptr<graphics::container_tool>& tool, int box, int shift, int ctrl, double x,
                   double y, int kind);
    void press_responder(const std::shared_ptr<graphics::responder>& item, int box, int shift, int ctrl, double x,
                         double y, int kind);
    // Prepares box `box` for drawing on the single surface, the pointer at
    // (px, py) in client pixels (the largest double: outside).
    void prepare_surface_box(int box, double px, double py);
    int m_click_handled = 0;
    int m_dispatch_depth = 0;
    int m_paint_pending = 0;
    // Boxes to draw again at the end of the dispatch (a whole paint asked
    // meanwhile covers them), and the box the pointer was over.
    std::vector<int> m_pending_boxes;
    // Draws only these boxes on the single surface, then presents; a whole
    // paint when something drawn over several boxes is shown.
    void paint_boxes(std::vector<int> boxes);
    // Starts or stops the 1 ms refresh timer as the shown renderers ask.
    void update_refresh_timer();
};

} // namespace vemi::viewer
