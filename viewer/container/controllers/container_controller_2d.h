#pragma once

#include "graphics/containers/container_controller.h"
#include "graphics/containers/controller_load_context.h"
#include "viewer/container/controllers/start_image_matcher.h"

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

namespace vemi {
class application;
class opened_image;
class series_state;
}

namespace vemi::graphics {
class image;
}

namespace vemi::db {
template <typename Char>
class item_base;
}

namespace vemi::viewer {

class container_controller_2d_type;
class container_preload_thread;
struct arrange_dialog_request;
struct arrange_parameters;

// What the controller knows of one series it holds.
struct series_entry
{
    std::weak_ptr<opened_series> series;
    int images_expected = 0; // renderers made for the series
    int images_received = 0; // of them, the prepared ones
    int notified = 0;        // 1 once an image of the series arrived without error
};

// Fills a 2D image container: one renderer per image slot of each series
// it holds, in display order (the series one after the other, each in the
// order of its slots or of the view's saved order).  Images not received
// yet are placeholders that take their image when the application announces
// it (event 2704).  Listens to the application events 2706, 2707, 2704,
// 2705, 2703, 2152 and 2900 from construction to destruction.  GUI thread
// only.
class container_controller_2d : public graphics::container_controller
{
public:
    using renderer_ptr = std::shared_ptr<graphics::renderer>;
    using opened_image_ptr = std::shared_ptr<opened_image>;
    // The view's saved display order of a series (controller, series,
    // target): the series state whose references order the images, or empty.
    using series_state_callback = std::shared_ptr<series_state> (*)(container_controller&, const series_ptr&,
                                                                     const std::shared_ptr<object>&);

    static constexpr int event_series_released = 2703;
    static constexpr int event_image_added = 2704;
    static constexpr int event_series_loaded = 2705;
    static constexpr int event_is_image_shown = 2706;
    static constexpr int event_image_updated = 2707;
    static constexpr int event_preset_changed = 2152;
    static constexpr int event_preferences_reloaded = 2900;
    static constexpr int event_container_changed = 2822;
    // In subscription order.
    static const int listened_events[7];

    // `type`: the type that made it (the mammography controller shares
    // this one's behaviour under its own type).
    container_controller_2d(const std::shared_ptr<graphics::container_controller_type>& type,
                            std::shared_ptr<application> app);
    // Unsubscribes the listeners and empties the controller.
    ~container_controller_2d() override;
    container_controller_2d(const container_controller_2d&) = delete;
    container_controller_2d& operator=(const container_controller_2d&) = delete;

    // ---- container_controller ----
    void get_type(std::shared_ptr<graphics::container_controller_type>& out) override;
    void set_container(const std::shared_ptr<graphics::container_wnd>& container) override;
    void get_container(std::shared_ptr<graphics::container_wnd>& out) override { out = m_container; }
    int get_user_value() override { return m_user_value; }
    void* get_user_pointer() override { return m_user_pointer; }
    void set_user_value(int value) override { m_user_value = value; }
    void set_user_pointer(void* value) override { m_user_pointer = value; }
    // A renderer of type "2D RENDERER"; empty when that type is missing.
    void create_renderer(renderer_ptr& out) override;
    renderer_list* get_renderers() override { return &m_renderers; }
    int supports_series(const series_list& series) override { return series.empty() ? 0 : 1; }
    // `notify`: broadcast 2822 for the containers changed; `view_argument`
    // is handed to the view's callbacks.
    void add_series(const series_ptr& series, int notify, const void* view_argument, int option) override;
    void remove_series(const series_ptr& series, int notify, container_list* affected) override;
    // Removes every series; `leave_sync` takes the container out of its
    // synchronization group.  The load context is reset.
    void clear(int notify, int leave_sync, container_list* affected) override;
    int contains_series(const series_ptr& series) override;
    // Deletes the entries of destroyed series on the way.
    void get_series_list(series_list& out) override;
    int has_series_in_state() override;
    // The mean over the entries of received / expected; -1.0 without
    // renderer or without any entry.
    double get_load_progress() override;
    // One more received image for the renderer's series.
    void on_image_loaded(const renderer_ptr& r) override;
    // Marks `r` prepared and counts it once (not when its box counted it
    // already); 1 when it was not prepared.  `record`, when given, is a
    // preload_result of the preload workers: its frame 0 goes to `r`'s
    // image (unless the container keeps its resources) only while `r` still
    // shows the image decoded, else `r` stays unprepared; then the freed
    // worker gets the next request.
    int on_renderer_ready(const renderer_ptr& r, const void* record) override;
    // Hands the next renderers to prepare to the preload workers (made on
    // first need), one per free worker: in list order, the first ones
    // neither prepared, out already nor shown in a box, else the first
    // hidden ones.  1 when a request left.
    int preload_next() override;
    void set_series_removed_callback(series_callback callback, const std::weak_ptr<object>& target) override;
    void set_series_added_callback(series_callback callback, const std::weak_ptr<object>& target) override;
    void set_image_added_callback(image_callback callback, const std::weak_ptr<object>& target) override;
    void set_image_order_callback(order_callback callback, const std::weak_ptr<object>& target) override;
    void set_series_state_callback(series_state_callback callback, const std::weak_ptr<object>& target);
    int contains_study(const std::shared_ptr<opened_study>& study) override;
    int contains_patient(const std::shared_ptr<opened_patient>& patient) override;
    // can_arrange.
    int has_several_images() override { return can_arrange(); }
    // The four sort types (container_order.h).
    void get_sort_orders(std::list<std::wstring>& keys, std::list<std::wstring>& titles) override;
    // `order`: an arrange_parameters (copied); arrange.
    void apply_order(const void* order) override;
    // `record`: an arrange_dialog_request; arrange_with_dialog.
    int reorder_with_dialog(const void* record) override;
    int has_annotations(int selected_only) override;
    int delete_selected_annotations(int notify, int show_page) override;
    int delete_annotations(int selected_only, int notify, int show_page) override;
    int supports_calibration() override { return 1; }
    int calibrate(const std::shared_ptr<graphics::container_wnd>&) override { return 0; }
    graphics::controller_load_context& get_load_context() override { return m_context; }
    // Recounts the prepared renderers after the container released its
    // image resources, then preloads again (nothing while it keeps them).
    int refresh_load_state() override;
    int get_synchronization_state(int& is_unset, int& mode) override;
    // True while one of the series, or an image one of the renderers shows,
    // reports state 5 or 8 (loading).
    bool is_busy() override;
    // can_arrange.
    bool can_reorder() override { return can_arrange() != 0; }
    // arrange_with_dialog over `container`'s window, sorting by instance
    // number unless the user picks another key; nothing unless can_arrange.
    void reorder(const std::shared_ptr<graphics::container_wnd>& container) override;

    // ---- filling ----
    // Applies the load context to `r` (presets, fit to box 0, rotation and
    // flips) and answers the page to show first; -1 without a container.
    int configure_renderer(const renderer_ptr& r);
    series_entry* find_series_entry(const series_ptr& series);
    const std::list<series_entry>& get_series_entries() const { return m_entries; }
    // 1 when `r` was marked prepared.
    int is_prepared(const renderer_ptr& r) const;
    void set_prepared(const renderer_ptr& r, int prepared);

    // ---- application events ----
    virtual void on_image_added(const series_ptr& series, const opened_image_ptr& image);
    virtual void on_series_loaded(const series_ptr& series);
    int is_image_shown(const series_ptr& series, const opened_image_ptr& image);
    void on_image_updated(const series_ptr& series, const opened_image_ptr& image);
    // Event 2152: `item` (a preference item) changed in `set` (a preference
    // set, or null); images holding it as a preset take its values again.
    // Items of sets other than the user's and the site's are ignored.  1 when
    // an image held it.
    int on_preset_changed(const db::item_base<wchar_t>* item, const db::item_base<wchar_t>* set);
    // Event 2900: presets found in neither the user's nor the site's set
    // leave the images.  1 when one left.
    int on_preferences_reloaded();
    static int on_application_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                                    std::intptr_t b);

    // The series an image item shows or waits for (empty: none).
    static series_ptr series_of(const std::shared_ptr<graphics::image>& i);

    // ---- preloading ----
    // The largest image decoded ahead (columns, rows; 1920 x 1080 unless
    // set).  Applies to a thread made after the call.
    void set_preload_limits(int max_columns, int max_rows);
    // The most preload requests out at once, one per worker (0, the
    // default: container_preload_thread::default_worker_count).  Applies to
    // a pool made after the call.
    void set_preload_workers(int workers);
    int get_preload_worker_limit() const;
    // 1 while a preload request is out.
    int is_preload_busy() const { return m_preload_in_flight.empty() ? 0 : 1; }
    // The preload requests out, whose results have not come back yet.
    int get_preload_in_flight() const { return int(m_preload_in_flight.size()); }
    // The pool of preload workers, empty until the first request.
    std::shared_ptr<container_preload_thread> get_preload_thread() const { return m_preload_thread; }

    // ---- ordering (container_order.cpp) ----
    // 1 when nothing is loading and at least two renderers are visible.
    int can_arrange();
    // Nothing unless can_arrange.  With `reload` the series are removed and
    // added again, the images sorted (the field is 0 during that inner call
    // and 1 after it), then those before `from`, after `to`, and `skip`
    // after each kept one from `from` on are hidden.  Otherwise `separate`
    // sorts series by series (the order is kept while an image is not
    // received yet), else all together.  Broadcasts 2822 with the container
    // when there is one (a reload twice).
    void arrange(arrange_parameters& parameters);
    // Nothing (0) unless can_arrange.  Shows the arrange dialog over the
    // request's parent, on its parameters or on defaults (an empty sort type
    // becomes "INSTANCE NUMBER"); after Arrange, arranges and shows the
    // current page again redrawing every box (1).
    int arrange_with_dialog(const arrange_dialog_request& request);

protected:
    // Hooks for controllers built on this one.
    // 1: `clear` first returns a maximized box to the grid.
    virtual int restores_grid_on_clear() const { return 1; }
    // Called by configure_renderer after the rotation and flips, before the
    // start page is worked out.
    virtual void on_renderer_configured(const renderer_ptr&) {}

    renderer_ptr make_image_renderer(const series_ptr& series, const opened_image_ptr& source, int index);
    void show_page(int page, int redraw);
    int current_page() const;
    void note_container(container_list& list);
    void synchronize_group(int notify, container_list* list);
    void broadcast_changed(const container_list& list);
    void release_renderer(const renderer_ptr& r);
    int box_count() const;
    bool shown_in_box(const renderer_ptr& r) const;
    // 1 when `r` falls among the boxes of the current page.
    bool on_current_page(const renderer_ptr& r) const;
    // Redraws when `r` is on the current page, so that an image landing
    // there shows at once.
    void redraw_if_on_page(const renderer_ptr& r);
    void apply_propagated(const renderer_ptr& r);
    // The image-added callback for `r` when it shows an opened image.
    void call_image_added(const renderer_ptr& r, const void* view_argument);
    // A series joining the container stops its cine (without notification).
    void stop_container_cine();
    // Stops and drops the preload thread; no request is in flight after.
    void stop_preloading();
    void hide_outside_range(const arrange_parameters& parameters);

    std::weak_ptr<graphics::container_controller_type> m_type;
    std::shared_ptr<application> m_application;
    int m_user_value = 0;
    void* m_user_pointer = nullptr;
    std::shared_ptr<graphics::container_wnd> m_container;
    std::list<series_entry> m_entries;
    renderer_list m_renderers;
    std::unordered_set<const graphics::renderer*> m_prepared;
    graphics::controller_load_context m_context;
    int m_listening = 0;

    series_callback m_series_removed = nullptr;
    std::weak_ptr<object> m_series_removed_target;
    series_callback m_series_added = nullptr;
    std::weak_ptr<object> m_series_added_target;
    image_callback m_image_added = nullptr;
    std::weak_ptr<object> m_image_added_target;
    order_callback m_image_order = nullptr;
    std::weak_ptr<object> m_image_order_target;
    series_state_callback m_series_state = nullptr;
    std::weak_ptr<object> m_series_state_target;
    // Initial image mode 9: the kept answers of the images' criteria.
    start_image_matcher m_start_matcher;

    // A request with the preload workers: its renderer, and its opened
    // image held for the workers.
    struct preload_request
    {
        std::weak_ptr<graphics::renderer> renderer;
        std::shared_ptr<opened_image> source;
    };
    std::shared_ptr<container_preload_thread> m_preload_thread;
    std::vector<preload_request> m_preload_in_flight;
    int m_preload_workers = 0;
    int m_preload_max_columns = 1920;
    int m_preload_max_rows = 1080;
};

} // namespace vemi::viewer
